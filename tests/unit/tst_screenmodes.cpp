// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include "terminal/screenmodes.h"

// Whether a program is on the alternate screen, read from its output as it arrives.
class TestScreenModes : public QObject
{
    Q_OBJECT
private slots:
    void followsTheProgram_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<bool>("alternate");
        const QString esc = QStringLiteral("\x1b");
        QTest::newRow("plain text") << QStringList{"ls -l\r\n"} << false;
        QTest::newRow("1049 set") << QStringList{"x" + esc + "[?1049h"} << true;
        QTest::newRow("1047 set") << QStringList{esc + "[?1047h"} << true;
        QTest::newRow("47 set") << QStringList{esc + "[?47h"} << true;
        QTest::newRow("set and reset") << QStringList{esc + "[?1049h", "text", esc + "[?1049l"} << false;
        QTest::newRow("among other modes") << QStringList{esc + "[?1;1049;25h"} << true;
        // The number itself is cut, "10" then "49h", so digits read so far must outlive the chunk.
        QTest::newRow("split over chunks") << QStringList{esc, "[?10", "49h"} << true;
        QTest::newRow("other private mode") << QStringList{esc + "[?2004h"} << false;
        // 10490 begins with 1049, so parameters are compared as whole numbers.
        QTest::newRow("a number that only starts alike") << QStringList{esc + "[?10490h"} << false;
        QTest::newRow("not private") << QStringList{esc + "[1049h"} << false;
        // ESC c resets the terminal and so leaves the alternate screen. The "c" stays out of the
        // escape literal, where it would be read as another hex digit.
        QTest::newRow("full reset") << QStringList{esc + "[?1049h", esc + "c"} << false;
        // Text between ESC ] and BEL is a title, even when it looks like a mode switch.
        QTest::newRow("a title is no mode") << QStringList{esc + "]0;[?1049h" + QChar(7)} << false;
        // After 40 digits the sequence is given up as a whole, so the 1049 behind them does not
        // count either.
        QTest::newRow("overlong parameters")
            << QStringList{esc + "[?" + QString(40, QLatin1Char('1')) + ";1049h"} << false;
    }
    void followsTheProgram()
    {
        QFETCH(QStringList, chunks);
        QFETCH(bool, alternate);
        ScreenModes modes;
        for (const QString &chunk : chunks)
            modes.feed(chunk);
        QCOMPARE(modes.alternateScreen(), alternate);
    }
};

QTEST_MAIN(TestScreenModes)
#include "tst_screenmodes.moc"
