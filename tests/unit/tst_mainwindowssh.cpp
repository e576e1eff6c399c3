// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QtTest>

#include <qtermwidget.h>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "sshui/sshgroupdialog.h"
#include "sshui/sshimportdialog.h"
#include "sshui/sshsessiondialog.h"
#include "ssh/sshsessionstore.h"
#include "sshui/sshsidebarpanel.h"
#include "support/terminaltest.h"
#include "support/modaltest.h"
#include "support/testenv.h"
#include "support/windowtest.h"
#include "support/testdeadline.h"
#include "terminal/sessiontabmanager.h"

namespace {

// Drives the SSH side of the main window: deleting, editing, duplicating, moving, opening,
// importing, exporting and filtering sessions. A test emits a request signal of the sidebar or
// triggers a window action, answers the dialogs that follow, then compares the tree, the store in
// memory and often the file read again. A modal dialog holds up the call that opened it, so the
// answer is armed with whenModalShown() before the trigger; that also lets handlers fill locals by
// reference. Many tests start from this store: a group with two sessions and one session outside
// it, where a session without a name is shown by its address, as "www@web1".
const char storeWithGroup[] = R"({"groups": [{"id": "g-000000000001", "name": "Web", "expanded": true}],
    "sessions": [{"id": "s-000000000001", "group_id": "g-000000000001", "host": "web1", "username": "www"},
                 {"id": "s-000000000002", "group_id": "g-000000000001", "name": "Second", "host": "web2"},
                 {"id": "s-000000000003", "host": "db1"}]})";

// "text" per item, children indented by two spaces.
QStringList treeLines(MainWindow &window)
{
    auto *tree = window.findChild<QTreeWidget *>("sessionTree");
    QStringList lines;
    // Two levels are enough, as groups hold sessions and no further groups. Sessions outside a
    // group are top-level items and look like groups here, only without children.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        lines << tree->topLevelItem(i)->text(0);
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            lines << "  " + tree->topLevelItem(i)->child(j)->text(0);
    }
    return lines;
}

// Runs `trigger`, answers the message box it shows with `button`; returns "title|text".
template <typename Trigger> QString answerBox(Trigger trigger, const QString &button)
{
    // Stays empty when no message box appears, so the caller's comparison fails instead of passing
    // unnoticed.
    QString shown;
    whenModalShown([&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            shown = message->windowTitle() + "|" + message->text();
        // Pressed whatever kind of box it is, since trigger() doesn't return while the box is
        // open.
        pressButton(box, button);
    });
    trigger();
    return shown;
}

// The display texts of what the import dialog offers, then `choose` runs on the dialog.
template <typename Trigger>
QStringList runImportDialog(Trigger trigger, const std::function<void(QWidget *)> &choose,
                            QString *prompt = nullptr)
{
    QStringList offered;
    whenModalShown([&](QWidget *box) {
        auto *dialog = qobject_cast<SSHImportDialog *>(box);
        // A different dialog is reported by its class name, which tells what appeared in its
        // place.
        QVERIFY2(dialog, box->metaObject()->className());
        auto *list = dialog->findChild<QListWidget *>("sessionList");
        // Read before `choose` runs, because that closes the dialog.
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        if (prompt)
            *prompt = dialog->findChild<QLabel *>("promptLabel")->text();
        // `choose` has to press a button that closes the dialog; otherwise trigger() below would
        // not return.
        choose(dialog);
    });
    trigger();
    return offered;
}

// Runs `trigger`, picks `path` in the file dialog it shows and hands the modal box that
// follows, if any, to `next`; returns the file name the dialog proposed.
template <typename Trigger>
QString pickFile(Trigger trigger, const QString &path, const std::function<void(QWidget *)> &next = nullptr)
{
    QString proposed;
    whenModalShown([&](QWidget *box) {
        auto *dialog = qobject_cast<QFileDialog *>(box);
        QVERIFY2(dialog, box->metaObject()->className());
        // Has to be read before the name field is overwritten. value(0) gives an empty string when
        // nothing is selected.
        proposed = dialog->selectedFiles().value(0);
        // Typed, as selectFile() leaves a focused name field alone.
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        // Armed before the dialog is accepted, as the next box can open while the trigger is still
        // running and would then find no handler.
        if (next)
            whenModalShown(next);
        // accept() is protected in QFileDialog, so it is called by name, as the slot QDialog
        // declares.
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    });
    trigger();
    return proposed;
}

