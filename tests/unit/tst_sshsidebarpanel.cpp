// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include "ssh/sshsessionstore.h"
#include "sshui/sshsessiontree.h"
#include "sshui/sshsidebarpanel.h"
#include "support/sessionbuilders.h"
#include "support/modaltest.h"
#include "support/testenv.h"

namespace {

// "text" for each item, children indented by two spaces, in tree order.
QStringList treeLines(QTreeWidget *tree)
{
    QStringList lines;
    // Only two levels are walked, since the panel nests sessions directly under groups and no
    // deeper. Hidden rows and the children of closed groups are listed as well, so a test can
    // compare the whole tree whatever is filtered or folded.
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
        // The expanded state sits in the loop condition, so a closed group gives its own row and
        // no children. The isHidden flags belong to the items, not to widgets on screen, which
        // lets this work on a panel that was never shown.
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

// Matches the text of column 0 at both levels and takes the first hit, so a text used by two rows
// is ambiguous. It gives null when no row carries the text, and most callers use the result at
// once. A session without a name has to be looked up by its address as shown, such as
// "ops@web-01:2222".
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A key for whatever has the keyboard.
void pressKey(Qt::Key key)
{
    // The focus widget is null until a window of the application is active. A test must therefore
    // wait with qWaitForWindowActive before the first key. The key goes to wherever the focus is
    // at that moment, so a key that moves the focus changes who gets the next one.
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Every request the panel makes, as "connect <id>", "edit <id>", "new group" and so on.
void recordRequests(SSHSidebarPanel &panel, QStringList *got)
{
    // The lambdas keep the bare pointer, so the list must be alive whenever the panel makes a
    // request. Session and group requests share the words "edit" and "delete" and are told apart
    // by the prefix of the id, "s-" or "g-".
    QObject::connect(&panel, &SSHSidebarPanel::connectRequested, &panel,
                     [got](const SSHSession &s) { *got << "connect " + s.id; });
    QObject::connect(&panel, &SSHSidebarPanel::editSessionRequested, &panel,
                     [got](const SSHSession &s) { *got << "edit " + s.id; });
    QObject::connect(&panel, &SSHSidebarPanel::deleteSessionRequested, &panel,
                     [got](const SSHSession &s) { *got << "delete " + s.id; });
    QObject::connect(&panel, &SSHSidebarPanel::editGroupRequested, &panel,
                     [got](const SSHGroup &g) { *got << "edit " + g.id; });
    QObject::connect(&panel, &SSHSidebarPanel::deleteGroupRequested, &panel,
                     [got](const SSHGroup &g) { *got << "delete " + g.id; });
    QObject::connect(&panel, &SSHSidebarPanel::newSessionRequested, &panel, [got] { *got << "new session"; });
    QObject::connect(&panel, &SSHSidebarPanel::newGroupRequested, &panel, [got] { *got << "new group"; });
}

// A panel over the filter store, written to `file`, shown and asked to be active, for driving
// by keyboard.
struct ShownPanel
{
    // The comma expression writes the file first and then yields its path, so the store is built
    // over a file that already holds the sessions. Writing it in the constructor body would come
    // too late, after both store and panel exist.
    explicit ShownPanel(const QString &file) : store((writeStore(file), file)), panel(&store)
    {
        panel.show();
        // Activation is only asked for here and comes later through the event loop. Tests that
        // press keys wait for it themselves.
        panel.activateWindow();
    }
    static void writeStore(const QString &file)
    {
        // Opening a file for writing does not create missing directories, so the path is made
        // first. The QFile closes when this function returns, which puts the bytes on disk before
        // the store is built.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(filterStore) < 0)
            qFatal("cannot write %s", qPrintable(file));
    }
    // The order of these four members matters. The panel takes a pointer to the store, and the two
    // lookups below search the finished panel. Destruction runs the other way round, so the panel
    // goes while its store still exists.
    SSHSessionStore store;
    SSHSidebarPanel panel;
    QTreeWidget *tree = panel.findChild<QTreeWidget *>("sessionTree");
    QLineEdit *edit = panel.findChild<QLineEdit *>("sessionFilterEdit");
};

} // namespace

// Drives the sidebar panel through its child widgets, found by object name, and checks the signals
// it emits and the rows it lists. Each test function and each data row runs between init and
// cleanup with a home directory of its own, so no stored sessions carry over. The store under test
// reads and writes one JSON file in that home. Apart from saving the open state of groups, the
// panel asks for changes by signal, and the tests compare those requests with what they expect.
class TestSSHSidebarPanel : public QObject
{
    Q_OBJECT

private:
    TestHome *home = nullptr;
    // The same file that tests fill as ".config/Kelvora/ssh_sessions.json" under the home. It has
    // to be written before a store is built over it.
    QString file;

    QTreeWidget *treeOf(SSHSidebarPanel &panel) { return panel.findChild<QTreeWidget *>("sessionTree"); }

    // Opens the context menu at the item with this text (empty: on empty space), returns its
    // entries and, when `choose` is given, picks the entry of that object name.
    QStringList contextMenu(SSHSidebarPanel &panel, const QString &itemText,
                            const QString &choose = QString())
    {
        QTreeWidget *tree = treeOf(panel);
        // Five pixels in from the left and five up from the bottom of the viewport. That is empty
        // space only while the rows do not fill the view, which is why tests that use real
        // positions give the panel a size first.
        QPoint pos(5, tree->viewport()->height() - 5);
        if (!itemText.isEmpty())
            pos = tree->visualItemRect(findItem(tree, itemText)).center();
        QStringList entries;
        // Has to be set up before the signal below is emitted. The emit comes back only after the
        // menu has closed, and by then this handler has filled the entries that are returned.
        whenModalShown([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            // Inside the lambda a failed QVERIFY marks the test as failed but leaves only the
            // lambda, not the function around it.
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                // The entry is made active here and triggered by Return further down, so the
                // choice runs through the menu's own key handling. Object names are used for
                // choosing because they do not depend on the visible text.
                if (!choose.isEmpty() && action->objectName() == choose)
                    menu->setActiveAction(action);
            }
            // One of the two branches must end the menu. If it stayed open, the emit that opened
            // it would not return.
            if (choose.isEmpty())
                menu->close();
            else
                QTest::keyClick(menu, Qt::Key_Return);
        });
        // The signal is emitted by hand, without a mouse event. The position is in viewport
        // coordinates, the same system that visualItemRect uses.
        emit tree->customContextMenuRequested(pos);
        return entries;
    }

private slots:
    // QtTest calls this before every test function and again before every row of a data-driven
    // one, so each row starts without a session file.
    void init()
    {
        home = new TestHome;
        file = home->configDir() + "/ssh_sessions.json";
    }
    void cleanup() { delete home; }

    // Groups come in the order they were added, not by id or name: Web has the higher id and the
    // later name, yet is listed first. Within a group the same holds, as db2 is added before db1
    // and stays there.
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
        // The group id names no group in the store. Such a session appears nowhere in the expected
        // tree, neither under a group nor among the ungrouped ones.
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
        // Each row carries its kind in UserRole and its record's id in the role after it. These
        // two are what ties a row to the store, since the visible text need not be unique.
        QCOMPARE(web->data(0, Qt::UserRole).toString(), QString("group"));
        QCOMPARE(web->data(0, Qt::UserRole + 1).toString(), QString("g-00000000000b"));
        QVERIFY(web->font(0).bold());
        // The colour is a mark beside the name; the name keeps the theme's text colour.
        QCOMPARE(web->data(0, SSHSessionTree::ColorRole).toString(), QString("#ff0000"));
        QVERIFY(!web->icon(0).isNull());
        QVERIFY(!web->data(0, Qt::ForegroundRole).isValid());
        QTreeWidgetItem *db = findItem(tree, "Db");
        QVERIFY(db->font(0).bold());
        // No colour: no mark, but a clear place of the same size, so names line up.
        QVERIFY(!db->data(0, SSHSessionTree::ColorRole).isValid());
        QCOMPARE(db->icon(0).availableSizes(), web->icon(0).availableSizes());
        // The conversion gives every pixel an alpha byte that can be read directly. The mark must
        // be fully transparent, so alpha has to be 0 at each position, while the size check just
        // above makes sure there is an icon of the usual size at all.
        const QImage clear = db->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < clear.height(); ++y) {
            for (int x = 0; x < clear.width(); ++x)
                QCOMPARE(qAlpha(clear.pixel(x, y)), 0);
        }

