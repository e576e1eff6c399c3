// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QImage>
#include <QTimer>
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
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("chunkBytes"); // the size of the chunk looked at, at least
    QTest::addColumn<bool>("shownOnArrival");
    QTest::newRow("an echo") << true << "exec cat" << 1 << true;
    // The library alone holds it back for a batch: what the pacing is for.
    QTest::newRow("an echo, the library alone") << false << "exec cat" << 1 << false;
    // A large chunk after a pause is what a flood looks like after the screen was drawn.
    QTest::newRow("a large chunk") << true
                                   << "read x; sleep 0.3; head -c 3000 /dev/zero | tr '\\0' y; exec cat"
                                   << 2000 << false;
}

void TestOutputPacer::firstOutputAfterPause()
{
    QFETCH(bool, paced);
    QFETCH(QString, script);
    QFETCH(int, chunkBytes);
    QFETCH(bool, shownOnArrival);
    std::unique_ptr<QTermWidget> terminal(paced ? OutputPacer::createTerminal(nullptr) : new QTermWidget(0));
    QCOMPARE(terminal->findChild<OutputPacer *>() != nullptr, paced);
    terminal->setBlinkingCursor(false);
    terminal->setShellProgram(QStringLiteral("/bin/sh"));
    terminal->setArgs({QStringLiteral("-c"), script});
    terminal->resize(300, 120);
    terminal->show();
    terminal->startShellProgram();
    QWidget *display = terminalDisplay(terminal.get());
    // Longer than any batch, and a pause for the pacing.
    QTest::qWait(200);

    // The screen as last seen before the chunk looked at: a glance every few milliseconds, while
    // what comes before it (an echo, and the batch that shows it) settles.
    QImage before = display->grab().toImage();
    QImage onArrival;
    QTimer glance;
    connect(&glance, &QTimer::timeout, this, [&] {
        if (onArrival.isNull())
            before = display->grab().toImage();
    });
    glance.start(5);
    connect(terminal.get(), &QTermWidget::receivedData, this, [&](const QString &chunk) {
        if (chunk.size() >= chunkBytes && onArrival.isNull())
            onArrival = display->grab().toImage();
    });
    terminal->sendText(QStringLiteral("x\r")); // the terminal's echo comes back at once
    QTRY_VERIFY_WITH_TIMEOUT(!onArrival.isNull(), scaledTimeout(10000));
    QCOMPARE(onArrival != before, shownOnArrival);
    // Either way the output is on the screen a batch later.
    QTRY_VERIFY_WITH_TIMEOUT(display->grab().toImage() != before, scaledTimeout(10000));
}

QTEST_MAIN(TestOutputPacer)
#include "tst_outputpacer.moc"
