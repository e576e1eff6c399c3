// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <qtermwidget.h>

#include "sshui/transferswindow.h"
#include "support/modaltest.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Files dropped on panes and the pane's "Upload Files..." and "Download File...", in the
// window, against a real sshd on 127.0.0.1 whose login folder the test can look into.
class TestPaneTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void droppedPathsAreTypedQuotedOnALocalPane();
    void sshPaneUploadsWhatIsDropped();
    void downloadAsksForPathAndFolder();

private:
    static void dropFiles(QTermWidget *terminal, const QStringList &paths);
    static QByteArray readFile(const QString &path);
    static void writeFile(const QString &path, const QByteArray &content);

    // Started once and shared by the tests, so files put in its login folder stay there for later
    // ones. The upload and the download use different names for that reason.
    SSHTestServer server;
};

// When a check here fails, Qt Test runs none of the test functions, so they can take a running
// server for granted.
void TestPaneTransfers::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    server.usePathWithWrapper();
}

// Sends the drag events straight to the terminal's display, with no window system involved. A
// failed check returns only from this helper: the test is marked as failed, but its caller carries
// on.
void TestPaneTransfers::dropFiles(QTermWidget *terminal, const QStringList &paths)
{
    // The events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWidget *display = terminalDisplay(terminal);
    // As a drag does: entering makes the display the drop's target.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(display, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(display, &drop);
    QVERIFY(drop.isAccepted());
}

// A missing file gives a marker instead of empty bytes, so it cannot pass for an empty file, and
// polling comparisons simply go on until the file appears.
QByteArray TestPaneTransfers::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed, and so flushed, when the local goes out of scope, before the caller uses the
// path.
void TestPaneTransfers::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

void TestPaneTransfers::droppedPathsAreTypedQuotedOnALocalPane()
{
    WindowFixture fixture;
    QTermWidget *terminal = fixture.openTab(QStringLiteral("bash"));
    // Waits for the shell's first output, normally its prompt, so that the typing below meets a
    // running shell.
    QTRY_VERIFY_WITH_TIMEOUT(!terminalText(terminal).trimmed().isEmpty(), scaledTimeout(30000));
    const QTemporaryDir dir;
    // Each name holds something a shell or a careless quoting routine could misread. The files are
    // never created, since only their paths are typed.
    const QStringList names{QStringLiteral("two words"),     QStringLiteral("it's"),
                            QStringLiteral("$(echo pwned)"), QStringLiteral("-dash"),
                            QStringLiteral("line\nbreak"),   QStringLiteral("back\\slash")};
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);

    // printf repeats its format for each argument, so six paths give six bracketed results. The
    // echoed command has "<" before "%s" and never before a path, which lets the checks tell
    // output from typed text.
    terminal->sendText(QStringLiteral("printf '<%s>\\n' "));
    dropFiles(terminal, paths);
    // Typed, not run: nothing printed until Enter.
    QTest::qWait(200);
    QVERIFY(!terminalText(terminal).contains(QLatin1Char('<') + dir.path()));
    terminal->sendText(QStringLiteral("\r"));
    for (const QString &path : paths) {
        const QString printed = QLatin1Char('<') + path + QLatin1Char('>');
        QTRY_VERIFY2_WITH_TIMEOUT(terminalText(terminal).contains(printed),
                                  qPrintable(terminalText(terminal)), scaledTimeout(30000));
        // Once: the terminal's own drop handling stayed out.
        QCOMPARE(terminalText(terminal).count(printed), 1);
    }
    QVERIFY(!terminalText(terminal).contains(QLatin1String("<pwned>")));
}

