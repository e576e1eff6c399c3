// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <qtermwidget.h>

#include <sys/stat.h>

#include "settings/settings.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/logtext.h"
#include "terminal/sessionlog.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

namespace {

// Runs the log's text cleaner on its own with byte chunks, then logs a real shell in a real tab
// and reads the file back while it is written. Commands typed into the shell compute their result,
// so a wait for the result cannot be met by the echo of the typed line. Creating and writing the
// file are also made to fail, after which the same terminal must still answer a command. A test
// gets its home, settings and tab manager from init(), and cleanup() takes them down in reverse.
int mode(const QString &path)
{
    struct stat info;
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so 0600
    // matches only a file with exactly those bits. A path that cannot be looked up gives -1, which
    // equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// A terminal's output as a log file: plain text, written as it comes, in private files, and a
// log that cannot be written never stops the terminal.
class TestSessionLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        settings = std::make_unique<Settings>();
        // The commands typed below are plain sh, so the result must not depend on the login shell
        // of whoever runs the tests.
        settings->setValue(SettingKeys::shell, QStringLiteral("/bin/sh"));
        tabs = std::make_unique<SessionTabManager>(settings.get(), nullptr);
        tabs->resize(800, 500);
        // The tabs must be on screen: a child widget such as the log mark reports isVisible() only
        // when its parents are shown.
        tabs->show();
    }

    void cleanup()
    {
        // The manager was given a raw pointer to the settings, so it has to go before them.
        tabs.reset();
        settings.reset();
        home.reset();
    }