        QTreeWidgetItem *db2 = findItem(tree, "db2");
        QCOMPARE(db2->data(0, Qt::UserRole).toString(), QString("session"));
        QCOMPARE(db2->data(0, Qt::UserRole + 1).toString(), QString("s-00000000000b"));
        QCOMPARE(db2->data(0, SSHSessionTree::ColorRole).toString(), QString("#00ff00"));
        QVERIFY(!db2->icon(0).isNull());
        QVERIFY(!db2->font(0).bold());
        QVERIFY(!findItem(tree, "loose-one")->data(0, SSHSessionTree::ColorRole).isValid());

        // The tooltip tells where a session goes and by which way, as plain text.
        SSHSession routed = store.session("s-00000000000e");
        // The name is set so that the row still reads "db1" once the host changes. The host then
        // gets markup on purpose, to see whether the tooltip would render it.
        routed.name = "db1";
        routed.host = "<b>db1.example</b>";
        routed.jumpHosts = QStringList{"bastion"};
        store.updateSession(routed);
        panel.refresh();
        const QString tip = findItem(tree, "db1")->toolTip(0);
        // Qt decides by the same test whether a tooltip is drawn as rich text. If it is, the text
        // is converted to what would be seen on screen. Either way the tags must come out as
        // literal characters, which fails if the host goes into rich text unescaped.
        const QString shown =
            Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        QCOMPARE(shown, QString("db1\n<b>db1.example</b> via bastion"));

