// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include "terminal/remotefolder.h"

// The folder a remote shell reports in its output. The output is the server's: only a clean
// absolute path is taken, and a bad report leaves the last good one.
class TestRemoteFolder : public QObject
{
    Q_OBJECT

private slots:
    void reports_data()
    {
        QTest::addColumn<QStringList>("chunks"); // output as it comes, bytes as Latin-1
        QTest::addColumn<QString>("folder");
        const QString esc = QStringLiteral("\x1b");
        QTest::newRow("ended by BEL") << QStringList{esc + "]7;file://web1/srv/app\a$ "} << "/srv/app";
        // The C++ literal holds one backslash, so the report ends with ESC and a backslash.
        QTest::newRow("ended by ST") << QStringList{esc + "]7;file://web1/srv/app" + esc + "\\"}
                                     << "/srv/app";
        QTest::newRow("no host") << QStringList{esc + "]7;file:///tmp\a"} << "/tmp";
        // The first cut falls right after ESC and the second inside the path, so state must last
        // between feeds: "/sr" and "v/x" make "/srv/x".
        QTest::newRow("across chunks") << QStringList{"text" + esc, "]7;file://h/sr", "v/x\a"} << "/srv/x";
        // %C3%B6 is two bytes that form one ö, so percent codes are decoded to bytes first and to
        // UTF-8 after. The trailing slash is dropped.
        QTest::newRow("percent-encoded UTF-8") << QStringList{esc + "]7;file://h/home/j%C3%B6rg/my%20dir/\a"}
                                               << QString::fromUtf8("/home/jörg/my dir");
        // Each character of a chunk stands for one byte: C3 and A9 arrive as two characters and
        // must be joined into é.
        QTest::newRow("raw UTF-8 bytes") << QStringList{QString::fromLatin1("\x1b]7;file://h/caf\xc3\xa9\a")}
                                         << QString::fromUtf8("/café");
        // Here the trailing slash is the whole path and has to stay.
        QTest::newRow("root") << QStringList{esc + "]7;file://h/\a"} << "/";
        QTest::newRow("the last report wins")
            << QStringList{esc + "]7;file://h/a\a", esc + "]0;title\a" + esc + "]7;file://h/b\a"} << "/b";
        // Hostile or broken reports: the last good folder stays.
        const QString good = esc + "]7;file://h/good\a";
        // The newline appears only once %0A is decoded, so a check of the undecoded text would
        // miss it.
        QTest::newRow("newline") << QStringList{good, esc + "]7;file://h/a%0Arm\a"} << "/good";
        QTest::newRow("escape inside") << QStringList{good, esc + "]7;file://h/a%1B[2J\a"} << "/good";
        QTest::newRow("NUL") << QStringList{good, esc + "]7;file://h/a%00b\a"} << "/good";
        QTest::newRow("invalid UTF-8") << QStringList{good, esc + "]7;file://h/a%FFb\a"} << "/good";
        QTest::newRow("bad percent") << QStringList{good, esc + "]7;file://h/a%zzb\a"} << "/good";
        // One hex digit is left before the end, where a percent code needs two.
        QTest::newRow("cut percent") << QStringList{good, esc + "]7;file://h/a%4\a"} << "/good";
        // %E2%80%AE is U+202E, which turns the text after it right to left; it is valid UTF-8, so
        // it needs a check of its own.
        QTest::newRow("bidi control") << QStringList{good, esc + "]7;file://h/a%E2%80%AEb\a"} << "/good";
        QTest::newRow("other scheme") << QStringList{good, esc + "]7;http://h/x\a"} << "/good";
        QTest::newRow("no path") << QStringList{good, esc + "]7;file://h\a"} << "/good";
        QTest::newRow("another OSC") << QStringList{good, esc + "]8;;file://h/x\a"} << "/good";
        // 0x18 is CAN, which aborts the sequence, so the BEL after it ends nothing.
        QTest::newRow("cancelled") << QStringList{good, esc + "]7;file://h/x\x18\a"} << "/good";
        QTest::newRow("overlong") << QStringList{good, esc + "]7;file://h/" +
                                                           QString(20000, QLatin1Char('a')) + "\a"}
                                  << "/good";
        // Without a terminator the report is still open, and its partial path must not show.
        QTest::newRow("never ended") << QStringList{good, esc + "]7;file://h/x"} << "/good";
    }

    void reports()
    {
        QFETCH(QStringList, chunks);
        RemoteFolder remote;
        for (const QString &chunk : chunks)
            remote.feed(chunk);
        QTEST(remote.folder(), "folder");
    }

    // feed() says when the folder changed, so a pane tells only then.
    void changesOnlyWhenDifferent()
    {
        // One object takes all the feeds, so each result depends on the folder left by the one
        // before.
        RemoteFolder remote;
        QVERIFY(remote.feed("\x1b]7;file://h/a\a"));
        QVERIFY(!remote.feed("\x1b]7;file://h/a\a"));
        QVERIFY(!remote.feed("plain output"));
        QVERIFY(remote.feed("\x1b]7;file://h/b\a"));
        remote.clear();
        QCOMPARE(remote.folder(), QString());
    }
};

QTEST_GUILESS_MAIN(TestRemoteFolder)
#include "tst_remotefolder.moc"