    void plainText_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("colours") << QByteArrayList{"\x1b[1;31mred\x1b[0m \x1b[38;5;82mgreen\x1b[m\r\n"}
                                 << QByteArray("red green\n");
        // The cuts fall after an ESC, inside a colour's parameters, inside a title and between the
        // ESC and backslash that end one. Only a, b, c and d may survive, so the parser's state
        // has to last from one feed() to the next.
        QTest::newRow("sequence split over chunks")
            << QByteArrayList{"a\x1b", "[3", "1mb\x1b]0;ti", "tle\x07", "c\x1b]2;t\x1b", "\\d\n"}
            << QByteArray("abcd\n");
        // Clearing the screen, clearing the scrollback and a full reset (ESC c) each break the
        // line, so old and new text do not run together. The last literal is in two pieces because
        // "\x1bc" would be read as one longer hex number.
        QTest::newRow("clear screen starts a line")
            << QByteArrayList{"before\x1b[H\x1b[2Jafter\n", "x\x1b[3Jy\n",
                              "p\x1b"
                              "cq\n"}
            << QByteArray("before\nafter\nx\ny\np\nq\n");
        QTest::newRow("clear at a line's start adds none")
            << QByteArrayList{"one\n\x1b[H\x1b[2Jtwo\n"} << QByteArray("one\ntwo\n");
        // The first return is followed by text and becomes a line break. The second ends its chunk
        // and must wait for the next one: it belongs to the "\n" there, and deciding early would
        // add an empty line.
        QTest::newRow("lone carriage return")
            << QByteArrayList{"10%\r20%\r", "\n"} << QByteArray("10%\n20%\n");
        // A backspace is dropped, not carried out: "a\bb" gives "ab" and not "b". The tab is the
        // one control character here, besides the line end, that stays.
        QTest::newRow("control characters")
            << QByteArrayList{"a\bb\x07\tc\x0e\x0f\x7f\n"} << QByteArray("ab\tc\n");
        // These sequences have one more byte after "(" or "#", which must go with them. The q
        // stays a q, although the terminal would draw a line for it in that charset.
        QTest::newRow("charsets and keypad")
            << QByteArrayList{"\x1b(0q\x1b(B\x1b=\x1b#8z\n"} << QByteArray("qz\n");
        QTest::newRow("device control string")
            << QByteArrayList{"a\x1bPq#0;2;0;0;0\x1b\\b\n"} << QByteArray("ab\n");
        // The two bytes of one letter arrive in different chunks. Bytes such as 0x9f and 0x82
        // would be control codes on their own, but inside UTF-8 they are parts of a character and
        // must pass.
        QTest::newRow("UTF-8 passes") << QByteArrayList{"gr\xc3\xbc\xc3", "\x9f\x65 \xe2\x82\xac\n"}
                                      << QByteArray("gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac\n");
        // Switching to the alternate screen and back adds no line break, unlike clearing the
        // screen.
        QTest::newRow("private modes and bracketed paste")
            << QByteArrayList{"\x1b[?2004h\x1b[?1049hx\x1b[?1049l\n"} << QByteArray("x\n");
    }

    void plainText()
    {
        QFETCH(QByteArrayList, chunks);
        // One object takes the chunks of a row in turn, since it has to remember a sequence that
        // is still open.
        LogText text;
        QByteArray out;
        for (const QByteArray &chunk : chunks)
            out += text.feed(chunk);
        QTEST(out, "text");
    }

    void timeStamps()
    {
        LogText text(true);
        const QByteArray out = text.feed("one\r\n\ntwo\x1b[2Jthree\n");
        QRegularExpression stamped(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] (.*)$"));
        const QList<QByteArray> lines = out.split('\n');
        // The parts are "one", the empty line, "two", "three" and the empty rest after the last
        // line end. The clear sequence made the break between "two" and "three", and both get a
        // stamp.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(1), QByteArray()); // an empty line stays empty
        QCOMPARE(lines.at(4), QByteArray());
        for (int i : {0, 2, 3}) {
            const QRegularExpressionMatch match = stamped.match(QString::fromUtf8(lines.at(i)));
            QVERIFY2(match.hasMatch(), lines.at(i).constData());
        }
        QVERIFY(lines.at(3).endsWith("] three"));
    }

    // A real shell's coloured output, a cleared screen and a secret read without echo: the
    // file has the text alone, in private folders, named by the time it started.
    void shellOutputIsLoggedAsPlainText()
    {
        settings->setValue(SettingKeys::logTerminalOutput, true);
        const QDateTime started = QDateTime::currentDateTime();
        TerminalSession *session = tabs->newTerminalTab(QString(), QString());
        QVERIFY(session->isLogging());
        const QString logs = QDir(home->path()).filePath(".local/share/Kelvora/logs");
        const QString path = session->logFilePath();
        QCOMPARE(QFileInfo(path).path(), logs + "/local");
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$"))
                     .match(QFileInfo(path).fileName())
                     .hasMatch(),
                 qPrintable(path));
        // The name has whole seconds and the file is opened a little after `started`, hence the
        // margin of two seconds.
        QVERIFY(qAbs(QDateTime::fromString(QFileInfo(path).completeBaseName(), "yyyy-MM-dd_HH-mm-ss")
                         .secsTo(started)) <= 2);
        QCOMPARE(mode(logs), 0700);
        QCOMPARE(mode(logs + "/local"), 0700);
        QCOMPARE(mode(path), 0600);
        const auto *mark = session->terminal()->findChild<QLabel *>(QStringLiteral("logMark"));
        QVERIFY(mark && mark->isVisible());

        // The shell turns $((3*4)) into 12, so "ready-12" appears only once the command runs, not
        // when the line is echoed. It is printed after stty -echo, so the keys sent after it are
        // typed with echo off.
        session->terminal()->sendText(
            "printf '\\033[1;31mred\\033[0m and \\033[42mgreen\\033[0m\\n'; clear; echo after-clear; "
            "stty -echo; echo ready-$((3*4)); read -r secret; stty echo; echo got-${#secret}\n");
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(session->terminal()).contains("ready-12"),
                                 scaledTimeout(20000));
        // Typed while the terminal does not echo: it never reaches the output.
        QTest::keyClicks(terminalDisplay(session->terminal()), "hunter2");
        // Return ends the read. The shell then prints the secret's length, 7 for "hunter2", which
        // proves that it received the keys without printing them.
        QTest::keyClick(terminalDisplay(session->terminal()), Qt::Key_Return);
        // Written as it comes: readable while the terminal still runs.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(path).contains("got-7"), scaledTimeout(20000));
        const QByteArray log = readFile(path);
        QVERIFY2(log.contains("red and green\n"), log.constData());
        // The line break in front tells the command's output from the echoed command line, where a
        // blank comes before the word.
        QVERIFY2(log.contains("\nafter-clear\n"), log.constData());
        QVERIFY(!log.contains("hunter2"));
        QVERIFY(!log.contains('\x1b'));
        QVERIFY(!log.contains('\r'));

        // Stopped by the user: the mark goes, and nothing more is written.
        QSignalSpy changed(session, &TerminalSession::loggingChanged);
        session->stopLogging();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->isLogging());
        // Polled, because the label need not be gone at the moment stopLogging() returns.
        QTRY_VERIFY(!session->terminal()->findChild<QLabel *>(QStringLiteral("logMark")));
        session->terminal()->sendText("echo not-$((2+3))\n");
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(session->terminal()).contains("not-5"), scaledTimeout(20000));
        // "not-" is in the typed line as well as in its result, so this catches either one. Both
        // have passed through the terminal by the time "not-5" shows.
        QVERIFY(!readFile(path).contains("not-"));
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "web 1"
                               << "web 1";
        QTest::newRow("slashes") << "a/b\\c"
                                 << "a_b_c";
        // Replacing the first dot is enough: "_." is neither the parent folder nor hidden.
        QTest::newRow("climbing") << ".."
                                  << "_.";
        QTest::newRow("hidden") << ".web"
                                << "_web";
        QTest::newRow("control") << "a\nb\x1b"
                                 << "a_b_";
        // A name of blanks alone falls back to "local", the folder the local tab above logs to.
        QTest::newRow("empty") << "  "
                               << "local";
    }

    void folderNames()
    {
        QFETCH(QString, name);
        QTEST(SessionLog::folderName(name), "folder");
    }

    // A log folder that cannot be made, and a disk that fills up: the user is told, the pane
    // loses its mark and the terminal goes on.
    void unwritableLogLeavesTheTerminalRunning()
    {
        // The reporter is reached through the class and not through the session, so the spy can be
        // in place before a session exists. Its count runs on through the test: 1 after the first
        // failure, 2 after the second.
        QSignalSpy reported(SessionLog::reporter(), &SessionLogReporter::failed);
        // Where the folder should be is a file (a folder without write permission would not
        // stop root).
        home->writeFile(".local/share/Kelvora/logs", "not a folder");
        TerminalSession *session = tabs->newTerminalTab(QString(), QString());
        QVERIFY(!session->startLogging(false));
        QCOMPARE(reported.count(), 1);
        QVERIFY2(reported.last().at(0).toString().contains("is not logged"),
                 qPrintable(reported.last().at(0).toString()));
        session->terminal()->sendText("echo still-$((6*7))\n");
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(session->terminal()).contains("still-42"),
                                 scaledTimeout(20000));

        // With the file out of the way the folder can be made, and the session that failed before
        // can start a log.
        QFile::remove(home->path() + "/.local/share/Kelvora/logs");
        QVERIFY(session->startLogging(false));
        QSignalSpy changed(session, &TerminalSession::loggingChanged);
        {
            // The flood is 2000 lines of 11 bytes, 22000 bytes in all, so it runs past the 4096
            // limit that holds for this block.
            const FileSizeLimit full(4096);
            session->terminal()->sendText("yes 0123456789 | head -n 2000; echo flood-$((5*5))\n");
            QTRY_VERIFY_WITH_TIMEOUT(terminalText(session->terminal()).contains("flood-25"),
                                     scaledTimeout(20000));
        }
        // One signal and one message, although output kept coming after the write that failed.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, scaledTimeout(5000));
        QVERIFY(!session->isLogging());
        QCOMPARE(reported.count(), 2);
        QVERIFY(reported.last().at(0).toString().contains("cannot write"));
        session->terminal()->sendText("echo after-$((6*8))\n");
        QTRY_VERIFY_WITH_TIMEOUT(terminalText(session->terminal()).contains("after-48"),
                                 scaledTimeout(20000));
    }

private:
    // Members are destroyed from the last to the first, so this order also lets the tabs go before
    // the settings, and the settings before the home.
    std::unique_ptr<TestHome> home;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionTabManager> tabs;
};

QTEST_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