        // The tree shows the store only as of the last refresh.
        store.removeGroup("g-00000000000b");
        QCOMPARE(tree->topLevelItemCount(), 4);
        panel.refresh();
        // The sessions of a removed group stay and become ungrouped. They fall into place by store
        // order: web1 was added after loose-one and before loose-two, so it lands between them.
        QCOMPARE(treeLines(tree), QStringList({"Db", "  db2", "  db1", "loose-one", "web1", "loose-two"}));
    }

    // Sorting by name reads a run of digits as a number and ignores case. So web2 comes before
    // web10, and Db before web. Names that are equal in that sense are not left in stored order
    // either: web02 is stored last of the three and listed first. Ungrouped sessions are sorted
    // among themselves and still follow all groups.
    void byNameSortsNaturally()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", R"({"groups": [
            {"id": "g-000000000001", "name": "web"}, {"id": "g-000000000002", "name": "Db"}],
          "sessions": [
            {"id": "s-1", "group_id": "g-000000000001", "host": "web10"},
            {"id": "s-2", "group_id": "g-000000000001", "host": "Web2"},
            {"id": "s-3", "group_id": "g-000000000001", "host": "web2"},
            {"id": "s-4", "group_id": "g-000000000001", "host": "web02"},
            {"id": "s-5", "host": "zeta"}, {"id": "s-6", "host": "alpha"}]})");
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        const QStringList stored{"web", "  web10", "  Web2", "  web2", "  web02", "Db", "zeta", "alpha"};
        QCOMPARE(treeLines(treeOf(panel)), stored);
        panel.setOrder(SSHSidebarPanel::Order::ByName);
        QCOMPARE(treeLines(treeOf(panel)),
                 QStringList({"Db", "web", "  web02", "  Web2", "  web2", "  web10", "alpha", "zeta"}));
        // Going back must give the stored order exactly, which shows that sorting changes the view
        // and not the store.
        panel.setOrder(SSHSidebarPanel::Order::Manual);
        QCOMPARE(treeLines(treeOf(panel)), stored);
    }

    void emptySidebarOffersFirstSteps()
    {
        // Three Host lines with four patterns. The "*" stands for no particular host and must not
        // be counted, which leaves one, two and three.
        home->writeFile(".ssh/config",
                        "Host one two\n  HostName one.example\nHost *\n  User me\nHost three\n");
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        auto *import = panel.findChild<QPushButton *>("importFirstSessionsButton");
        QSignalSpy added(&panel, &SSHSidebarPanel::newSessionRequested);
        QSignalSpy imported(&panel, &SSHSidebarPanel::importSSHConfigRequested);
        // Counted only once it can be seen.
        QCOMPARE(import->text(), QString("Import from ~/.ssh/config"));
        // Until now the button text has no count. Showing the panel is what makes it read the
        // config file.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(!treeOf(panel)->isVisible());
        // Each alias of a Host line counts: one, two and three.
        QCOMPARE(import->text(), QString("Import from ~/.ssh/config (3 hosts)"));
        panel.findChild<QPushButton *>("addFirstSessionButton")->click();
        import->click();
        QCOMPARE(added.size(), 1);
        QCOMPARE(imported.size(), 1);

        store.addSession(makeSession(QString(), QString(), "first"));
        // No refresh is called here. The first session added must swap the hint for the tree,
        // because the panel follows the store by itself.
        QVERIFY(treeOf(panel)->isVisible());
        QVERIFY(!panel.findChild<QWidget *>("emptyHint")->isVisible());
        // The config file has to be gone before the last session is removed, since that removal
        // brings the empty state back. With nothing to import, the button must then stay out of
        // sight.
        QFile::remove(home->path() + "/.ssh/config");
        store.removeSession(store.sessions().first().id);
        QVERIFY(!import->isVisible());
    }

    void openAllGivesTheGroupsSessionsAsListed()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.setOrder(SSHSidebarPanel::Order::ByName);
        panel.resize(250, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QStringList opened;
        connect(&panel, &SSHSidebarPanel::openSessionsRequested, this,
                [&](const SSHGroup &g, const QVector<SSHSession> &sessions) {
                    // The group id is written once per signal, ahead of its sessions. If the panel
                    // emitted one signal for each session, the id would appear again between them
                    // and the comparison would fail.
                    opened << g.id;
                    for (const SSHSession &s : sessions)
                        opened << s.id;
                });
        contextMenu(panel, "Production", "openAllAction");
        QCOMPARE(opened, QStringList({"g-000000000001", "s-000000000001", "s-000000000002"}));
    }

    void quickConnectCompletesRecentAddresses()
    {
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        auto *edit = panel.findChild<QLineEdit *>("quickConnectEdit");
        // The prefix "web" tells two rules apart. In "ops@web-01" it stands in the middle, so the
        // completer has to match anywhere in the address. In "WEB-03" only the case differs. The
        // db address has no "web" and must be left out.
        panel.setRecentDestinations({"ops@web-01", "root@db-02:2222", "WEB-03"});
        QCompleter *completer = edit->completer();
        QVERIFY(completer);
        completer->setCompletionPrefix("web");
        QStringList offered;
        // setCurrentRow returns false for a row past the last completion, which ends the loop
        // without asking for the count.
        for (int i = 0; completer->setCurrentRow(i); ++i)
            offered << completer->currentCompletion();
        QCOMPARE(offered, QStringList({"ops@web-01", "WEB-03"}));
    }

    void emptyStoreMenuOffersOnlyCreation()
    {
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        panel.show();
        QCOMPARE(treeOf(panel)->topLevelItemCount(), 0);
        // The tree is hidden while the store is empty, but the signal is emitted on it directly,
        // so the menu can still be checked. With no row under the position there is no separator
        // either, just the two entries for creating something.
        QCOMPARE(contextMenu(panel, QString()), QStringList({"New Session...", "New Group..."}));
    }

    // Three groups cover the cases: one stored open, one stored closed and opened by hand, one
    // stored open and closed by hand. The inner block ends the life of the first store and panel,
    // so the second pair can know the state only from the file.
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
            // After a refresh a group is open if its stored flag says so or if it was open in the
            // tree. For "Stored open" that is true or false, for "Stored closed" false or true,
            // and both end up open.
            panel.refresh();
            QVERIFY(findItem(tree, "Stored open")->isExpanded());
            QVERIFY(findItem(tree, "Stored closed")->isExpanded());

            findItem(tree, "Closed by user")->setExpanded(false);
            // Must follow the closing without a refresh in between, as the flag still stored as
            // open would reopen the group. The save covers every group, not only the last one
            // touched: the file below also has "Stored closed" as open.
            panel.saveExpandedState();
            QVERIFY(!store.group("g-000000000003").expanded);
        }
        // The file is parsed here without the store, to prove that the flags were written to disk
        // and not merely kept in memory. The groups stand in the order they were added.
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

        // The session comes without an id, so the store assigns one and returns it. That value is
        // needed for the move and the removal that follow.
        const QString id = store.addSession(makeSession(QString(), "g-000000000002", "added-later"));
        QCOMPARE(treeLines(tree), QStringList({"One", "Two", "  added-later"}));
        // An empty group id means ungrouped, so the row moves from under Two to the top level,
        // after all groups.
        store.moveSession(id, QString());
        QCOMPARE(treeLines(tree), QStringList({"One", "Two", "added-later"}));
        store.removeSession(id);
        QCOMPARE(treeLines(tree), QStringList({"One", "Two"}));

        findItem(tree, "One")->setExpanded(false);
        findItem(tree, "Two")->setExpanded(false);
        // Two groups are needed to catch an order problem. A change in the store rebuilds the
        // tree, and a rebuild reopens groups whose stored flag is still open. If writing One
        // caused that before the state of Two had been taken, Two would come back open and be
        // saved that way.
        panel.saveExpandedState();
        QVERIFY(!findItem(tree, "One")->isExpanded());
        QVERIFY(!findItem(tree, "Two")->isExpanded());
        QVERIFY(!store.group("g-000000000001").expanded);
        QVERIFY(!store.group("g-000000000002").expanded);
    }

    // Each row gives the typed text, the way it is submitted, the addresses that must be emitted
    // and what is left in the field. An accepted address clears the field. Input that is blank
    // after trimming emits nothing and is left as typed, so three spaces remain three spaces.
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
        // Every emission is collected, not just the first, so a request sent twice for one key
        // press or click fails the comparison too.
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
        // A session without a name is listed by its address. User and port appear when they are
        // given, as in "ops@lab1:2200", and a bare host stands alone.
        QCOMPARE(treeLines(tree), QStringList({"Lab", "  ops@lab1:2200", "no-id", "going-away"}));
        QSignalSpy spy(&panel, &SSHSidebarPanel::connectRequested);

        emit tree->itemDoubleClicked(findItem(tree, "ops@lab1:2200"), 0);
        QCOMPARE(spy.size(), 1);
        // The signal carries the whole record, not only the id, so the receiver can connect
        // without going back to the store.
        const auto session = spy.at(0).at(0).value<SSHSession>();
        QCOMPARE(session.id, QString("s-000000000001"));
        QCOMPARE(session.port, 2200);
        QCOMPARE(session.username, QString("ops"));

        store.removeSession("s-000000000002"); // the tree is stale until the next refresh
        for (const char *text : {"Lab", "no-id", "going-away"})
            emit tree->itemDoubleClicked(findItem(tree, text), 0);
        // The panel has to cope with a null item. The count stays at 1 from the first double
        // click, so a group row, a session without an id and this null have all added nothing.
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

        // Besides moving the focus this must make a row current, as the keys act on the current
        // row. With nothing selected before, that is the first row, the group Lab.
        panel.focusSessions();
        QVERIFY(tree->hasFocus());
        QCOMPARE(tree->currentItem()->text(0), QString("Lab"));
        // A real Enter key on the keypad arrives with the keypad modifier, and the test sends it
        // that way. A handler that accepts only keys without modifiers would miss it.
        QTest::keyClick(tree, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(tree->currentItem()->isExpanded());
        QCOMPARE(spy.size(), 0);

        // The session row lies inside the group that the previous key has just opened, so the two
        // halves of this test depend on their order.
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
        QTest::newRow("group") << "Web"
                               << QStringList{"Open All",   "Open All in One Tab", "Run Command...",
                                              "Edit Group", "Delete Group",        "-"} +
                                      creation;
        // In the last four rows the position leads to no usable record: nothing is there, the
        // session has no id, or the id is no longer in the store. The menu then falls back to the
        // creation entries and leaves out the separator.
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
        // The menu finds a row by its place on screen, so the panel needs a real size and must be
        // exposed. The height also leaves free space under the rows for the "empty space" case.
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
        recordRequests(panel, &got);

        // The choices can follow one another because each is only a request. Even after "delete"
        // nothing is removed from the store, so web1 and Web are still there for the next menu.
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
        // Nine entries for seven menu choices and two button clicks. The menu that was closed
        // without a choice adds none. A new session asked for from the menu of a group gives the
        // same plain request as the button.
        QCOMPARE(got, QStringList({"connect s-000000000001", "edit s-000000000001", "delete s-000000000001",
                                   "edit g-000000000001", "delete g-000000000001", "new session", "new group",
                                   "new session", "new group"}));
    }

    void filterShowsMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The full list has seven rows, not eight, because Staging is stored closed and its
        // db-stage stays out of sight.
        const QStringList all{"Production", "  db-01", "  ops@web-01:2222", "Staging",
                              "Empty",      "lab",     "Ünïcode.example"};
        QTest::newRow("nothing typed") << "" << all;
        QTest::newRow("spaces only") << "   " << all;
        // The text is split into words, and each must be found somewhere in the session's own
        // fields or in the name of its group. Here "prod" is found in Production and "db" in
        // db-01. The group's other session has no "db" and goes.
        QTest::newRow("words over name and group") << "prod db" << QStringList{"Production", "  db-01"};
        QTest::newRow("word order does not matter") << "DB PROD" << QStringList{"Production", "  db-01"};
        // A closed group with a match is shown open.
        QTest::newRow("name in two groups")
            << "db" << QStringList{"Production", "  db-01", "Staging", "  db-stage"};
        QTest::newRow("host") << "10.0.0" << QStringList{"Production", "  db-01"};
        QTest::newRow("user") << "root" << QStringList{"lab"};
        // This text lies in no single stored field. It matches only because the address as listed,
        // "ops@web-01:2222", is searched too.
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
        // The loop includes both ends. It starts with the empty text, which takes back the "db"
        // set before, and ends with the complete one. For an empty entry it runs once and clears
        // the field. Rows hidden by an earlier step have to come back when a later one fits them.
        for (int i = 0; i <= typed.size(); ++i)
            edit->setText(typed.left(i));
        QTEST(shownLines(treeOf(panel)), "shown");
        // Nothing found is said in words, not left as an empty list.
        QFETCH(QStringList, shown);
        const auto *none = panel.findChild<QLabel *>("noMatchLabel");
        // isHidden is used because the panel is not shown in this test. isVisible would be false
        // for every child of a window that is not on screen, whatever the panel decided.
        QCOMPARE(!none->isHidden(), shown.isEmpty());
        if (shown.isEmpty())
            QCOMPARE(none->text(), QString("No sessions match \u201C%1\u201D").arg(typed));
        edit->clear();
        QVERIFY(none->isHidden());
    }

    void filterLeavesStoredExpansionAlone()
    {
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        QTreeWidget *tree = treeOf(panel);
        auto *edit = panel.findChild<QLineEdit *>("sessionFilterEdit");
        // This state exists only in the tree. The store still has Production as open, so the later
        // checks can tell the state before filtering from the stored one.
        findItem(tree, "Production")->setExpanded(false); // closed by hand before filtering

        edit->setText("db");
        QVERIFY(findItem(tree, "Staging")->isExpanded());
        QVERIFY(findItem(tree, "Production")->isExpanded());
        // The filter has opened both groups, but that is only for display. What is saved must be
        // the state from before filtering: Production closed by hand, Staging closed from the
        // start.
        panel.saveExpandedState(); // closing the window while filtering
        QVERIFY(!store.group("g-000000000001").expanded);
        QVERIFY(!store.group("g-000000000002").expanded);
        // Taken after the save, so the final comparison shows that filtering, rebuilding and
        // clearing leave the next save with the same bytes.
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
        ShownPanel shown(file);
        SSHSidebarPanel &panel = shown.panel;
        QTreeWidget *tree = shown.tree;
        QLineEdit *edit = shown.edit;
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QStringList got;
        // Ids and "dismissed" go into one list, so the checks also cover the order in which
        // connecting and dismissing happen.
        connect(&panel, &SSHSidebarPanel::connectRequested, this, [&](const SSHSession &s) { got << s.id; });
        connect(&panel, &SSHSidebarPanel::filterDismissed, this, [&] { got << "dismissed"; });

        panel.focusFilter();
        QCOMPARE(QApplication::focusWidget(), edit);
        pressKey(Qt::Key_Return); // nothing typed: nothing to connect
        QTest::keyClicks(edit, "db");
        pressKey(Qt::Key_Return); // the first match; the search is done then
        QCOMPARE(edit->text(), QString());
        // Seven rows is the complete list with Staging closed, so connecting has cleared the
        // filter and also closed the group it had opened.
        QCOMPARE(shownLines(tree).size(), 7);
        QTest::keyClicks(edit, "db");
        // Down from the field goes to the first matching session and skips the group row
        // Production above it. Up from the field goes to the last match, db-stage.
        pressKey(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(tree->currentItem()->text(0), QString("db-01"));
        edit->setFocus();
        pressKey(Qt::Key_Up);
        QCOMPARE(tree->currentItem()->text(0), QString("db-stage"));
        edit->setFocus();
        pressKey(Qt::Key_Return); // the selected match
        // The first id comes from Return with no row chosen, which takes the first match, the
        // second from Return with db-stage current. The Return in the empty field would have put a
        // third entry at the front.
        QCOMPARE(got, QStringList({"s-000000000001", "s-000000000003"}));
        QCOMPARE(edit->text(), QString());

        QTest::keyClicks(edit, "db");
        pressKey(Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(got.last(), QString("dismissed"));
        QCOMPARE(shownLines(tree).size(), 7);

        // Escape in the results clears the filter too, and without a filter still hands the
        // keyboard back.
        QTest::keyClicks(edit, "lab");
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Escape);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(got.count("dismissed"), 2);
        tree->setFocus();
        pressKey(Qt::Key_Escape);
        QCOMPARE(got.count("dismissed"), 3);
        // Enter on a result row connects it and ends the search as well.
        QTest::keyClicks(edit, "lab");
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
        QCOMPARE(got.last(), QString("s-000000000004"));
        QCOMPARE(edit->text(), QString());
        // Without a filter, Down goes to the first row in sight, and opens no group.
        edit->setFocus();
        findItem(tree, "Production")->setExpanded(false);
        // The rows in sight are Production, Staging, Empty, lab and the one without a name. Down
        // looks for a session, so it passes the three groups. The sessions inside the closed ones
        // do not count as in sight, which makes lab the first.
        pressKey(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QString("lab"));
        QVERIFY(!findItem(tree, "Production")->isExpanded());
        // With nothing shown it stays in the field.
        edit->setFocus();
        // The filter hides every row, so there is nothing for Down to select and the focus must
        // not move into an empty list.
        QTest::keyClicks(edit, "zzz");
        pressKey(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    // The list by keyboard alone: back up into the filter, typing that searches, and the
    // row's own edit and delete requests.
    void listKeys()
    {
        ShownPanel shown(file);
        SSHSidebarPanel &panel = shown.panel;
        QTreeWidget *tree = shown.tree;
        QLineEdit *edit = shown.edit;
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QStringList got;
        recordRequests(panel, &got);

        // Up moves within the list, and from its first row back to the filter.
        QTest::keyClicks(edit, "db");
        pressKey(Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QString("db-01"));
        // Inside the list the arrow keys move over group rows as well, unlike Down from the field,
        // which had skipped this one.
        pressKey(Qt::Key_Up); // the group row above
        QCOMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(tree->currentItem()->text(0), QString("Production"));
        pressKey(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), edit);
        // Going back to the field keeps the text, so the search can be continued or changed.
        QCOMPARE(edit->text(), QString("db"));

        // Typing in the list goes on with the search.
        pressKey(Qt::Key_Down);
        // Both keys are sent to the tree itself, even though the first already moves the focus to
        // the field. They must be added to the "db" that is there: selecting the text on focus
        // would replace it. The result "db-s" fits db-stage and no longer db-01.
        QTest::keyClicks(tree, "-s");
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), QString("db-s"));
        QCOMPARE(shownLines(tree), QStringList({"Staging", "  db-stage"}));

        // F2 and Delete ask about the current row, session or group; Ctrl with a letter is no search.
        pressKey(Qt::Key_Down);
        // The same letter without Ctrl would move the focus to the field and change the filter.
        // Here the focus and the current row have to stay, because the next two keys are about
        // db-stage.
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), tree);
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_Delete);
        tree->setCurrentItem(findItem(tree, "Staging"));
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_Delete);
        QCOMPARE(got, QStringList({"edit s-000000000003", "delete s-000000000003", "edit g-000000000002",
                                   "delete g-000000000002"}));
        // Nothing current: nothing asked.
        tree->setCurrentItem(nullptr);
        pressKey(Qt::Key_Delete);
        // Still the four requests from before, so Delete without a current row has added nothing.
        QCOMPARE(got.size(), 4);
    }

    // A request is written as the session id, a space and the group id. An empty group id means
    // ungrouped, which is why "s-000000000001 " ends in a space. An empty list means the drop
    // would change nothing and must not be reported.
    void dropMovesSession_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("requested");
        // Listed by name, a drop only changes the group.
        QTest::newRow("onto another group") << true << "db-01"
                                            << "Staging" << QStringList{"s-000000000001 g-000000000002"};
        QTest::newRow("onto a session of another group")
            << true << "db-01"
            << "db-stage" << QStringList{"s-000000000001 g-000000000002"};
        QTest::newRow("onto empty space") << true << "db-01"
                                          << "" << QStringList{"s-000000000001 "};
        QTest::newRow("onto an ungrouped session") << true << "db-01"
                                                   << "lab" << QStringList{"s-000000000001 "};
        QTest::newRow("ungrouped into a group") << true << "lab"
                                                << "Empty" << QStringList{"s-000000000004 g-000000000003"};
        QTest::newRow("onto its own group") << true << "db-01"
                                            << "Production" << QStringList{};
        QTest::newRow("onto a session of its own group") << true << "db-01"
                                                         << "ops@web-01:2222" << QStringList{};
        QTest::newRow("ungrouped onto empty space") << true << "lab"
                                                    << "" << QStringList{};
        // In the user's own order a drop on a session places before it, one on a group last in it.
        const auto manual = [](const char *tag, const char *dragged, const char *target,
                               const char *request) {
            // An empty request string stands for no signal at all. It has to become an empty list,
            // as a list holding one empty string would not compare equal to it.
            QTest::newRow(tag) << false << dragged << target
                               << (*request ? QStringList{request} : QStringList{});
        };
        // Dropping the second session on the first puts it in front. The reverse drop, db-01 on
        // the session it already precedes, would leave the order as it is, so the next row expects
        // no request.
        manual("manual: before one of its group", "ops@web-01:2222", "db-01",
               "place s-000000000002 g-000000000001 before s-000000000001");
        manual("manual: before the one it precedes", "db-01", "ops@web-01:2222", "");
        manual("manual: before one of another group", "db-01", "db-stage",
               "place s-000000000001 g-000000000002 before s-000000000003");
        manual("manual: onto its group, last in it", "db-01", "Production",
               "place s-000000000001 g-000000000001 before ");
        manual("manual: the last onto its group", "ops@web-01:2222", "Production", "");
        // The two spaces before "before" are right: the group id between them is empty. Nothing
        // follows "before" either, which means last place. The drop is a real change, since the
        // session without a name comes after lab.
        manual("manual: onto empty space, last", "lab", "", "place s-000000000004  before ");
        manual("manual: group before a group", "Staging", "Production",
               "place g-000000000002 before g-000000000001");
        // A dragged group cannot go inside another one, so a session as target stands for the
        // group that holds it. Dropping on db-01 is the same as dropping on Production.
        manual("manual: group onto a session of a group", "Empty", "db-01",
               "place g-000000000003 before g-000000000001");
        manual("manual: group onto empty space, last", "Production", "", "place g-000000000001 before ");
        // Groups come before all ungrouped sessions, so this target means the end of the groups.
        // Empty is already the last of them, and nothing is requested.
        manual("manual: last group onto an ungrouped session", "Empty", "lab", "");
    }
    void dropMovesSession()
    {
        QFETCH(bool, byName);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        home->writeFile(".config/Kelvora/ssh_sessions.json", filterStore);
        SSHSessionStore store(file);
        SSHSidebarPanel panel(&store);
        if (byName)
            panel.setOrder(SSHSidebarPanel::Order::ByName);
        // High enough for all eight rows with free space below, which the drops onto empty space
        // need.
        panel.resize(250, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeWidget *tree = treeOf(panel);
        // The place of db-stage can be found only while its group is open, so Staging is opened
        // even though it is stored closed.
        findItem(tree, "Staging")->setExpanded(true);
        QStringList requested;
        connect(&panel, &SSHSidebarPanel::moveSessionRequested, this,
                [&](const SSHSession &s, const QString &group) { requested << s.id + " " + group; });
        connect(&panel, &SSHSidebarPanel::placeSessionRequested, this,
                [&](const SSHSession &s, const QString &group, const QString &before) {
                    requested << "place " + s.id + " " + group + " before " + before;
                });
        connect(&panel, &SSHSidebarPanel::placeGroupRequested, this,
                [&](const SSHGroup &g, const QString &before) {
                    requested << "place " + g.id + " before " + before;
                });

        // What the tree itself puts on the drag; a group listed by name carries nothing.
        tree->setCurrentItem(findItem(tree, "Production"));
        // The model hands over ownership of the data, so it is held in a scoped pointer. The
        // result is null when the row may not be dragged, which is the case for a group exactly
        // when the list is sorted by name.
        QScopedPointer<QMimeData> group(tree->model()->mimeData({tree->currentIndex()}));
        QCOMPARE(group.isNull(), byName);
        tree->setCurrentItem(findItem(tree, dragged));
        QScopedPointer<QMimeData> data(tree->model()->mimeData({tree->currentIndex()}));
        QVERIFY(data);

        const QPoint pos = target.isEmpty() ? QPoint(5, tree->viewport()->height() - 5)
                                            : tree->visualItemRect(findItem(tree, target)).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // The events follow in the order Qt sends them for a real drag: enter, move, drop. They go
        // to the viewport, because that is the widget of an item view that receives them. Both
        // enter and move must be accepted, or a real drag would never get as far as the drop.
        QDragEnterEvent enter(pos, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(pos, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(pos, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        QTEST(requested, "requested");
        QCOMPARE(store.sessions().size(), 5); // only asked for
        // Reported as a copy, so the view never takes the item out by itself.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // Three groups and five sessions. The tree is as complete after the drop as before it,
        // since nobody here acts on the request.
        QCOMPARE(treeLines(tree).size(), 8);

        // Text from elsewhere is not a session.
        QMimeData text;
        // The text is the name of an existing row, so a panel that looked at plain text could take
        // it for a session. Refusing it on entering means no drop follows.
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
        // The shared helper handles only the top menu. Choosing a group needs a second step
        // through the submenu, so this test brings its own handler.
        whenModalShown([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QVERIFY(menu);
            auto *groups = menu->findChild<QMenu *>("moveToGroupMenu");
            QVERIFY(groups);
            for (QAction *action : groups->actions()) {
                // Check mark and enabled state are written into the text, which lets one
                // comparison cover all three. The session's present group is expected checked and
                // disabled at once: it is shown, but moving there would do nothing.
                entries << QString("%1%2%3").arg(action->text(), action->isChecked() ? " (current)" : "",
                                                 action->isEnabled() ? "" : " (off)");
            }
            // The submenu is opened with the Right key, as a user at the keyboard would do it. It
            // must be visible before an entry in it can be chosen.
            menu->setActiveAction(groups->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            QVERIFY(groups->isVisible());
            // Index 2 is Staging, after "(No Group)" at 0 and Production at 1. This gives the
            // group id g-000000000002 in the expected request.
            groups->setActiveAction(groups->actions().at(2));
            QTest::keyClick(groups, Qt::Key_Return);
        });
        emit tree->customContextMenuRequested(tree->visualItemRect(findItem(tree, "db-01")).center());
        QCOMPARE(entries, QStringList({"(No Group)", "Production (current) (off)", "Staging", "Empty"}));
        QCOMPARE(requested, QStringList({"duplicate s-000000000004", "s-000000000001 g-000000000002"}));
    }
};

// Builds the application object and runs the test slots. The moc file is included after it because
// a class with Q_OBJECT defined in a source file needs its generated code in the same translation
// unit.
QTEST_MAIN(TestSSHSidebarPanel)
#include "tst_sshsidebarpanel.moc"
