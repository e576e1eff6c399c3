// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Text from outside (terminal titles, session names, folders, server and system messages) is
// shown as the characters it holds, never rendered as markup.
#include <QAction>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/consoletext.h"
#include "settings/jsonfile.h"
#include "ssh/sshsessionstore.h"
#include "support/testdeadline.h"
#include "support/testprofile.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "update/updatechecker.h"

namespace {

// What a reader sees of `text` shown in the given format: markup is rendered away.
QString seen(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The text of the message box `open` shows, as shown; answers it with `button`.
QString nextBoxText(const std::function<void()> &open, const QString &button = "OK")
{
    QString shown;
    whenModalShown([&shown, button](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return;
        shown = seen(box->text(), box->textFormat());
        // Closed either way, so a box with other buttons fails the test instead of hanging it.
        if (!pressButton(box, button))
            box->done(0);
    });
    open();
    if (!QTest::qWaitFor([&shown] { return !shown.isNull(); }, scaledTimeout(30000)))
        return QStringLiteral("<no message box>");
    return shown;
}

} // namespace

class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void hostileTextShownAsIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("heading") << "<h1>Big</h1> title";
        QTest::newRow("styled") << "<b style=\"color:red\">admin</b>";
        QTest::newRow("local image") << "<img src=\"file:///usr/share/pixmaps/debian-logo.png\">x";
        QTest::newRow("link") << "<a href=\"https://attacker.example\">update here</a>";
        QTest::newRow("entity") << "R&amp;D &lt;lab&gt;";
        QTest::newRow("comparison") << "a < b && c > d";
    }
    void hostileTextShownAsIs()
    {
        QFETCH(QString, text);
        TestProfile profile;
        profile.settings.setValue(SettingKeys::lastUpdateCheck, QDateTime::currentSecsSinceEpoch());
        // A stored session by that name and user, on a loopback port where nothing listens.
        const QString sessionsFile = profile.home.configDir() + "/ssh_sessions.json";
        QJsonObject session{
            {"id", "s1"}, {"name", text}, {"host", "127.0.0.1"}, {"username", text}, {"port", 9}};
        QVERIFY(JsonFile::write(sessionsFile,
                                QJsonObject{{"groups", QJsonArray()}, {"sessions", QJsonArray{session}}}));
        // A folder by that name, where the name can be one.
        const QString folderName = QString(text).replace('/', '|');
        QVERIFY(QDir(profile.home.path()).mkpath(folderName));
        const QString folder = QDir(profile.home.path() + '/' + folderName).canonicalPath();

        ProgramModel model(&profile.settings, "2.2.0");
        MainWindow window(model.windowModel());
        window.tabs()->newTerminalTab(QString(), folder);
        QTermWidget *term = window.tabs()->currentTerminal();

        // The tab's tooltip shows the title a program in the terminal set.
        QTemporaryDir scratch;
        QFile titleFile(scratch.filePath("title"));
        QVERIFY(titleFile.open(QIODevice::WriteOnly));
        titleFile.write(text.toUtf8());
        titleFile.close();
        term->sendText("printf '\\033]0;%s\\007' \"$(cat '" + titleFile.fileName() + "')\"\n");
        // Until then it shows the tab's own name.
        QTRY_VERIFY_WITH_TIMEOUT(window.tabs()->tabToolTip(0) != QString("Term 1"), scaledTimeout(20000));
        QCOMPARE(seen(window.tabs()->tabToolTip(0), Qt::AutoText), text);

        // The status bar: the folder, and on a tab of the session its name.
        QTRY_COMPARE_WITH_TIMEOUT(term->workingDirectory(), folder, scaledTimeout(20000));
        refreshStatusBar(window);
        auto *sshLabel = window.findChild<QLabel *>("sshLabel");
        auto *cwdLabel = window.findChild<QLabel *>("cwdLabel");
        QVERIFY(sshLabel && cwdLabel);
        QCOMPARE(seen(cwdLabel->text(), cwdLabel->textFormat()), folder);
        window.tabs()->openSshTab(model.sessionStore.session("s1"), QString());
        refreshStatusBar(window);
        QVERIFY2(seen(sshLabel->text(), sshLabel->textFormat()).contains(text), qPrintable(sshLabel->text()));
        window.tabs()->closeTab(1);

        // A failed save names the file and the system's reason.
        const QString saveBox = nextBoxText(
            [&] { emit JsonFile::reporter()->writeFailed("/home/" + text + "/settings.json", text); });
        QVERIFY2(saveBox.startsWith("Could not save /home/" + text + "/settings.json:\n" + text + "\n"),
                 qPrintable(saveBox));

        // Update boxes carry a server's words.
        auto *checker = &model.updateChecker;
        checker->setPackageDatabase(scratch.filePath("no-dpkg")); // whatever this machine has installed
        checker->setManifestUrl(QUrl("https://127.0.0.1:1/latest.json"));
        const QString checkBox = nextBoxText([&] {
            windowAction(window, "checkUpdatesAction")->trigger();
            emit checker->checkFailed(text);
            emit checker->checkFinished(false);
        });
        QCOMPARE(checkBox, "Could not check for updates: " + text);
        const QString offerBox = nextBoxText(
            [&] {
                QTimer::singleShot(0, checker, [&] {
                    emit checker->updateAvailable("2.2.1", "https://127.0.0.1:1/a.tar.gz", text,
                                                  QString(64, '0'), 1, QString());
                });
            },
            "Later");
        QVERIFY2(offerBox.contains("\n\n" + text + "\n\n"), qPrintable(offerBox));
    }

    // On standard error the same text must not steer the terminal that started us.
    void consoleTextEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "db.example:22 \u00e9"
                               << "db.example:22 \u00e9";
        QTest::newRow("title, bell, screen clear") << "x\x1b]0;INJECTED\x07\x1b[2J"
                                                   << "x\\x1b]0;INJECTED\\x07\\x1b[2J";
        QTest::newRow("clipboard write") << "\x1b]52;c;ZWNobyBoaQ==\x1b\\"
                                         << "\\x1b]52;c;ZWNobyBoaQ==\\x1b\\";
        QTest::newRow("carriage return, tab, delete") << "a\rb\tc\x7f"
                                                      << "a\\rb\\tc\\x7f";
        QTest::newRow("8-bit control sequence introducer") << "\u009b2J\u0085"
                                                           << "\\x9b2J\\x85";
        QTest::newRow("line breaks stay") << "one\ntwo"
                                          << "one\ntwo";
    }
    void consoleTextEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(escapeControlCharacters(text), written);
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