void TestPaneTransfers::sshPaneUploadsWhatIsDropped()
{
    WindowFixture fixture;
    QVERIFY(fixture.openTab(QStringLiteral("bash")));
    QAction *upload = windowAction(*fixture.window, "uploadFilesAction");
    QAction *download = windowAction(*fixture.window, "downloadFileAction");
    // A local pane has no remote side, so both actions must be off before the SSH tab opens.
    QVERIFY(!upload->isEnabled() && !download->isEnabled());

    // The session runs sleep instead of a shell, which keeps the connection open and prints
    // nothing that could disturb the text check at the end.
    TerminalSession *ssh =
        fixture.window->tabs()->openSshTab(loginSession(server, QStringLiteral("sleep 300")), QString());
    QVERIFY(upload->isEnabled() && download->isEnabled());

    const QTemporaryDir dir;
    // Mixes both kinds of quotes, spaces and a dash, so the name has to survive quoting on the way
    // to the remote side.
    const QString name = QStringLiteral("it's \"here\" -1.txt");
    writeFile(dir.filePath(name), "dropped bytes\n");
    dropFiles(ssh->terminal(), {dir.filePath(name)});
    auto *list = fixture.window->findChild<TransfersWindow *>(QStringLiteral("transfersWindow"));
    QVERIFY(list && list->isVisible());
    const QString arrived = server.remoteHome() + QLatin1Char('/') + name;
    // The server's login folder is on this machine, so the result is read from disk. A partly
    // written file compares unequal and is simply read again.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(arrived), QByteArray("dropped bytes\n"), scaledTimeout(60000));
    auto *status = list->findChild<QLabel *>(QStringLiteral("transferStatus"));
    // Waited for separately, because the file can be complete before the window has been told so.
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(QLatin1String("Done")), qPrintable(status->text()),
                              scaledTimeout(30000));
    // On an SSH pane a drop means upload, so the name must not be typed into the terminal as it is
    // on a local one.
    QVERIFY(!terminalText(ssh->terminal()).contains(name));
}

void TestPaneTransfers::downloadAsksForPathAndFolder()
{
    WindowFixture fixture;
    fixture.window->tabs()->openSshTab(loginSession(server, QStringLiteral("sleep 300")), QString());
    // Square brackets are pattern characters: taken as a pattern, "notes [1].txt" would match
    // "notes 1.txt" and miss this file.
    writeFile(server.remoteHome() + QStringLiteral("/notes [1].txt"), "remote notes\n");
    const QTemporaryDir dir;
    // Does not exist yet, so the download has to create it.
    const QString folder = dir.filePath(QStringLiteral("new folder"));

    // A folder that cannot be made is said, and the dialog stays for another.
    QString problem;
    // Registered before the action is triggered, because the dialog runs its own event loop and
    // the trigger returns only after it closes.
    whenModalShown([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("remotePathEdit"))
            ->setText(QStringLiteral("notes [1].txt"));
        auto *local = dialog->findChild<QLineEdit *>(QStringLiteral("localFolderEdit"));
        QCOMPARE(local->text(), QDir::homePath() + QStringLiteral("/Downloads"));
        // Folders cannot be made under /proc, even by root, so this fails whatever account runs
        // the test.
        local->setText(QStringLiteral("/proc/kelvora-none"));
        // Has to be in place before Download is pressed, since the message box opens during that
        // press.
        whenModalShown([&](QWidget *box) {
            problem = qobject_cast<QMessageBox *>(box)->text();
            pressButton(box, QStringLiteral("OK"));
            local->setText(folder);
            // The first press is still on the call stack while the box is being answered. The zero
            // timer puts the second press off until control is back in the event loop, and is
            // dropped if the dialog is gone by then.
            QTimer::singleShot(0, dialog, [dialog] { pressButton(dialog, QStringLiteral("Download")); });
        });
        pressButton(dialog, QStringLiteral("Download"));
    });
    windowAction(*fixture.window, "downloadFileAction")->trigger();
    QVERIFY2(problem.contains(QLatin1String("/proc/kelvora-none")), qPrintable(problem));
    // The remote path was relative, so it is looked up in the login folder, and the file keeps its
    // name in the new local folder.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(folder + QStringLiteral("/notes [1].txt")),
                              QByteArray("remote notes\n"), scaledTimeout(60000));

    // A local file of that name stays unless the user agrees.
    writeFile(folder + QStringLiteral("/notes [1].txt"), "mine\n");
    QString question;
    whenModalShown([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("remotePathEdit"))
            ->setText(QStringLiteral("notes [1].txt"));
        dialog->findChild<QLineEdit *>(QStringLiteral("localFolderEdit"))->setText(folder);
        whenModalShown([&](QWidget *box) {
            question = qobject_cast<QMessageBox *>(box)->text();
            // Buttons are found by their full text, including the mnemonic's ampersand.
            pressButton(box, QStringLiteral("&No"));
        });
        pressButton(dialog, QStringLiteral("Download"));
    });
    windowAction(*fixture.window, "downloadFileAction")->trigger();
    // The question stays empty if no box appears, so this also proves that the user was asked.
    QVERIFY2(question.contains(QLatin1String("Replace")), qPrintable(question));
    QCOMPARE(readFile(folder + QStringLiteral("/notes [1].txt")), QByteArray("mine\n"));
}

QTEST_MAIN(TestPaneTransfers)
#include "tst_panetransfers.moc"
