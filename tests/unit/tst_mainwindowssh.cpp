// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QtTest>

#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "ssh/sshgroupdialog.h"
#include "ssh/sshimportdialog.h"
#include "ssh/sshsessiondialog.h"
#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"

namespace {

const char storeWithGroup[] = R"({"groups": [{"id": "g-000000000001", "name": "Web", "expanded": true}],
    "sessions": [{"id": "s-000000000001", "group_id": "g-000000000001", "host": "web1", "username": "www"},
                 {"id": "s-000000000002", "group_id": "g-000000000001", "name": "Second", "host": "web2"},
                 {"id": "s-000000000003", "host": "db1"}]})";

QAction *menuItem(MainWindow &window, const QString &menu, const QString &item)
{
    for (QAction *menuAction : window.menuBar()->actions()) {
        if (menuAction->text() != menu)
            continue;
        for (QAction *action : menuAction->menu()->actions()) {
            if (action->text() == item)
                return action;
        }
    }
    qFatal("no menu item %s", qPrintable(item));
    return nullptr;
}

// "text" per item, children indented by two spaces.
QStringList treeLines(MainWindow &window)
{
    auto *tree = window.findChild<QTreeWidget *>("sessionTree");
    QStringList lines;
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
    QString shown;
    whenModalShown([&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            shown = message->windowTitle() + "|" + message->text();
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
        QVERIFY2(dialog, box->metaObject()->className());
        auto *list = dialog->findChild<QListWidget *>("sessionList");
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        if (prompt)
            *prompt = dialog->findChild<QLabel *>("promptLabel")->text();
        choose(dialog);
    });
    trigger();
    return offered;
}

QStringList storedHosts(SSHSessionStore *store)
{
    QStringList hosts;
    for (const SSHSession &session : store->sessions())
        hosts << session.host;
    return hosts;
}

} // namespace

class TestMainWindowSSH : public QObject
{
    Q_OBJECT

private slots:
    void sidebarSitsLeftAndCanBeHidden()
    {
        TestHome home;
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *splitter = window.findChild<QSplitter *>("splitter");
        QCOMPARE(splitter->widget(0), sidebar);
        // At least 180 wide, wider when its buttons need it; no upper limit, so long names fit.
        QVERIFY(sidebar->minimumSizeHint().width() >= 180);
        QCOMPARE(sidebar->maximumWidth(), QWIDGETSIZE_MAX);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 220 wide at first, unless the font makes its contents need more.
        const int expectedWidth = qMax(220, sidebar->minimumSizeHint().width());
        QVERIFY2(qAbs(sidebar->width() - expectedWidth) <= 20, qPrintable(QString::number(sidebar->width())));

        QAction *panel = menuItem(window, "&View", "SSH Sessions Panel");
        panel->trigger();
        QVERIFY(!sidebar->isVisible());
        QTRY_VERIFY(splitter->widget(1)->width() > 850); // the terminals take the whole width
        panel->trigger();
        QVERIFY(sidebar->isVisible());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("tree");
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
    void deleteAsksFirst()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        TestHome home;
        const QString file = home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = window.findChild<SSHSessionStore *>();
        const QByteArray before = readFile(file);

        const QString shown = answerBox(
            [&] {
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
            QCOMPARE(reread.session("s-000000000001").id, QString());
        } else {
            QCOMPARE(reread.groups().size(), 0);
            QCOMPARE(reread.ungroupedSessions().size(), 3);
        }
    }

    void deleteQuestionShowsMarkupAsWritten()
    {
        TestHome home;
        home.writeFile(
            ".config/Kelvora/ssh_sessions.json",
            R"({"sessions": [{"id": "s-000000000001", "name": "<b>web</b></p><p>Nothing is removed",
                                        "host": "web1"}]})");
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = window.findChild<SSHSessionStore *>();
        Qt::TextFormat format = Qt::RichText;
        whenModalShown([&](QWidget *box) {
            format = box->findChild<QLabel *>("qt_msgbox_label")->textFormat();
            pressButton(box, "No");
        });
        emit sidebar->deleteSessionRequested(store->session("s-000000000001"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(store->sessions().size(), 1);
    }

    void groupsAndSessionsAreEditedThroughDialogs()
    {
        TestHome home;
        home.writeFile(".config/Kelvora/ssh_sessions.json", storeWithGroup);
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        auto *sidebar = window.findChild<SSHSidebarPanel *>();
        auto *store = window.findChild<SSHSessionStore *>();

        // New group: the dialog gets a blank, open group.
        QString title;
        whenModalShown([&](QWidget *box) {
            auto *dialog = qobject_cast<SSHGroupDialog *>(box);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            dialog->findChild<QLineEdit *>("nameEdit")->setText(" Db ");
            pressButton(dialog, "OK");
        });
        emit sidebar->newGroupRequested();
        QCOMPARE(title, QString("New SSH Group"));
        QCOMPARE(store->groups().size(), 2);
        const SSHGroup added = store->groups().last();
        QCOMPARE(added.name, QString("Db"));
        QVERIFY(added.expanded);
        QCOMPARE(added.id.size(), 14);
        QCOMPARE(treeLines(window).last(), QString("db1")); // ungrouped still after the groups
        QVERIFY(treeLines(window).contains("Db"));

        whenModalShown([&](QWidget *box) {
            box->findChild<QLineEdit *>("nameEdit")->setText("Web servers");
            pressButton(box, "OK");
        });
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
        QCOMPARE(store->sessions().size(), 3);
        QCOMPARE(window.tabs()->count(), tabs);
    }

    void importSSHConfig()
    {
        TestHome home;
        home.writeFile(".ssh/config", "Host alpha\n  HostName alpha.example.org\n  User ann\n"
                                      "Host beta\n  HostName beta.example.org\n"
                                      "Host gamma\n  HostName gamma.example.org\n  Port 2222\n");
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        auto *store = window.findChild<SSHSessionStore *>();
        QAction *import = menuItem(window, "&File", "Import SSH Config...");

        QString prompt;
        QStringList offered = runImportDialog(
            [&] { import->trigger(); },
            [](QWidget *dialog) {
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
        QCOMPARE(storedHosts(&reread), storedHosts(store));

        // Only what is still missing is offered; cancel and "nothing ticked" store nothing.
        offered = runImportDialog([&] { import->trigger(); },
                                  [](QWidget *dialog) { pressButton(dialog, "Cancel"); });
        QCOMPARE(offered, QStringList({"beta  \u2014  beta.example.org:22"}));
        runImportDialog([&] { import->trigger(); },
                        [](QWidget *dialog) {
                            pressButton(dialog, "Deselect All");
                            pressButton(dialog, "Import");
                        });
        QCOMPARE(store->sessions().size(), 2);

        runImportDialog([&] { import->trigger(); }, [](QWidget *dialog) { pressButton(dialog, "Import"); });
        QCOMPARE(treeLines(window), QStringList({"alpha", "gamma", "beta"}));
        QCOMPARE(answerBox([&] { import->trigger(); }, "OK"),
                 QString("Import|No new sessions found in ~/.ssh/config."));
        QCOMPARE(store->sessions().size(), 3);
    }

    void importRemmina()
    {
        TestHome home;
        Settings settings;
        MainWindow window(&settings, "2.2.0");
        auto *store = window.findChild<SSHSessionStore *>();
        QAction *import = menuItem(window, "&File", "Import from Remmina...");
        QCOMPARE(answerBox([&] { import->trigger(); }, "OK"),
                 QString("Import|No new SSH sessions found in Remmina."));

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
};

QTEST_MAIN(TestMainWindowSSH)
#include "tst_mainwindowssh.moc"
