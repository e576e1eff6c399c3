// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"
#include "support/testenv.h"

namespace {

SSHGroup makeGroup(const QString &id, const QString &name, bool expanded, const QString &color = QString())
{
    SSHGroup group;
    group.id = id;
    group.name = name;
    group.expanded = expanded;
    group.color = color;
    return group;
}

SSHSession makeSession(const QString &id, const QString &groupId, const QString &host,
                       const QString &color = QString())
{
    SSHSession session;
    session.id = id;
    session.groupId = groupId;
    session.host = host;
    session.color = color;
    return session;
}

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
    // entries and, when `choose` is given, picks that entry.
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
                if (!choose.isEmpty() && action->text() == choose)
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
        store.addGroup(makeGroup("g-00000000000b", "Web", true, "#ff0000"));
        store.addGroup(makeGroup("g-00000000000a", "Db", true));
        store.addSession(makeSession("s-00000000000b", "g-00000000000a", "db2", "#00ff00"));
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
            store.addGroup(makeGroup("g-000000000001", "Stored open", true));
            store.addGroup(makeGroup("g-000000000002", "Stored closed", false));
            store.addGroup(makeGroup("g-000000000003", "Closed by user", true));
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
        QTest::newRow("session") << "web1" << QStringList{"Connect", "Edit", "Delete", "-"} + creation;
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
        store.removeSession("s-000000000002");
        store.removeGroup("g-000000000002");
        QTEST(contextMenu(panel, item), "entries");
    }

    void requestsCarryTheRecords()
    {
        SSHSessionStore store(file);
        store.addGroup(makeGroup("g-000000000001", "Web", false));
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

        contextMenu(panel, "web1", "Connect");
        contextMenu(panel, "web1", "Edit");
        contextMenu(panel, "web1", "Delete");
        contextMenu(panel, "Web", "Edit Group");
        contextMenu(panel, "Web", "Delete Group");
        contextMenu(panel, "Web", "New Session...");
        contextMenu(panel, QString(), "New Group...");
        contextMenu(panel, "web1"); // closed without a choice
        panel.findChild<QPushButton *>("newSessionButton")->click();
        panel.findChild<QPushButton *>("newGroupButton")->click();
        QCOMPARE(got, QStringList({"connect s-000000000001", "edit s-000000000001", "delete s-000000000001",
                                   "edit g-000000000001", "delete g-000000000001", "new session", "new group",
                                   "new session", "new group"}));
    }
};

QTEST_MAIN(TestSSHSidebarPanel)
#include "tst_sshsidebarpanel.moc"
