// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"
#include "support/sessionbuilders.h"
#include "support/testenv.h"

namespace {

// "text" for each item, children indented by two spaces, in tree order.
QStringList treeLines(QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        lines << item->text(0);
        for (int j = 0; j < item->childCount(); ++j)
            lines << "  " + item->child(j)->text(0);
    }
    return lines;
}

// What the user sees: shown items only, children only of open groups.
QStringList shownLines(QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->isHidden())
            continue;
        lines << item->text(0);
        for (int j = 0; item->isExpanded() && j < item->childCount(); ++j) {
            if (!item->child(j)->isHidden())
                lines << "  " + item->child(j)->text(0);
        }
    }
    return lines;
}

// Groups Production (db-01, web-01 as ops@web-01:2222), Staging (stored closed: db-stage),
// Empty; ungrouped: lab (root@lab-box) and one without a name.
const char filterStore[] = R"({"version": 1, "groups": [
    {"id": "g-000000000001", "name": "Production", "expanded": true},
    {"id": "g-000000000002", "name": "Staging", "expanded": false},
    {"id": "g-000000000003", "name": "Empty"}],
  "sessions": [
    {"id": "s-000000000001", "group_id": "g-000000000001", "name": "db-01", "host": "10.0.0.5"},
    {"id": "s-000000000002", "group_id": "g-000000000001", "host": "web-01", "username": "ops", "port": 2222},
    {"id": "s-000000000003", "group_id": "g-000000000002", "name": "db-stage", "host": "stage.example"},
    {"id": "s-000000000004", "name": "lab", "host": "lab-box", "username": "root"},
    {"id": "s-000000000005", "host": "Ünïcode.example"}]})";

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestSSHSidebarPanel : public QObject
{
    Q_OBJECT

private:
    TestHome *home = nullptr;
    QString file;

    QTreeWidget *treeOf(SSHSidebarPanel &panel) { return panel.findChild<QTreeWidget *>("sessionTree"); }

    // Opens the context menu at the item with this text (empty: on empty space), returns its
    // entries and, when `choose` is given, picks the entry of that object name.
    QStringList contextMenu(SSHSidebarPanel &panel, const QString &itemText,
                            const QString &choose = QString())
    {
        QTreeWidget *tree = treeOf(panel);
        QPoint pos(5, tree->viewport()->height() - 5);
        if (!itemText.isEmpty())
            pos = tree->visualItemRect(findItem(tree, itemText)).center();
        QStringList entries;
        whenModalShown([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (!choose.isEmpty() && action->objectName() == choose)
                    menu->setActiveAction(action);
            }
            if (choose.isEmpty())
                menu->close();
            else
                QTest::keyClick(menu, Qt::Key_Return);
        });
        emit tree->customContextMenuRequested(pos);
        return entries;
    }

