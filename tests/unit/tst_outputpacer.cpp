// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QImage>
#include <QtTest>

#include <qtermwidget.h>

#include <memory>

#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "terminal/outputpacer.h"

// What a program prints after a pause is on the terminal's screen as it arrives. (How soon a
// key's echo shows is measured by bench/key_latency.sh, not here.)
class TestOutputPacer : public QObject
{
    Q_OBJECT
private slots:
    void firstOutputAfterPause_data();
    void firstOutputAfterPause();
};

void TestOutputPacer::firstOutputAfterPause_data()
{
    QTest::addColumn<bool>("paced");
    QTest::newRow("paced") << true;
    // The library alone holds it back for a batch: what the pacing is for.
    QTest::newRow("the library alone") << false;
}

void TestOutputPacer::firstOutputAfterPause()
{
    QFETCH(bool, paced);
    std::unique_ptr<QTermWidget> terminal(paced ? OutputPacer::createTerminal(nullptr) : new QTermWidget(0));
    QCOMPARE(terminal->findChild<OutputPacer *>() != nullptr, paced);
    terminal->setBlinkingCursor(false);
    terminal->setShellProgram(QStringLiteral("/bin/cat"));
    terminal->resize(300, 120);
    terminal->show();
    terminal->startShellProgram();
    QWidget *display = terminalDisplay(terminal.get());
    // Longer than any batch, and a pause for the pacing.
    QTest::qWait(200);

    const QImage before = display->grab().toImage();
    QImage onArrival;
    connect(terminal.get(), &QTermWidget::receivedData, this, [&] {
        if (onArrival.isNull())
            onArrival = display->grab().toImage();
    });
    terminal->sendText(QStringLiteral("x")); // the terminal's echo comes back at once
    QTRY_VERIFY_WITH_TIMEOUT(!onArrival.isNull(), scaledTimeout(10000));
    QCOMPARE(onArrival != before, paced);
    // Either way the echo is on the screen a batch later.
    QTRY_VERIFY_WITH_TIMEOUT(display->grab().toImage() != before, scaledTimeout(10000));
}

QTEST_MAIN(TestOutputPacer)
#include "tst_outputpacer.moc"
