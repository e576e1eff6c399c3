// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "support/testenv.h"
#include "workspace/panegrid.h"
#include "workspace/workspacestate.h"
#include "workspace/workspacestore.h"

using Tab = WorkspaceState::Tab;
using Tabs = QVector<WorkspaceState::Tab>;

// Checks the JSON form of a WorkspaceState, the session file that WorkspaceStore saves and loads,
// and the grid that paneGrid makes. The small builders below make the expected states, which the
// tests compare with what is read or written. Rows come from the function with the same name plus
// _data, and a test fetches them by column name, so the two must agree. States and tabs are
// declared as metatypes so that they can be such columns. TestHome is rebuilt around each row, so
// a file written for one row is gone before the next.
Q_DECLARE_METATYPE(WorkspaceState)
Q_DECLARE_METATYPE(WorkspaceState::Tab)

namespace QTest {
// QCOMPARE calls this for a mismatch, so a failing state is shown as its JSON.
template <> char *toString(const WorkspaceState &state)
{
    // Qt Test frees the returned text with delete[], and the byte array is gone when this
    // statement ends, so the characters must be copied with qstrdup.
    return qstrdup(QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact).constData());
}
} // namespace QTest

namespace {

// What is not set here keeps its default, and the comparisons count on that: a stray value read
// from a file shows up as a difference.
Tab localTab(const QString &title, const QString &cwd)
{
    Tab tab;
    tab.title = title;
    tab.cwd = cwd;
    return tab;
}

// A tab the user named; the title shows that name.
Tab namedTab(const QString &name, const QString &cwd)
{
    Tab tab = localTab(name, cwd);
    // This is what sets a named tab apart from localTab: the title alone is written without a
    // custom_title key.
    tab.customTitle = name;
    return tab;
}

// The id is plain text here. No session has to exist under it, which the row with an unknown id
// relies on.
Tab sessionTab(const QString &title, const QString &cwd, const QString &id)
{
    Tab tab = localTab(title, cwd);
    tab.sshSessionId = id;
    return tab;
}

// The directory is fixed to "/", so JSON that is compared with such a tab has to say "cwd": "/" as
// well.
Tab typedTab(const QString &title, const QString &host, int port, const QString &username)
{
    Tab tab = localTab(title, QStringLiteral("/"));
    tab.quickConnect.host = host;
    tab.quickConnect.port = port;
    tab.quickConnect.username = username;
    return tab;
}

// A layout without parts is a single pane; the orientation and sizes play no role in it.
WorkspaceState::Layout leaf(const QString &cwd, const QString &sessionId = QString())
{
    WorkspaceState::Layout layout;
    layout.pane.cwd = cwd;
    layout.pane.sshSessionId = sessionId;
    return layout;
}

// Empty sizes mean that none are known, and the written form then has no "sizes" key.
WorkspaceState::Layout split(Qt::Orientation orientation, std::vector<WorkspaceState::Layout> parts,
                             QVector<int> sizes = {})
{
    WorkspaceState::Layout layout;
    layout.orientation = orientation;
    layout.parts = std::move(parts);
    layout.sizes = sizes;
    return layout;
}

// A tab of panes whose own keys describe the pane at `focused`.
Tab paneTab(const QString &title, const WorkspaceState::Layout &layout, int focused)
{
    // The index counts the panes in reading order through nested splits, not the direct parts. In
    // the "panes" row below, /a is 0, /b is 1 and /c is 2, although the outer split has just two
    // parts. An index outside the list gives a default pane.
    const WorkspaceState::Pane pane = layout.panes().value(focused);
    Tab tab = sessionTab(title, pane.cwd, pane.sshSessionId);
    tab.layout = layout;
    tab.focusedPane = focused;
    return tab;
}

// Broadcasting to all tabs and the left-over tabs stay at their defaults, so a test that needs
// them sets them afterwards.
WorkspaceState state(const Tabs &tabs, int activeIndex)
{
    WorkspaceState result;
    result.tabs = tabs;
    result.activeIndex = activeIndex;
    return result;
}

// Text that does not parse gives an empty object, so a typing slip in an expected JSON text shows
// up as a failed comparison, not as a parse error.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// session.json's format and file, without any terminal: what a state is written as, and what
// is read from whatever a file may hold.
class TestWorkspaceStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> home;

private slots:
    // Qt Test calls init and cleanup around each data row, not just once for a test function.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // The exact form of the file, which other versions of the program read too.
    void writtenForm_data()
    {
        // The column names are looked up as text by QFETCH, and the type must match too; a
        // mismatch stops the test when it runs, not when it is compiled.
        QTest::addColumn<WorkspaceState>("state");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("local tabs, second current")
            << state({localTab("Term 1", "/home/me/first dir"), localTab("Term 2", "/srv")}, 1)
            << QByteArray(R"({"active_index": 1, "tabs": [{"cwd": "/home/me/first dir", "title": "Term 1"},
                                                         {"cwd": "/srv", "title": "Term 2"}]})");
        // A default state has no current tab, which is written as -1 and not left out.
        QTest::newRow("no tab") << WorkspaceState() << QByteArray(R"({"active_index": -1, "tabs": []})");
        QTest::newRow("named by the user")
            << state({namedTab("logs", "/srv")}, 0)
            << QByteArray(
                   R"({"active_index": 0, "tabs": [{"cwd": "/srv", "title": "logs", "custom_title": "logs"}]})");
        QTest::newRow("saved session by id only")
            << state({sessionTab("build box", "/", "s-0123456789ab")}, 0) << QByteArray(R"({"active_index": 0,
                              "tabs": [{"cwd": "/", "title": "build box", "ssh_session_id": "s-0123456789ab"}]})");
        QTest::newRow("typed connection by destination")
            << state({typedTab("me@box", "box.example", 2222, "me")}, 0)
            << QByteArray(R"({"active_index": 0, "tabs": [{"cwd": "/", "title": "me@box",
                              "ssh_quick_connect": {"host": "box.example", "port": 2222, "username": "me"}}]})");
        // The tab's own keys are its focused pane, which is all an older reader opens.
        QTest::newRow("panes")
            << state({paneTab(
                         "Term 1",
                         split(Qt::Horizontal,
                               {leaf("/a"), split(Qt::Vertical, {leaf("/b", "s-0123456789ab"), leaf("/c")})},
                               {300, 600}),
                         1)},
                     0)
            << QByteArray(R"({"active_index": 0, "tabs": [{"cwd": "/b", "title": "Term 1",
                              "ssh_session_id": "s-0123456789ab", "focused_pane": 1,
                              "panes": {"orientation": "horizontal", "sizes": [300, 600], "parts": [
                                  {"cwd": "/a"},
                                  {"orientation": "vertical", "parts": [
                                      {"cwd": "/b", "ssh_session_id": "s-0123456789ab"}, {"cwd": "/c"}]}]}}]})");
        // Written only when set: an older reader passes the keys by, an older file reads as off.
        WorkspaceState broadcast = state({localTab("Term 1", "/")}, 0);
        // Two separate flags: this one belongs to the tab and is written inside it, the next
        // belongs to the whole state and is written beside "tabs".
        broadcast.tabs[0].broadcastExcluded = true;
        broadcast.broadcastAllTabs = true;
        QTest::newRow("left out of broadcast, broadcast to all tabs")
            << broadcast << QByteArray(R"({"active_index": 0, "broadcast_all_tabs": true, "tabs": [
                              {"cwd": "/", "title": "Term 1", "broadcast_excluded": true}]})");
        WorkspaceState::Layout excluded = split(Qt::Horizontal, {leaf("/a"), leaf("/b")});
        // The flag sits on the pane inside the split. The focused pane is /a, so the tab's own
        // keys do not mention it.
        excluded.parts[1].pane.broadcastExcluded = true;
        QTest::newRow("a pane left out")
            << state({paneTab("Term 1", excluded, 0)}, 0)
            << QByteArray(R"({"active_index": 0, "tabs": [{"cwd": "/a", "title": "Term 1", "focused_pane": 0,
                              "panes": {"orientation": "horizontal", "parts": [
                                  {"cwd": "/a"}, {"cwd": "/b", "broadcast_excluded": true}]}}]})");
    }
    void writtenForm()
    {
        QFETCH(WorkspaceState, state);
        QFETCH(QByteArray, json);
        // Both sides are JSON objects, so the order of keys and the spacing do not matter, but a
        // key too many or too few fails.
        QCOMPARE(state.toJson(), parse(json));
        // Reading back must restore the whole state. A field that is written but not read would
        // pass the line above and fail here.
        QCOMPARE(WorkspaceState::fromJson(state.toJson()), state);
    }

    // A group's panes in a near-square grid: rows one above the other, the fuller ones first.
    void paneGridShape_data()
    {
        QTest::addColumn<int>("panes");
        QTest::addColumn<QVector<int>>("rows");
        QTest::newRow("one") << 1 << QVector<int>{1};
        QTest::newRow("two side by side") << 2 << QVector<int>{2};
        QTest::newRow("three") << 3 << QVector<int>{2, 1};
        QTest::newRow("four") << 4 << QVector<int>{2, 2};
        QTest::newRow("five: 3 columns, 2 rows") << 5 << QVector<int>{3, 2};
        // The rows fit a column count of the square root rounded up: 7 panes give 3 columns and so
        // 3 rows. The panes are spread as 3, 2, 2 and not 3, 3, 1, so rows differ by one pane at
        // most.
        QTest::newRow("seven") << 7 << QVector<int>{3, 2, 2};
        QTest::newRow("sixteen") << 16 << QVector<int>{4, 4, 4, 4};
    }
    void paneGridShape()
    {
        QFETCH(int, panes);
        QFETCH(QVector<int>, rows);
        // Each pane gets its own directory, /0, /1 and so on, so a pane that is lost, doubled or
        // moved changes the list compared below.
        QVector<WorkspaceState::Pane> given;
        for (int i = 0; i < panes; ++i)
            given.append(leaf(QStringLiteral("/%1").arg(i)).pane);
        const WorkspaceState::Layout grid = paneGrid(given);
        // Every pane once, in reading order.
        QCOMPARE(grid.isSplit() ? grid.panes() : QVector<WorkspaceState::Pane>{grid.pane}, given);
        // One or two panes make a single row with no vertical split around it, so the grid itself
        // is that row. With more rows, its parts replace it.
        std::vector<WorkspaceState::Layout> lines{grid};
        if (rows.size() > 1) {
            QCOMPARE(grid.orientation, Qt::Vertical);
            // This checks two things at once: there is one size for each row, and all equal the
            // first. An empty size list fails because the counts differ.
            QCOMPARE(grid.sizes, QVector<int>(rows.size(), grid.sizes.value(0)));
            lines = grid.parts;
        }
        QVector<int> seen;
        for (const WorkspaceState::Layout &row : lines) {
            // A row with one pane is a plain pane and not a split of one, as in the second row of
            // three panes, so it counts as 1.
            seen.append(row.isSplit() ? int(row.parts.size()) : 1);
            // A row is panes side by side, of equal width.
            if (row.isSplit()) {
                QCOMPARE(row.orientation, Qt::Horizontal);
                QCOMPARE(row.sizes, QVector<int>(int(row.parts.size()), row.sizes.value(0)));
            }
        }
        QCOMPARE(seen, rows);
        // It comes back from the file as it was laid out.
        Tab tab = paneTab("grid", grid, 0);
        // One pane is skipped because it is no split, and the file describes such a tab by its own
        // keys without "panes".
        if (panes > 1)
            QCOMPARE(WorkspaceState::fromJson(state({tab}, 0).toJson()).tabs.value(0).layout, grid);
    }

    void fileRoundTrip()
    {
        // One tab of each kind, with the last one current, so that an index that fell back to 0
        // would be noticed.
        const WorkspaceState saved =
            state({localTab("Term 1", "/home/me/first dir"), sessionTab("build box", "/", "s-0123456789ab"),
                   typedTab("me@box", "box.example", 22, QString())},
                  2);
        // Saving and loading use separate store objects, so the state compared next has to come
        // from the file and not from something the first object remembered.
        QVERIFY(WorkspaceStore().save(saved));
        QCOMPARE(WorkspaceStore().load(), saved);
        // Indented, for people who read or edit it.
        QVERIFY(readFile(WorkspaceStore::filePath()).contains("\n    \"tabs\""));
        QCOMPARE(WorkspaceStore::filePath(), home->configDir() + "/session.json");
    }

    // What the file holds, with what is read from it.
    void forgivingRead_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<WorkspaceState>("expected");

        // What a list element without any usable value becomes.
        const Tab empty;
        QTest::newRow("missing file") << QByteArray() << WorkspaceState();
        // The list is never closed, so the document as a whole fails to parse and none of its tabs
        // is used.
        QTest::newRow("not JSON") << QByteArray("{\"tabs\": [{}") << WorkspaceState();
        QTest::newRow("array document") << QByteArray("[{}]") << WorkspaceState();
        QTest::newRow("no tabs member") << QByteArray(R"({"active_index": 0})") << WorkspaceState();
        QTest::newRow("tabs not an array") << QByteArray(R"({"tabs": {"cwd": "/"}})") << WorkspaceState();
        // The index in the file is valid as a number, but with no tab to point at the result has
        // -1, like a default state.
        QTest::newRow("empty tabs") << QByteArray(R"({"tabs": [], "active_index": 0})") << WorkspaceState();
        QTest::newRow("one empty object") << QByteArray(R"({"tabs": [{}]})") << state({empty}, 0);
        // Elements that are not objects still take a place as empty tabs. Dropping them would
        // shift the later ones, and the index would then point at a different tab.
        QTest::newRow("non-object element")
            << QByteArray(R"({"tabs": [42, "x"], "active_index": 1})") << state({empty, empty}, 1);
        // A number that names no tab gives -1, no current tab. That differs from a missing or
        // non-numeric index, which gives the first tab.
        QTest::newRow("active index out of range")
            << QByteArray(R"({"tabs": [{}, {}], "active_index": 7})") << state({empty, empty}, -1);
        // Converting a double this large to int is undefined in C++, so the range has to be
        // checked on the double.
        QTest::newRow("active index huge")
            << QByteArray(R"({"tabs": [{}, {}], "active_index": 1e300})") << state({empty, empty}, -1);
        QTest::newRow("active index negative")
            << QByteArray(R"({"tabs": [{}, {}], "active_index": -1})") << state({empty, empty}, -1);
        // The fraction is cut off: 1.5 becomes 1, the second tab. Rounding up to 2 would be out of
        // range and give -1.
        QTest::newRow("active index fractional")
            << QByteArray(R"({"tabs": [{}, {}], "active_index": 1.5})") << state({empty, empty}, 1);
        QTest::newRow("active index missing")
            << QByteArray(R"({"tabs": [{}, {}]})") << state({empty, empty}, 0);
        // Text is not converted to a number, so "1" counts as no index and the first tab is
        // current.
        QTest::newRow("active index a string")
            << QByteArray(R"({"tabs": [{}, {}], "active_index": "1"})") << state({empty, empty}, 0);
        // The raw string needs the extra x in its delimiter, because the title contains a closing
        // parenthesis followed by a quote, which would end a plain one.
        QTest::newRow("hostile title kept as text")
            << QByteArray(R"x({"tabs": [{"cwd": "/srv", "title": "$(rm -rf ~)"}], "active_index": 0})x")
            << state({localTab("$(rm -rf ~)", "/srv")}, 0);
        // The \t is a JSON escape here, as C++ leaves raw strings alone, so the parser turns it
        // into a real tab character before the name is trimmed.
        QTest::newRow("user's name trimmed")
            << QByteArray(R"({"tabs": [{"cwd": "/srv", "title": "logs", "custom_title": " logs\t"}]})")
            << state({namedTab("logs", "/srv")}, 0);
        // Only the name is dropped. The title beside it is still read.
        QTest::newRow("user's name not text")
            << QByteArray(R"({"tabs": [{"cwd": "/srv", "title": "logs", "custom_title": ["x"]}]})")
            << state({localTab("logs", "/srv")}, 0);
        QTest::newRow("unknown session id")
            << QByteArray(R"({"tabs": [{"cwd": "/srv", "ssh_session_id": "s-0123456789ab"}]})")
            << state({sessionTab(QString(), "/srv", "s-0123456789ab")}, 0);
        // Each value falls back to its default on its own, so the tab equals one read from an
        // empty object.
        QTest::newRow("values of the wrong type")
            << QByteArray(R"({"tabs": [{"cwd": ["/"], "title": 7, "ssh_session_id": {}}]})")
            << state({empty}, 0);

        // Typed connections: a bad port means ssh's own, and without a usable host the tab
        // is a local one.
        const QByteArray typed = R"({"tabs": [{"title": "t", "cwd": "/", "ssh_quick_connect": %1}]})";
        // The template is copied before the replacement because QByteArray::replace changes the
        // array it is called on. An entry is put in as raw JSON, so text values must bring their
        // own quotes.
        auto typedRow = [typed](const char *name, const char *entry, const Tab &tab) {
            QTest::newRow(name) << QByteArray(typed).replace("%1", entry) << state({tab}, 0);
        };
        typedRow("typed: as written", R"({"host": "box", "port": 2222, "username": "me"})",
                 typedTab("t", "box", 2222, "me"));
        typedRow("typed: host trimmed", R"({"host": "  box\n", "port": 22})",
                 typedTab("t", "box", 22, QString()));
        typedRow("typed: port missing", R"({"host": "box"})", typedTab("t", "box", 22, QString()));
        typedRow("typed: port zero", R"({"host": "box", "port": 0})", typedTab("t", "box", 22, QString()));
        // With the row for 65535 below, this marks the upper edge: 65535 is kept, 65536 falls back
        // to 22.
        typedRow("typed: port too big", R"({"host": "box", "port": 65536})",
                 typedTab("t", "box", 22, QString()));
        typedRow("typed: port highest", R"({"host": "box", "port": 65535})",
                 typedTab("t", "box", 65535, QString()));
        typedRow("typed: port huge", R"({"host": "box", "port": -1e300})",
                 typedTab("t", "box", 22, QString()));
        typedRow("typed: port a string", R"({"host": "box", "port": "2222"})",
                 typedTab("t", "box", 22, QString()));
        // Trimming leaves an empty host, and then the port and user name go too, although both are
        // valid by themselves.
        typedRow("typed: host blank", R"({"host": "  ", "port": 2222, "username": "me"})",
                 localTab("t", "/"));
        typedRow("typed: host not a string", R"({"host": 7, "port": "x"})", localTab("t", "/"));
        typedRow("typed: not an object", R"("me@box")", localTab("t", "/"));
        // A tab of a saved session never turns into a typed one, even once the session is gone.
        QTest::newRow("session id wins over a destination")
            << QByteArray(R"({"tabs": [{"cwd": "/", "ssh_session_id": "s-0000000000ff",
                                        "ssh_quick_connect": {"host": "box"}}]})")
            << state({sessionTab(QString(), "/", "s-0000000000ff")}, 0);
    }
    // Panes as a hand or a crash may leave them: what cannot be used is left out, and a tab
    // always keeps at least the pane its own keys describe.
    void forgivingPanes_data()
    {
        QTest::addColumn<QByteArray>("panes");
        QTest::addColumn<Tab>("expected");
        // The title and directory match the ones forgivingPanes puts around the row's JSON, so
        // this is the tab left when its panes are unusable.
        const Tab single = localTab("t", "/own");
        auto two = [](QVector<int> sizes) { return split(Qt::Vertical, {leaf("/a"), leaf("/b")}, sizes); };
        QTest::newRow("not an object") << QByteArray(R"("left|right")") << single;
        QTest::newRow("no parts") << QByteArray(R"({"orientation": "vertical"})") << single;
        // The single part is not used in place of the split: the tab keeps its own /own and not
        // /a.
        QTest::newRow("one part is no split") << QByteArray(R"({"parts": [{"cwd": "/a"}]})") << single;
        // The number and the text are skipped, and the two objects that remain are still enough
        // for a split.
        QTest::newRow("parts not objects")
            << QByteArray(R"({"orientation": "vertical", "parts": [1, {"cwd": "/a"}, "x", {"cwd": "/b"}]})")
            << paneTab("t", two({}), 0);
        QTest::newRow("sizes kept") << QByteArray(R"({"orientation": "vertical", "sizes": [10, 30],
                                                       "parts": [{"cwd": "/a"}, {"cwd": "/b"}]})")
                                    << paneTab("t", two({10, 30}), 0);
        // One size for two parts cannot be matched up, so the whole list is dropped and nothing is
        // filled in.
        QTest::newRow("sizes of the wrong count")
            << QByteArray(
                   R"({"orientation": "vertical", "sizes": [10], "parts": [{"cwd": "/a"}, {"cwd": "/b"}]})")
            << paneTab("t", two({}), 0);
        // One bad size discards the good one as well; the parts themselves stay.
        QTest::newRow("negative size")
            << QByteArray(
                   R"({"orientation": "vertical", "sizes": [-1, 5], "parts": [{"cwd": "/a"}, {"cwd": "/b"}]})")
            << paneTab("t", two({}), 0);
        // Anything unknown reads as horizontal. The rows below leave the orientation out and
        // expect the same.
        QTest::newRow("unknown orientation")
            << QByteArray(R"({"orientation": "diagonal", "parts": [{"cwd": "/a"}, {"cwd": "/b"}]})")
            << paneTab("t", split(Qt::Horizontal, {leaf("/a"), leaf("/b")}), 0);

        // Hundreds of panes, or splits nested past reason, are cut back.
        QByteArray many = R"({"parts": [)";
        for (int i = 0; i < 300; ++i)
            many += (i ? "," : "") + QByteArray(R"({"cwd": "/p"})");
        many += "]}";
        // Only the number of panes is tested here, since they are all alike. The 300 written above
        // must stay larger than maximumPanes, or nothing would be cut.
        std::vector<WorkspaceState::Layout> kept(WorkspaceState::maximumPanes, leaf("/p"));
        QTest::newRow("too many panes") << many << paneTab("t", split(Qt::Horizontal, kept), 0);
        // Built from the inside out: each of the 40 rounds wraps the text in a split as its first
        // part, so /deepest stays the first pane in reading order.
        QByteArray deep = R"({"cwd": "/deepest"})";
        for (int i = 0; i < 40; ++i)
            deep = R"({"parts": [)" + deep + R"(, {"cwd": "/side"}]})";
        // The expected tab is a placeholder. forgivingPanes recognises this row by its name and
        // checks limits instead, so both names must change together.
        QTest::newRow("nested too deep") << deep << Tab();
    }
    void forgivingPanes()
    {
        QFETCH(QByteArray, panes);
        QFETCH(Tab, expected);
        // The row's text is spliced in as it is. If it were not valid JSON, the whole document
        // would parse to nothing and the size check below would fail.
        const QByteArray json =
            R"({"tabs": [{"title": "t", "cwd": "/own", "focused_pane": 0, "panes": )" + panes + "}]}";
        const WorkspaceState read = WorkspaceState::fromJson(parse(json));
        // QCOMPARE returns from the function when it fails, so first() is not reached with an
        // empty list.
        QCOMPARE(read.tabs.size(), 1);
        const Tab tab = read.tabs.first();
        if (QByteArray(QTest::currentDataTag()) == "nested too deep") {
            // Never deeper than the limit, never more panes than allowed, the first pane first.
            QVERIFY(tab.layout.isSplit());
            QVERIFY(tab.layout.panes().size() <= WorkspaceState::maximumPanes);
            // Counts the splits met on the way down through the first parts, which is where all
            // the nesting is.
            int depth = 0;
            for (const WorkspaceState::Layout *part = &tab.layout; part->isSplit();
                 part = &part->parts.front())
                ++depth;
            QVERIFY(depth <= WorkspaceState::maximumDepth);
            // Levels are removed from the nesting, but the pane inside them must survive and still
            // come first.
            QCOMPARE(tab.layout.panes().first().cwd, QString("/deepest"));
            return;
        }
        // The file's own keys for the focused pane stay what they said.
        Tab wanted = expected;
        // paneTab copied /a from the focused pane, while the file says /own for the tab. The
        // reader must keep the file's value even where the two disagree.
        wanted.cwd = "/own";
        wanted.sshSessionId.clear();
        QCOMPARE(tab, wanted);
        QCOMPARE(WorkspaceState::fromJson(read.toJson()), read);
    }

    void focusedPaneOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("focused");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << QByteArray("1") << 1;
        // Two panes allow 0 and 1. An index of 2 goes back to the first pane and is not clamped to
        // the last.
        QTest::newRow("past the panes") << QByteArray("2") << 0;
        QTest::newRow("negative") << QByteArray("-1") << 0;
        QTest::newRow("huge") << QByteArray("1e300") << 0;
        // The quotes are part of the JSON, so this is text, and it is not converted to 1.
        QTest::newRow("text") << QByteArray(R"("1")") << 0;
    }
    void focusedPaneOutOfRange()
    {
        // Kept as JSON text and not as an int, so that rows can hold values no int could, such as
        // 1e300 or a string.
        QFETCH(QByteArray, focused);
        QFETCH(int, expected);
        const QByteArray json = R"({"tabs": [{"focused_pane": )" + focused +
                                R"(, "panes": {"parts": [{"cwd": "/a"}, {"cwd": "/b"}]}}]})";
        QCOMPARE(WorkspaceState::fromJson(parse(json)).tabs.value(0).focusedPane, expected);
    }

    void forgivingRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(WorkspaceState, expected);
        if (!content.isEmpty())
            home->writeFile(".config/Kelvora/session.json", content);
        // Goes through the store and the real file, unlike forgivingPanes, which hands its JSON
        // straight to fromJson.
        const WorkspaceState read = WorkspaceStore().load();
        QCOMPARE(read, expected);
        // What was read is written back as it was read.
        QCOMPARE(WorkspaceState::fromJson(read.toJson()), read);
    }

    // The file is replaced at the next close, so a damaged one must survive somewhere.
    void malformedFileIsKeptAside()
    {
        // Cut off in the middle of a string, as an interrupted write would leave it.
        const QByteArray damaged = "{\"tabs\": [{\"cwd\": \"/home/me/pro";
        home->writeFile(".config/Kelvora/session.json", damaged);
        QCOMPARE(WorkspaceStore().load(), WorkspaceState());
        // The end of the copy's name varies, so it is found by pattern. Exactly one copy may
        // appear for one load.
        const QStringList copies = QDir(home->configDir()).entryList({"session.json.bad-*"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(home->configDir() + "/" + copies.first()), damaged);

        QVERIFY(WorkspaceStore().save(WorkspaceState()));
        // The -1 shows that the save did replace the damaged file, so the check after it really
        // tests whether the copy outlives a write.
        QCOMPARE(parse(readFile(WorkspaceStore::filePath())).value("active_index"), QJsonValue(-1));
        QCOMPARE(readFile(home->configDir() + "/" + copies.first()), damaged);
    }

    // A file may ask for any number of tabs; only so many terminals open, and what is left
    // over is neither opened nor lost.
    void terminalsAreCappedAndTheRestKept()
    {
        // Tabs of 16 panes (with a member this version does not know) up to 320 terminals,
        // then one-pane tabs.
        QJsonArray tabs;
        QJsonArray sixteen;
        // All the big tabs share these 16 parts; 20 such tabs make 20 * 16 = 320 terminals.
        for (int i = 0; i < 16; ++i)
            sixteen.append(QJsonObject{{"cwd", QString("/p%1").arg(i)}});
        for (int i = 0; i < 20; ++i)
            tabs.append(
                QJsonObject{{"title", QString("big %1").arg(i)},
                            {"cwd", "/p0"},
                            {"future_key", i},
                            {"panes", QJsonObject{{"orientation", "horizontal"}, {"parts", sixteen}}}});
        for (int i = 0; i < 1000; ++i)
            tabs.append(QJsonObject{{"title", QString("small %1").arg(i)}, {"cwd", "/s"}});
        home->writeFile(".config/Kelvora/session.json",
                        QJsonDocument(QJsonObject{{"tabs", tabs}, {"active_index", 3}}).toJson());

        // The same object loads and then saves. The state handed to save() below holds no
        // left-over tabs, yet they have to be in the file afterwards.
        WorkspaceStore store;
        const WorkspaceState read = store.load();
        // Tabs are opened whole, in file order. Sixteen big ones, up to "big 15", take 16 * 16 =
        // 256 terminals.
        QCOMPARE(read.tabs.size(), WorkspaceState::maximumTerminals / 16);
        QCOMPARE(read.tabs.last().title, QString("big 15"));
        QCOMPARE(read.activeIndex, 3);
        // The 4 big tabs that do not fit, and all 1000 small ones after them: a small tab does not
        // slip in ahead of a big one that was held back.
        QCOMPARE(read.leftOver.size(), 4 + 1000);
        QCOMPARE(read.leftOverTerminals, 4 * 16 + 1000);

        // The next write has the open tabs, then what was left over exactly as it was.
        const WorkspaceState open = state({localTab("now", "/n")}, 0);
        QVERIFY(store.save(open));
        const QJsonArray written = parse(readFile(WorkspaceStore::filePath())).value("tabs").toArray();
        QCOMPARE(written.size(), 1 + 4 + 1000);
        QCOMPARE(written.at(0).toObject().value("title"), QJsonValue("now"));
        // The first written tab is the open one, so entry 1 must be tabs[16], the first that did
        // not fit. Whole objects are compared, so future_key has to survive too.
        for (int i = 1; i < written.size(); ++i)
            QCOMPARE(written.at(i), tabs.at(16 + i - 1));

        // Opened again, the left-over tabs come in while they fit.
        const WorkspaceState again = WorkspaceStore().load();
        // The open tab takes 1 terminal and the 4 big ones take 64; small tabs fill the rest. A
        // limit of 256, for example, opens 191 of them and leaves 809.
        const int smallOpened = WorkspaceState::maximumTerminals - 1 - 4 * 16;
        QCOMPARE(again.tabs.size(), 1 + 4 + smallOpened);
        QCOMPARE(again.leftOver.size(), 1000 - smallOpened);
    }
};

// Runs on a QCoreApplication, so no display is needed. Widgets cannot be created in these tests.
QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "tst_workspacestore.moc"