// "title|text" of a message box, which is then closed with OK.
QString readBox(QWidget *box, QString *shown)
{
    // For another kind of box the class name is stored instead, so a failed comparison shows what
    // came up.
    auto *message = qobject_cast<QMessageBox *>(box);
    *shown = message ? message->windowTitle() + "|" + message->text() : box->metaObject()->className();
    pressButton(box, "OK");
    return *shown;
}

// Hosts in the order of the store, so comparing a live store with one read from disk checks the
// saved order as well.
QStringList storedHosts(SSHSessionStore *store)
{
    QStringList hosts;
    for (const SSHSession &session : store->sessions())
        hosts << session.host;
    return hosts;
}

} // namespace

// Each test builds its own home, settings, model and window, in that order: files of the profile
// must be written before the model is built, as it reads the sessions then. `store` points into
// the model, so it must not be used after the model is gone.
class TestMainWindowSSH : public QObject
{
    Q_OBJECT

private slots:
    // Checks the place and width of the sidebar in a window that is really shown, then hides it
    // and brings it back with the same action.
    void sidebarSitsLeftAndCanBeHidden()
    {
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *splitter = window.findChild<QSplitter *>("splitter");
        // Index 0 is the left side of the splitter.
        QCOMPARE(splitter->widget(0), sidebar);
        // At least 180 wide, wider when its buttons need it; no upper limit, so long names fit.
        QVERIFY(sidebar->minimumSizeHint().width() >= 180);
        QCOMPARE(sidebar->maximumWidth(), QWIDGETSIZE_MAX);
        // The splitter gives its parts their real widths only once the window is laid out, so the
        // width checks need it on screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 220 wide at first, unless the font makes its contents need more.
        const int expectedWidth = qMax(220, sidebar->minimumSizeHint().width());
        // Leaves 20 pixels either way for the splitter handle and rounding by the style: with 220
        // expected, 200 to 240 passes.
        QVERIFY2(qAbs(sidebar->width() - expectedWidth) <= 20, qPrintable(QString::number(sidebar->width())));

        QAction *panel = windowAction(window, "sshPanelAction");
        panel->trigger();
        QVERIFY(!sidebar->isVisible());
        // The window is 900 wide and the sidebar at least 180, so over 850 can't be reached while
        // the sidebar takes up room. Polled, since the new layout may come after the trigger.
        QTRY_VERIFY_WITH_TIMEOUT(splitter->widget(1)->width() > 850,
                                 scaledTimeout(5000)); // the terminals take the whole width
        panel->trigger();
        QVERIFY(sidebar->isVisible());
    }