private slots:
    void init()
    {
        home = new TestHome;
        file = home->configDir() + "/ssh_sessions.json";
    }
    void cleanup() { delete home; }

    void treeFollowsStoreOrder()
    {
        SSHSessionStore store(file);
        // Ungrouped sessions added before the groups still come after them.
        store.addSession(makeSession("s-00000000000a", "", "loose-one"));
        store.addGroup(makeGroup("g-00000000000b", "Web", "#ff0000", true));
        store.addGroup(makeGroup("g-00000000000a", "Db", QString(), true));
        SSHSession colored = makeSession("s-00000000000b", "g-00000000000a", "db2");
        colored.color = "#00ff00";
        store.addSession(colored);
        store.addSession(makeSession("s-00000000000c", "g-00000000000b", "web1"));
        store.addSession(makeSession("s-00000000000d", "g-0000000000ff", "orphan"));
        store.addSession(makeSession("s-00000000000e", "g-00000000000a", "db1"));
        store.addSession(makeSession("s-00000000000f", "", "loose-two"));

        SSHSidebarPanel panel(&store);
        QTreeWidget *tree = treeOf(panel);
        QVERIFY(tree->isHeaderHidden());
        QCOMPARE(tree->indentation(), 16);
        QCOMPARE(treeLines(tree),
                 QStringList({"Web", "  web1", "Db", "  db2", "  db1", "loose-one", "loose-two"}));

        QTreeWidgetItem *web = findItem(tree, "Web");
        QCOMPARE(web->data(0, Qt::UserRole).toString(), QString("group"));
        QCOMPARE(web->data(0, Qt::UserRole + 1).toString(), QString("g-00000000000b"));
        QVERIFY(web->font(0).bold());
        QCOMPARE(web->foreground(0).color(), QColor("#ff0000"));
        QTreeWidgetItem *db = findItem(tree, "Db");
        QVERIFY(db->font(0).bold());
        QVERIFY(!db->data(0, Qt::ForegroundRole).isValid());

        QTreeWidgetItem *db2 = findItem(tree, "db2");
        QCOMPARE(db2->data(0, Qt::UserRole).toString(), QString("session"));
        QCOMPARE(db2->data(0, Qt::UserRole + 1).toString(), QString("s-00000000000b"));
        QCOMPARE(db2->foreground(0).color(), QColor("#00ff00"));
        QVERIFY(!db2->font(0).bold());
        QVERIFY(!findItem(tree, "loose-one")->data(0, Qt::ForegroundRole).isValid());

        // The tooltip tells where a session goes and by which way, as plain text.
        SSHSession routed = store.session("s-00000000000e");
        routed.name = "db1";
        routed.host = "<b>db1.example</b>";
        routed.jumpHosts = QStringList{"bastion"};
        store.updateSession(routed);
        panel.refresh();
        const QString tip = findItem(tree, "db1")->toolTip(0);
        const QString shown =
            Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        QCOMPARE(shown, QString("db1\n<b>db1.example</b> via bastion"));

        // The tree shows the store only as of the last refresh.
        store.removeGroup("g-00000000000b");
        QCOMPARE(tree->topLevelItemCount(), 4);
        panel.refresh();
        QCOMPARE(treeLines(tree), QStringList({"Db", "  db2", "  db1", "loose-one", "web1", "loose-two"}));
    }

    void emptyStoreMenuOffersOnlyCreation()
    {
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.show();
        QCOMPARE(treeOf(panel)->topLevelItemCount(), 0);
        QCOMPARE(contextMenu(panel, QString()), QStringList({"New Session...", "New Group..."}));
    }

    void expandedStateSurvivesRefreshAndRestart()
    {
        {
            SSHSessionStore store(file);
            store.addGroup(makeGroup("g-000000000001", "Stored open", QString(), true));
            store.addGroup(makeGroup("g-000000000002", "Stored closed", QString(), false));
            store.addGroup(makeGroup("g-000000000003", "Closed by user", QString(), true));
            for (const char *group : {"g-000000000001", "g-000000000002", "g-000000000003"})
                store.addSession(makeSession(QString(), group, QString("host-") + group));

            SSHSidebarPanel panel(&store);
            QTreeWidget *tree = treeOf(panel);
            QVERIFY(findItem(tree, "Stored open")->isExpanded());
            QVERIFY(!findItem(tree, "Stored closed")->isExpanded());

            // The stored flag reopens a group; a group opened by hand stays open.
            findItem(tree, "Stored open")->setExpanded(false);
            findItem(tree, "Stored closed")->setExpanded(true);
            panel.refresh();
            QVERIFY(findItem(tree, "Stored open")->isExpanded());
            QVERIFY(findItem(tree, "Stored closed")->isExpanded());

            findItem(tree, "Closed by user")->setExpanded(false);
            panel.saveExpandedState();
            QVERIFY(!store.group("g-000000000003").expanded);
        }
        const QJsonArray groups = QJsonDocument::fromJson(readFile(file)).object().value("groups").toArray();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).toObject().value("expanded").toBool(), true);
        QCOMPARE(groups.at(1).toObject().value("expanded").toBool(), true);
        QCOMPARE(groups.at(2).toObject().value("expanded").toBool(), false);

        SSHSessionStore reopened(file);
        SSHSidebarPanel panel(&reopened);
        QTreeWidget *tree = treeOf(panel);
        QVERIFY(findItem(tree, "Stored open")->isExpanded());
        QVERIFY(findItem(tree, "Stored closed")->isExpanded());
        QVERIFY(!findItem(tree, "Closed by user")->isExpanded());
    }

    // Every change of the store shows without anyone asking for a refresh, and writing back
    // the open state of several groups leaves each as the user left it.
    void treeFollowsTheStore()
    {
        SSHSessionStore store(file);
        store.addGroup(makeGroup("g-000000000001", "One", QString(), true));
        store.addGroup(makeGroup("g-000000000002", "Two", QString(), true));
        SSHSidebarPanel panel(&store);
        QTreeWidget *tree = treeOf(panel);
        QCOMPARE(treeLines(tree), QStringList({"One", "Two"}));

        const QString id = store.addSession(makeSession(QString(), "g-000000000002", "added-later"));
        QCOMPARE(treeLines(tree), QStringList({"One", "Two", "  added-later"}));
        store.moveSession(id, QString());
        QCOMPARE(treeLines(tree), QStringList({"One", "Two", "added-later"}));
        store.removeSession(id);
        QCOMPARE(treeLines(tree), QStringList({"One", "Two"}));

        findItem(tree, "One")->setExpanded(false);
        findItem(tree, "Two")->setExpanded(false);
        panel.saveExpandedState();
        QVERIFY(!findItem(tree, "One")->isExpanded());
        QVERIFY(!findItem(tree, "Two")->isExpanded());
        QVERIFY(!store.group("g-000000000001").expanded);
        QVERIFY(!store.group("g-000000000002").expanded);
    }

    void quickConnect_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QString>("leftInField");
        QTest::newRow("return, trimmed")
            << "  deploy@build01:2222 " << false << QStringList{"deploy@build01:2222"} << "";
        QTest::newRow("button") << "build01" << true << QStringList{"build01"} << "";
        QTest::newRow("spaces only") << "   " << false << QStringList{} << "   ";
        QTest::newRow("empty by button") << "" << true << QStringList{} << "";
    }
    void quickConnect()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byButton);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        QSignalSpy spy(&panel, &SSHSidebarPanel::quickConnectRequested);
        auto *edit = panel.findChild<QLineEdit *>("quickConnectEdit");
        QCOMPARE(edit->placeholderText(), QString("user@host:port"));
        edit->setText(typed);
        if (byButton)
            panel.findChild<QPushButton *>("quickConnectButton")->click();
        else
            QTest::keyClick(edit, Qt::Key_Return);
        QStringList emitted;
        for (const auto &args : spy)
            emitted << args.at(0).toString();
        QTEST(emitted, "emitted");
        QTEST(edit->text(), "leftInField");
    }

    void doubleClickConnectsOnlyKnownSessions()
    {
        // A session read from the file without an id is listed but cannot be resolved.
        home->writeFile(".config/Kelvora/ssh_sessions.json", R"({"groups": [{"id": "g-000000000001",
            "name": "Lab"}], "sessions": [{"id": "s-000000000001", "group_id": "g-000000000001",
            "host": "lab1", "port": 2200, "username": "ops"}, {"host": "no-id"},
            {"id": "s-000000000002", "host": "going-away"}]})");
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        QTreeWidget *tree = treeOf(panel);
        QCOMPARE(treeLines(tree), QStringList({"Lab", "  ops@lab1:2200", "no-id", "going-away"}));
        QSignalSpy spy(&panel, &SSHSidebarPanel::connectRequested);

        emit tree->itemDoubleClicked(findItem(tree, "ops@lab1:2200"), 0);
        QCOMPARE(spy.size(), 1);
        const auto session = spy.at(0).at(0).value<SSHSession>();
        QCOMPARE(session.id, QString("s-000000000001"));
        QCOMPARE(session.port, 2200);
        QCOMPARE(session.username, QString("ops"));

        store.removeSession("s-000000000002"); // the tree is stale until the next refresh
        for (const char *text : {"Lab", "no-id", "going-away"})
            emit tree->itemDoubleClicked(findItem(tree, text), 0);
        emit tree->itemDoubleClicked(nullptr, 0);
        QCOMPARE(spy.size(), 1);
    }

    void keysOnTheCurrentRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // Connecting from the keyboard: the key connects a session row and opens or closes a
    // group row, once the tree has been given focus the way the menu entry gives it.
    void keysOnTheCurrentRow()
    {
        QFETCH(int, key);
        home->writeFile(".config/Kelvora/ssh_sessions.json", R"({"groups": [{"id": "g-000000000001",
            "name": "Lab", "expanded": false}], "sessions": [{"id": "s-000000000001",
            "group_id": "g-000000000001", "host": "lab1", "username": "ops", "port": 2200}]})");
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QTreeWidget *tree = treeOf(panel);
        QSignalSpy spy(&panel, &SSHSidebarPanel::connectRequested);

        panel.focusSessions();
        QVERIFY(tree->hasFocus());
        QCOMPARE(tree->currentItem()->text(0), QString("Lab"));
        QTest::keyClick(tree, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(tree->currentItem()->isExpanded());
        QCOMPARE(spy.size(), 0);

        tree->setCurrentItem(findItem(tree, "ops@lab1:2200"));
        QTest::keyClick(tree, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<SSHSession>().id, QString("s-000000000001"));
        // A name too long for the sidebar can still be read whole, with its address.
        QVERIFY(findItem(tree, "ops@lab1:2200")->toolTip(0).contains("ops@lab1:2200"));
    }

    void contextMenuPerItemKind_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("entries");
        const QStringList creation{"New Session...", "New Group..."};
        QTest::newRow("session") << "web1"
                                 << QStringList{"Connect",       "Edit",   "Duplicate",
                                                "Move to Group", "Delete", "-"} +
                                        creation;
        QTest::newRow("group") << "Web" << QStringList{"Edit Group", "Delete Group", "-"} + creation;
        QTest::newRow("empty space") << "" << creation;
        QTest::newRow("session without id") << "no-id" << creation;
        QTest::newRow("stale session") << "gone" << creation;
        QTest::newRow("stale group") << "Old" << creation;
    }
    void contextMenuPerItemKind()
    {
        QFETCH(QString, item);
        home->writeFile(".config/Kelvora/ssh_sessions.json", R"({"groups": [{"id": "g-000000000001",
            "name": "Web"}, {"id": "g-000000000002", "name": "Old"}], "sessions": [{"id": "s-000000000001",
            "group_id": "g-000000000001", "host": "web1"}, {"host": "no-id"},
            {"id": "s-000000000002", "host": "gone"}]})");
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.resize(250, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        {
            // Gone from the store while the tree still lists them, as between a change and
            // the rebuild it announces.
            const QSignalBlocker notYetAnnounced(&store);
            store.removeSession("s-000000000002");
            store.removeGroup("g-000000000002");
        }
        QTEST(contextMenu(panel, item), "entries");
    }

    void requestsCarryTheRecords()
    {
        SSHSessionStore store(file);
        store.addGroup(makeGroup("g-000000000001", "Web", QString(), false));
        store.addSession(makeSession("s-000000000001", "", "web1"));
        SSHSidebarPanel panel(&store);
        panel.resize(250, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QStringList got;
        connect(&panel, &SSHSidebarPanel::connectRequested, this,
                [&](const SSHSession &s) { got << "connect " + s.id; });
        connect(&panel, &SSHSidebarPanel::editSessionRequested, this,
                [&](const SSHSession &s) { got << "edit " + s.id; });
        connect(&panel, &SSHSidebarPanel::deleteSessionRequested, this,
                [&](const SSHSession &s) { got << "delete " + s.id; });
        connect(&panel, &SSHSidebarPanel::editGroupRequested, this,
                [&](const SSHGroup &g) { got << "edit " + g.id; });
        connect(&panel, &SSHSidebarPanel::deleteGroupRequested, this,
                [&](const SSHGroup &g) { got << "delete " + g.id; });
        connect(&panel, &SSHSidebarPanel::newSessionRequested, this, [&] { got << "new session"; });
        connect(&panel, &SSHSidebarPanel::newGroupRequested, this, [&] { got << "new group"; });

        contextMenu(panel, "web1", "connectSessionAction");
        contextMenu(panel, "web1", "editSessionAction");
        contextMenu(panel, "web1", "deleteSessionAction");
        contextMenu(panel, "Web", "editGroupAction");
        contextMenu(panel, "Web", "deleteGroupAction");
        contextMenu(panel, "Web", "newSessionAction");
        contextMenu(panel, QString(), "newGroupAction");
        contextMenu(panel, "web1"); // closed without a choice
        panel.findChild<QPushButton *>("newSessionButton")->click();
        panel.findChild<QPushButton *>("newGroupButton")->click();
        QCOMPARE(got, QStringList({"connect s-000000000001", "edit s-000000000001", "delete s-000000000001",
                                   "edit g-000000000001", "delete g-000000000001", "new session", "new group",
                                   "new session", "new group"}));
    }

    void filterShowsMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Production", "  db-01", "  ops@web-01:2222", "Staging",
                              "Empty",      "lab",     "Ünïcode.example"};
        QTest::newRow("nothing typed") << "" << all;
        QTest::newRow("spaces only") << "   " << all;
        QTest::newRow("words over name and group") << "prod db" << QStringList{"Production", "  db-01"};
        QTest::newRow("word order does not matter") << "DB PROD" << QStringList{"Production", "  db-01"};
        // A closed group with a match is shown open.
        QTest::newRow("name in two groups")
            << "db" << QStringList{"Production", "  db-01", "Staging", "  db-stage"};
        QTest::newRow("host") << "10.0.0" << QStringList{"Production", "  db-01"};
        QTest::newRow("user") << "root" << QStringList{"lab"};
        QTest::newRow("shown text") << "ops@web-01:22" << QStringList{"Production", "  ops@web-01:2222"};
        QTest::newRow("group name keeps all its sessions") << "stag" << QStringList{"Staging", "  db-stage"};
        QTest::newRow("empty group by its name") << "empt" << QStringList{"Empty"};
        QTest::newRow("every word must match") << "db lab" << QStringList{};
        QTest::newRow("no word across two fields") << "db-0110.0" << QStringList{};
        QTest::newRow("case folding beyond ASCII") << "ÜNÏ" << QStringList{"Ünïcode.example"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void filterShowsMatches()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        auto *edit = panel.findChild<QLineEdit *>("sessionFilterEdit");
        QCOMPARE(edit->placeholderText(), QString("Filter sessions"));
        // Typed one key at a time, as the filter must follow every change.
        QFETCH(QString, typed);
        edit->setText("db");
        for (int i = 0; i <= typed.size(); ++i)
            edit->setText(typed.left(i));
        QTEST(shownLines(treeOf(panel)), "shown");
    }

    void filterLeavesStoredExpansionAlone()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        QTreeWidget *tree = treeOf(panel);
        auto *edit = panel.findChild<QLineEdit *>("sessionFilterEdit");
        findItem(tree, "Production")->setExpanded(false); // closed by hand before filtering

        edit->setText("db");
        QVERIFY(findItem(tree, "Staging")->isExpanded());
        QVERIFY(findItem(tree, "Production")->isExpanded());
        panel.saveExpandedState(); // closing the window while filtering
        QVERIFY(!store.group("g-000000000001").expanded);
        QVERIFY(!store.group("g-000000000002").expanded);
        const QByteArray before = readFile(file);
        // A rebuild while filtering keeps the filter and what was open before it.
        panel.refresh();
        QCOMPARE(shownLines(tree), QStringList({"Production", "  db-01", "Staging", "  db-stage"}));

        edit->clear();
        QVERIFY(!findItem(tree, "Staging")->isExpanded());
        QVERIFY(!findItem(tree, "Production")->isExpanded());
        QCOMPARE(shownLines(tree), QStringList({"Production", "Staging", "Empty", "lab", "Ünïcode.example"}));
        panel.saveExpandedState();
        QCOMPARE(readFile(file), before);
    }

    void filterKeys()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QTreeWidget *tree = treeOf(panel);
        auto *edit = panel.findChild<QLineEdit *>("sessionFilterEdit");
        QStringList got;
        connect(&panel, &SSHSidebarPanel::connectRequested, this, [&](const SSHSession &s) { got << s.id; });
        connect(&panel, &SSHSidebarPanel::filterDismissed, this, [&] { got << "dismissed"; });
        const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

        panel.focusFilter();
        QCOMPARE(QApplication::focusWidget(), edit);
        key(Qt::Key_Return); // nothing typed: nothing to connect
        QTest::keyClicks(edit, "db");
        key(Qt::Key_Return); // the first match
        key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(tree->currentItem()->text(0), QString("db-01"));
        edit->setFocus();
        key(Qt::Key_Up);
        QCOMPARE(tree->currentItem()->text(0), QString("db-stage"));
        edit->setFocus();
        key(Qt::Key_Return); // the selected match
        QCOMPARE(got, QStringList({"s-000000000001", "s-000000000003"}));

        key(Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(got.last(), QString("dismissed"));
        QCOMPARE(shownLines(tree).size(), 7);

        // Escape in the results clears the filter too; without a filter it does nothing.
        QTest::keyClicks(edit, "lab");
        key(Qt::Key_Down);
        key(Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(got.count("dismissed"), 2);
        tree->setFocus();
        key(Qt::Key_Escape);
        QCOMPARE(got.count("dismissed"), 2);
        // Without a filter, Down goes to the first row in sight, and opens no group.
        edit->setFocus();
        findItem(tree, "Production")->setExpanded(false);
        key(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QString("lab"));
        QVERIFY(!findItem(tree, "Production")->isExpanded());
        // With nothing shown it stays in the field.
        edit->setFocus();
        QTest::keyClicks(edit, "zzz");
        key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void dropMovesSession_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("requested");
        QTest::newRow("onto another group") << "db-01"
                                            << "Staging" << QStringList{"s-000000000001 g-000000000002"};
        QTest::newRow("onto a session of another group")
            << "db-01"
            << "db-stage" << QStringList{"s-000000000001 g-000000000002"};
        QTest::newRow("onto empty space") << "db-01"
                                          << "" << QStringList{"s-000000000001 "};
        QTest::newRow("onto an ungrouped session") << "db-01"
                                                   << "lab" << QStringList{"s-000000000001 "};
        QTest::newRow("ungrouped into a group") << "lab"
                                                << "Empty" << QStringList{"s-000000000004 g-000000000003"};
        QTest::newRow("onto its own group") << "db-01"
                                            << "Production" << QStringList{};
        QTest::newRow("onto a session of its own group") << "db-01"
                                                         << "ops@web-01:2222" << QStringList{};
        QTest::newRow("ungrouped onto empty space") << "lab"
                                                    << "" << QStringList{};
    }
    void dropMovesSession()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.resize(250, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeWidget *tree = treeOf(panel);
        findItem(tree, "Staging")->setExpanded(true);
        QStringList requested;
        connect(&panel, &SSHSidebarPanel::moveSessionRequested, this,
                [&](const SSHSession &s, const QString &group) { requested << s.id + " " + group; });

        // What the tree itself puts on the drag; a group carries nothing, so it never moves.
        tree->setCurrentItem(findItem(tree, "Production"));
        QVERIFY(!tree->model()->mimeData({tree->currentIndex()}));
        tree->setCurrentItem(findItem(tree, dragged));
        QScopedPointer<QMimeData> data(tree->model()->mimeData({tree->currentIndex()}));
        QVERIFY(data);

        const QPoint pos = target.isEmpty() ? QPoint(5, tree->viewport()->height() - 5)
                                            : tree->visualItemRect(findItem(tree, target)).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pos, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(pos, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(pos, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        QTEST(requested, "requested");
        // Reported as a copy, so the view never takes the item out by itself.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(treeLines(tree).size(), 8);

        // Text from elsewhere is not a session.
        QMimeData text;
        text.setText("db-01");
        QDragEnterEvent foreign(pos, actions, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &foreign);
        QVERIFY(!foreign.isAccepted());
    }

    void sessionMenuDuplicatesAndMoves()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.resize(250, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeWidget *tree = treeOf(panel);
        QStringList requested, entries;
        connect(&panel, &SSHSidebarPanel::moveSessionRequested, this,
                [&](const SSHSession &s, const QString &group) { requested << s.id + " " + group; });
        connect(&panel, &SSHSidebarPanel::duplicateSessionRequested, this,
                [&](const SSHSession &s) { requested << "duplicate " + s.id; });

        contextMenu(panel, "lab", "duplicateSessionAction");
        whenModalShown([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QVERIFY(menu);
            auto *groups = menu->findChild<QMenu *>("moveToGroupMenu");
            QVERIFY(groups);
            for (QAction *action : groups->actions()) {
                entries << QString("%1%2%3").arg(action->text(), action->isChecked() ? " (current)" : "",
                                                 action->isEnabled() ? "" : " (off)");
            }
            menu->setActiveAction(groups->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            QVERIFY(groups->isVisible());
            groups->setActiveAction(groups->actions().at(2));
            QTest::keyClick(groups, Qt::Key_Return);
        });
        emit tree->customContextMenuRequested(tree->visualItemRect(findItem(tree, "db-01")).center());
        QCOMPARE(entries, QStringList({"(No Group)", "Production (current) (off)", "Staging", "Empty"}));
        QCOMPARE(requested, QStringList({"duplicate s-000000000004", "s-000000000001 g-000000000002"}));
    }
};

QTEST_MAIN(TestSSHSidebarPanel)
#include "tst_sshsidebarpanel.moc"