    // Crosses what is deleted with the answer. Deleting the group keeps its sessions, which move
    // to the top level in their stored order, before "db1".
    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("tree");
        // The session has no name of its own, so the question names it by user and host. The part
        // before the bar is the title of the box.
        const QString sessionQuestion = R"(Delete Session|Delete SSH session "www@web1"?)";
        const QString groupQuestion =
            R"(Delete Group|Delete group "Web"? Sessions will be moved to ungrouped.)";
        const QStringList untouched{"Web", "  www@web1", "  Second", "db1"};
        QTest::newRow("session, no") << "session"
                                     << "No" << sessionQuestion << untouched;
        QTest::newRow("session, yes") << "session"
                                      << "Yes" << sessionQuestion << QStringList{"Web", "  Second", "db1"};
        QTest::newRow("group, no") << "group"
                                   << "No" << groupQuestion << untouched;
        QTest::newRow("group, yes") << "group"
                                    << "Yes" << groupQuestion << QStringList{"www@web1", "Second", "db1"};
    }
    // Answers the question with the button of the row, then checks its text, the tree and the
    // file. After "No" the file must be the same byte for byte; after "Yes" a second store shows
    // what was really saved.
    void deleteAsksFirst()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        TestHome home;
        const QString file = home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = &model.sessionStore;
        const QByteArray before = readFile(file);

        const QString shown = answerBox(
            [&] {
                // The signals stand in for the sidebar's own menus; the window asks before emit
                // returns, so the results can be checked right after.
                if (kind == "session")
                    emit sidebar->deleteSessionRequested(store->session("s-000000000001"));
                else
                    emit sidebar->deleteGroupRequested(store->group("g-000000000001"));
            },
            answer);
        QTEST(shown, "question");
        QTEST(treeLines(window), "tree");
        if (answer == "No") {
            QCOMPARE(readFile(file), before);
            return;
        }
        SSHSessionStore reread(file);
        if (kind == "session") {
            // An unknown id yields a blank session, so an empty id means that the session is gone.
            QCOMPARE(reread.session("s-000000000001").id, QString());
        } else {
            QCOMPARE(reread.groups().size(), 0);
            // The two sessions of "Web" and "db1", which had no group before.
            QCOMPARE(reread.ungroupedSessions().size(), 3);
        }
    }

    // A session name is free text, so the question must show tags literally. As rich text, this
    // name would close the paragraph and add a sentence that reads like the program's own.
    void deleteQuestionShowsMarkupAsWritten()
    {
        TestHome home;
        home.writeFile(
            ".config/Kelvora/ssh_sessions.json",
            R"({"sessions": [{"id": "s-000000000001", "name": "<b>web</b></p><p>Nothing is removed",
                                        "host": "web1"}]})");
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = &model.sessionStore;
        // Starts with the wrong value, so the comparison fails if no box is shown.
        Qt::TextFormat format = Qt::RichText;
        whenModalShown([&](QWidget *box) {
            // QMessageBox gives its text label this object name; the format is read there, as the
            // label is what draws the text.
            format = box->findChild<QLabel *>("qt_msgbox_label")->textFormat();
            pressButton(box, "No");
        });
        emit sidebar->deleteSessionRequested(store->session("s-000000000001"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(store->sessions().size(), 1);
    }

    // Walks through adding and renaming a group, then editing, cancelling and saving sessions, all
    // in one window. Later steps build on earlier ones: the cancelled edit expects the host set by
    // the edit before it.
    void groupsAndSessionsAreEditedThroughDialogs()
    {
        TestHome home;
        home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = &model.sessionStore;

        // New group: the dialog gets a blank, open group.
        QString title;
        whenModalShown([&](QWidget *box) {
            auto *dialog = qobject_cast<SSHGroupDialog *>(box);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            // The blanks around the name are there on purpose: it must be stored as "Db".
            dialog->findChild<QLineEdit *>("nameEdit")->setText(" Db ");
            pressButton(dialog, "OK");
        });
        emit sidebar->newGroupRequested();
        QCOMPARE(title, QString("New SSH Group"));
        QCOMPARE(store->groups().size(), 2);
        const SSHGroup added = store->groups().last();
        QCOMPARE(added.name, QString("Db"));
        QVERIFY(added.expanded);
        // "g-" and twelve more characters, the form of the ids in the stored file.
        QCOMPARE(added.id.size(), 14);
        QCOMPARE(treeLines(window).last(), QString("db1")); // ungrouped still after the groups
        QVERIFY(treeLines(window).contains("Db"));

        whenModalShown([&](QWidget *box) {
            box->findChild<QLineEdit *>("nameEdit")->setText("Web servers");
            pressButton(box, "OK");
        });
        // The group is looked up by its id, which renaming leaves as it was.
        emit sidebar->editGroupRequested(store->group("g-000000000001"));
        QCOMPARE(store->group("g-000000000001").name, QString("Web servers"));
        QCOMPARE(treeLines(window).first(), QString("Web servers"));

        // Editing a session; cancelling changes nothing.
        whenModalShown([&](QWidget *box) {
            QCOMPARE(box->windowTitle(), QString("Edit SSH Session"));
            box->findChild<QLineEdit *>("hostEdit")->setText("web1.example.org");
            pressButton(box, "OK");
        });
        emit sidebar->editSessionRequested(store->session("s-000000000001"));
        QCOMPARE(store->session("s-000000000001").host, QString("web1.example.org"));
        // The label is made from user and host, so it follows the new host.
        QVERIFY(treeLines(window).contains("  www@web1.example.org"));

        whenModalShown([&](QWidget *box) {
            box->findChild<QLineEdit *>("hostEdit")->setText("elsewhere");
            pressButton(box, "Cancel");
        });
        emit sidebar->editSessionRequested(store->session("s-000000000001"));
        QCOMPARE(store->session("s-000000000001").host, QString("web1.example.org"));

        // A new session cancelled stores nothing and opens nothing.
        const int tabs = window.tabs()->count();
        whenModalShown([&](QWidget *box) {
            box->findChild<QLineEdit *>("hostEdit")->setText("never");
            pressButton(box, "Cancel");
        });
        emit sidebar->newSessionRequested();
        // Still the three sessions of the stored file: the edits changed one in place and the
        // cancelled dialog added none.
        QCOMPARE(store->sessions().size(), 3);
        QCOMPARE(window.tabs()->count(), tabs);

        // "Save" stores a new session and leaves the connecting for later.
        whenModalShown([&](QWidget *box) {
            box->findChild<QLineEdit *>("hostEdit")->setText("later.example.org");
            pressButton(box, "Save");
        });
        emit sidebar->newSessionRequested();
        QCOMPARE(store->sessions().size(), 4);
        QCOMPARE(store->sessions().last().host, QString("later.example.org"));
        // A second store on the same file shows that the new session was written, not just held in
        // memory.
        QCOMPARE(SSHSessionStore(store->filePath()).sessions().size(), 4);
        QCOMPARE(window.tabs()->count(), tabs);
    }

    // Runs the import five times on one config file: import two of three hosts, cancel, import
    // with nothing ticked, import the last, and find none left. Each run depends on what the
    // earlier ones stored.
    void importSSHConfig()
    {
        TestHome home;
        // The three hosts cover the forms of an address: with a user, with neither user nor port,
        // and with a port. A host without a port is offered with 22.
        home.writeFile(".ssh/config", "Host alpha\n  HostName alpha.example.org\n  User ann\n"
                                      "Host beta\n  HostName beta.example.org\n"
                                      "Host gamma\n  HostName gamma.example.org\n  Port 2222\n");
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *store = &model.sessionStore;
        QAction *import = windowAction(window, "importSSHConfigAction");

        QString prompt;
        QStringList offered = runImportDialog(
            [&] { import->trigger(); },
            [](QWidget *dialog) {
                // Row 1 is beta. Alpha and gamma are imported without being touched, so entries
                // start out ticked.
                dialog->findChild<QListWidget *>("sessionList")->item(1)->setCheckState(Qt::Unchecked);
                pressButton(dialog, "Import");
            },
            &prompt);
        QCOMPARE(prompt, QString("Select sessions to import from ~/.ssh/config:"));
        // Each entry shows what it would import, not just its name.
        QCOMPARE(offered,
                 QStringList({"alpha  \u2014  ann@alpha.example.org:22", "beta  \u2014  beta.example.org:22",
                              "gamma  \u2014  gamma.example.org:2222"}));
        QCOMPARE(storedHosts(store), QStringList({"alpha.example.org", "gamma.example.org"}));
        QCOMPARE(treeLines(window), QStringList({"alpha", "gamma"}));
        // The first imported session is picked out, so the user sees where the new ones are.
        QCOMPARE(window.findChild<QTreeWidget *>("sessionTree")->currentItem()->text(0), QString("alpha"));
        SSHSessionStore reread(home.configDir() + "/ssh_sessions.json");
        // Compares the file with memory; beta must be missing from both.
        QCOMPARE(storedHosts(&reread), storedHosts(store));

        // Only what is still missing is offered; cancel and "nothing ticked" store nothing.
        QStringList leftOut;
        offered = runImportDialog([&] { import->trigger(); },
                                  [&leftOut](QWidget *dialog) {
                                      auto *list = dialog->findChild<QListWidget *>("leftOutList");
                                      // The list of what was left out may be absent from the
                                      // dialog, hence the test of `list` in the condition.
                                      for (int i = 0; list && i < list->count(); ++i)
                                          leftOut << list->item(i)->text();
                                      pressButton(dialog, "Cancel");
                                  });
        QCOMPARE(offered, QStringList({"beta  \u2014  beta.example.org:22"}));
        QCOMPARE(leftOut, QStringList({"alpha  \u2014  already saved as 'alpha'",
                                       "gamma  \u2014  already saved as 'gamma'"}));
        runImportDialog([&] { import->trigger(); },
                        [](QWidget *dialog) {
                            // The dialog can be accepted with nothing ticked; that has to end like
                            // a cancel, with two sessions stored.
                            pressButton(dialog, "Deselect All");
                            pressButton(dialog, "Import");
                        });
        QCOMPARE(store->sessions().size(), 2);

        // Beta is appended, so the tree has it after gamma. The message below keeps the order of
        // the config file instead: alpha, beta, gamma.
        runImportDialog([&] { import->trigger(); }, [](QWidget *dialog) { pressButton(dialog, "Import"); });
        QCOMPARE(treeLines(window), QStringList({"alpha", "gamma", "beta"}));
        // With nothing left to offer, the message says what was left out and why.
        QCOMPARE(answerBox([&] { import->trigger(); }, "OK"),
                 QString("Import|No new sessions found in ~/.ssh/config.\n\nNot offered:\n"
                         "alpha  \u2014  already saved as 'alpha'\n"
                         "beta  \u2014  already saved as 'beta'\n"
                         "gamma  \u2014  already saved as 'gamma'"));
        QCOMPARE(store->sessions().size(), 3);
    }

    // Imports first with no Remmina profile, which gives a message and no dialog, then with one.
    void importRemmina()
    {
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *store = &model.sessionStore;
        QAction *import = windowAction(window, "importRemminaAction");
        QCOMPARE(answerBox([&] { import->trigger(); }, "OK"),
                 QString("Import|No new SSH sessions found in Remmina."));

        // Written after the window was built and the first import ran, so each import has to read
        // the folder anew. The port is part of the server entry and must be split off:
        // "box.example.org:2200" becomes a host and port 2200.
        home.writeFile(".local/share/remmina/box.remmina",
                       "[remmina]\nname=Box\nprotocol=SSH\nserver=box.example.org:2200\nusername=ops\n");
        QString prompt;
        const QStringList offered = runImportDialog(
            [&] { import->trigger(); }, [](QWidget *dialog) { pressButton(dialog, "Import"); }, &prompt);
        QCOMPARE(prompt, QString("Select SSH sessions to import from Remmina:"));
        QCOMPARE(offered, QStringList({"Box  \u2014  ops@box.example.org:2200"}));
        QCOMPARE(store->sessions().size(), 1);
        QCOMPARE(store->sessions().first().port, 2200);
        QCOMPARE(treeLines(window), QStringList({"Box"}));
    }

    // A kept copy is listed last within the group of its original, ahead of the ungrouped "db1".
    void duplicateOpensTheCopyForEditing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("kept") << "OK"
                              << QStringList{"Web", "  www@web1", "  Second", "  www@web1 (copy)", "db1"};
        QTest::newRow("cancelled") << "Cancel" << QStringList{"Web", "  www@web1", "  Second", "db1"};
    }
    // Reads what the dialog was filled with before pressing the button, then checks that the copy
    // exists only after "OK".
    void duplicateOpensTheCopyForEditing()
    {
        QFETCH(QString, button);
        TestHome home;
        home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = &model.sessionStore;
        QString title, name, group;
        whenModalShown([&](QWidget *box) {
            title = box->windowTitle();
            // The original has no name, so the suggested one is its address with " (copy)" added.
            name = box->findChild<QLineEdit *>("nameEdit")->text();
            group = box->findChild<QComboBox *>("groupCombo")->currentText();
            pressButton(box, button);
        });
        emit sidebar->duplicateSessionRequested(store->session("s-000000000001"));
        QCOMPARE(title, QString("Duplicate SSH Session"));
        QCOMPARE(name, QString("www@web1 (copy)"));
        QCOMPARE(group, QString("Web"));
        QTEST(treeLines(window), "tree");
        if (button == "Cancel")
            return;
        // Last in the store, though not in the tree, where "db1" follows the groups.
        const SSHSession copy = store->sessions().last();
        // The copy needs an id of its own; sharing one would leave lookups by id unable to tell
        // the two apart.
        QVERIFY(copy.id != "s-000000000001");
        QCOMPARE(copy.id.size(), 14);
        QCOMPARE(copy.host, QString("web1"));
        QCOMPARE(copy.username, QString("www"));
        QCOMPARE(SSHSessionStore(store->filePath()).sessions().size(), 4);
    }

    // Moves one session into the group and another out of it, then names a group that doesn't
    // exist. A moved session comes last in its new place.
    void moveRequestMovesAndSaves()
    {
        TestHome home;
        const QString file = home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = &model.sessionStore;
        emit sidebar->moveSessionRequested(store->session("s-000000000003"), "g-000000000001");
        QCOMPARE(treeLines(window), QStringList({"Web", "  www@web1", "  Second", "  db1"}));
        // An empty group id means no group, so the session goes to the top level.
        emit sidebar->moveSessionRequested(store->session("s-000000000001"), QString());
        QCOMPARE(treeLines(window), QStringList({"Web", "  Second", "  db1", "www@web1"}));
        QCOMPARE(SSHSessionStore(file).session("s-000000000001").groupId, QString());
        // A group that is gone takes nothing in.
        const QByteArray before = readFile(file);
        emit sidebar->moveSessionRequested(store->session("s-000000000002"), "g-0000000000ff");
        QCOMPARE(readFile(file), before);
    }

    // Many tabs at once only when the user says so; the order chosen in the View menu is kept.
    void openAllAsksAboveTenAndOrderIsASetting()
    {
        TestHome home;
        home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        SessionTabManager *tabs = window.tabs();
        // Made by hand, as the request carries the group and its sessions itself; the question
        // takes the name from here.
        SSHGroup group;
        group.id = "g-000000000001";
        group.name = "Web";
        QVector<SSHSession> many(11);
        for (int i = 0; i < many.size(); ++i)
            many[i].host = QString("127.0.0.%1").arg(i + 1);
        QCOMPARE(answerBox([&] { emit sidebar->openSessionsRequested(group, many); }, "No"),
                 QString("Open All|Open all 11 sessions of \"Web\", each in a tab of its own?"));
        QCOMPARE(tabs->count(), 0);
        // Exactly ten open at once. No answer is armed here, so no question may come up.
        emit sidebar->openSessionsRequested(group, many.mid(0, 10));
        QCOMPARE(tabs->count(), 10);
        tabs->closeAllTabs();

        QCOMPARE(sidebar->order(), SSHSidebarPanel::Order::Manual);
        window.findChild<QAction *>("sortSessions_name")->trigger();
        QCOMPARE(sidebar->order(), SSHSidebarPanel::Order::ByName);
        // Sorting works within each level: "Second" comes before "www@web1" inside the group,
        // while "db1" stays behind the groups.
        QCOMPARE(treeLines(window), QStringList({"Web", "  Second", "  www@web1", "db1"}));
        // A new Settings object reads the file, so the choice must already be saved, as the word
        // "name".
        QCOMPARE(Settings().value(SettingKeys::sshSessionOrder), QString("name"));
    }

    // Exports from one profile and imports into an empty one, which must end with the same tree. A
    // second import of the same file must then find nothing new.
    void exportThenImportOnAnEmptyProfile()
    {
        // Lies outside both homes, so the exported file outlives the first one.
        QTemporaryDir outside;
        const QString exported = outside.filePath("sessions.json");
        QStringList before;
        {
            TestHome home;
            QByteArray content(storeWithGroup);
            // Adds a group without sessions to the stored text. The search text must match
            // storeWithGroup exactly, or replace() changes nothing.
            content.replace(R"("expanded": true}])",
                            R"("expanded": true}, {"id": "g-000000000002", "name": "Spare"}])");
            home.writeFile(".config/Kelvora/ssh_sessions.json", content);
            Settings settings;
            ProgramModel model(&settings, "2.2.0");
            MainWindow window(model.windowModel());
            before = treeLines(window);
            // "Web", its two sessions, "Spare" and "db1"; with 4 lines the replacement above would
            // have missed.
            QCOMPARE(before.size(), 5);
            const QString proposed =
                pickFile([&] { windowAction(window, "exportSessionsAction")->trigger(); }, exported);
            // The proposal is in the home folder, not where the test saves it.
            QCOMPARE(proposed, home.path() + "/kelvora-sessions.json");
            QVERIFY(QFileInfo::exists(exported));
        }
        // The first home, model and window ended with the block above, so nothing but the exported
        // file links the two profiles.
        TestHome home;
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        QAction *import = windowAction(window, "importKelvoraAction");
        QStringList offered;
        pickFile([&] { import->trigger(); }, exported,
                 [&](QWidget *box) {
                     // This box is the import dialog that follows the file dialog. Only the part
                     // before the dash is kept, as the comparison is about names.
                     auto *list = box->findChild<QListWidget *>("sessionList");
                     QVERIFY(list);
                     // Each entry reads "name  —  address".
                     for (int i = 0; i < list->count(); ++i)
                         offered << list->item(i)->text().section(QString("  %1  ").arg(QChar(0x2014)), 0, 0);
                     pressButton(box, "Import");
                 });
        QCOMPARE(offered, QStringList({"www@web1", "Second", "db1"}));
        // Also shows that "Spare" came along, although an empty group has no entry in the list
        // offered.
        QCOMPARE(treeLines(window), before);

        QString shown;
        pickFile([&] { import->trigger(); }, exported, [&](QWidget *box) { readBox(box, &shown); });
        QCOMPARE(shown, "Import|No new sessions found in " + exported + ".");
    }

    // Picks a file that is valid JSON but no sessions export, and expects a message, the same file
    // contents and the same tree.
    void importOfForeignFileChangesNothing()
    {
        TestHome home;
        const QString file = home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        // An array at the top level, where the stored sessions have an object.
        const QString foreign = home.writeFile("notes.json", R"(["not", "sessions"])");
        Settings settings;
        ProgramModel model(&settings, "2.2.0");
        MainWindow window(model.windowModel());
        const QByteArray before = readFile(file);
        QString shown;
        pickFile([&] { windowAction(window, "importKelvoraAction")->trigger(); }, foreign,
                 [&](QWidget *box) { readBox(box, &shown); });
        QCOMPARE(shown,
                 "Import|Could not import " + foreign + ":\nThe file is not a Kelvora sessions export.");
        QCOMPARE(readFile(file), before);
        QCOMPARE(treeLines(window), QStringList({"Web", "  www@web1", "  Second", "db1"}));
    }

    // Follows the keyboard from the terminal to the filter field and back, with real key events
    // and a window that has the focus.
    void filterShortcutAndEscape()
    {
        WindowFixture fixture;
        // Focus goes to widgets of the active window, so the checks below can't work without it.
        QVERIFY(fixture.active);
        MainWindow &window = *fixture.window;
        QTermWidget *term = fixture.openTab("/bin/sh");
        // The focus is held by this inner widget, not by the QTermWidget around it.
        QWidget *display = terminalDisplay(term);
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *edit = window.findChild<QLineEdit *>("sessionFilterEdit");
        QCOMPARE(windowAction(window, "filterSessionsAction")->shortcut(), QKeySequence("Ctrl+Shift+K"));
        // Hidden first, so that the shortcut has to bring the panel back as well as move the
        // focus.
        windowAction(window, "sshPanelAction")->trigger();
        QVERIFY(!sidebar->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), display, scaledTimeout(5000));

        // From the terminal, the panel comes back with the keyboard in its filter field.
        QTest::keyClick(window.windowHandle(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(sidebar->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit, scaledTimeout(5000));
        // Sent to the window and not to the field, so the letters arrive there only if it has the
        // focus.
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_E, Qt::Key_B})
            QTest::keyClick(window.windowHandle(), key);
        QCOMPARE(edit->text(), QString("web"));
        // One press has to do both: empty the filter and return the keyboard to the terminal.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), display, scaledTimeout(5000));
    }
};

QTEST_MAIN(TestMainWindowSSH)
#include "tst_mainwindowssh.moc"
