// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <cmath>

#include "mainwindow/shortcutsdialog.h"
#include "settings/theme.h"
#include "support/windowtest.h"
#include "support/testdeadline.h"

namespace {

// Group / command / keys of every row the dialog shows.
QStringList shownRows(const ShortcutsDialog &dialog)
{
    // Reads the tree's items rather than anything painted, so it also works on a dialog that was
    // never shown. Only the command row's own hidden flag counts: a filter that hid a group but
    // left its children unhidden would still have them listed here.
    QStringList rows;
    const auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("shortcutsTree"));
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (!group->child(i)->isHidden())
                rows << group->text(0) + " / " + group->child(i)->text(0) + " / " + group->child(i)->text(1);
        }
    }
    return rows;
}

// Relative luminance, from 0 for black to 1 for white. Alpha is ignored. A mid grey of 128 in all
// channels gives about 0.216, not 0.5, because the channels are made linear before they are
// weighted.
double luminance(QRgb rgb)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

// The strongest contrast of any pixel in `area` against `against`, as the web accessibility
// guidelines define contrast.
double strongestContrast(const QImage &image, const QRect &area, QRgb against)
{
    // 1 is the lowest ratio there can be, so an empty area returns 1 and fails a 4.5 limit. The
    // maximum is kept because the smoothed edges of letters blend into the background; only the
    // solid part of a stroke shows the real text colour.
    double best = 1;
    // QRect's right() and bottom() are the last pixels inside the rectangle, hence <= in both
    // loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The lighter of the two goes on top of the fraction, so dark text on light and light
            // text on dark measure alike. Black against white gives (1 + 0.05) / (0 + 0.05) = 21.
            const double a = luminance(image.pixel(x, y)), b = luminance(against);
            best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
    }
    return best;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it. A slot
// named with _data fills the table for its namesake, which then runs once per row, again with
// init() and cleanup() around each run. So a setting or action changed on one window does not
// reach the next test.
class TestShortcutsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsEveryShortcutOfTheWindow();
    void listsTheTerminalsKeys();
    void noTwoActionsShareAKey();
    void opensFromTheHelpMenuAndFilters();
    void filterFindsKeysHoweverTyped_data();
    void filterFindsKeysHoweverTyped();
    void longDescriptionsWrap();
    void readableInEveryTheme_data();
    void readableInEveryTheme();

private:
    // Owns the window for one test run. The dialogs that tests build as locals on that window are
    // gone before cleanup() destroys it.
    QScopedPointer<WindowFixture> fixture;
};

void TestShortcutsDialog::init()
{
    fixture.reset(new WindowFixture);
    // When a check in init() fails, Qt Test leaves out the test function itself, so no test goes
    // on with a window that is not active.
    QVERIFY(fixture->active);
    fixture->openTab(QStringLiteral("/bin/sh"));
}

void TestShortcutsDialog::cleanup()
{
    // Runs after a failed test too, so the window does not live on into the next one.
    fixture.reset();
}

// Built from the actions themselves: one added now, as any later feature would, is listed too.
void TestShortcutsDialog::listsEveryShortcutOfTheWindow()
{
    MainWindow *window = fixture->window.data();
    auto *added =
        window->findChild<QMenu *>(QStringLiteral("viewMenu"))->addAction(QStringLiteral("Probe..."));
    // Two keys on one action must end up in a single row, joined by "or". Both new actions have to
    // exist before the dialog below is built, as its rows are read straight after construction.
    added->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Alt+F7")), QKeySequence(QStringLiteral("Ctrl+Alt+F8"))});
    auto *hidden =
        window->findChild<QMenu *>(QStringLiteral("viewMenu"))->addAction(QStringLiteral("Hidden"));
    hidden->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
    hidden->setVisible(false); // its key does nothing, so it is not listed

    const ShortcutsDialog dialog(window);
    const QStringList rows = shownRows(dialog);
    const QString all = rows.join('\n');
    int withShortcut = 0;
    const auto actions = window->findChildren<QAction *>();
    for (const QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible() || action->shortcuts().isEmpty())
            continue;
        ++withShortcut;
        // Rebuilds the text the dialog should show: the menu's "&" marks go, then trailing dots
        // one at a time, so "Probe..." becomes "Probe".
        QString command = action->text().remove('&');
        while (command.endsWith('.'))
            command.chop(1);
        // An action with a key but no text would leave the failure message with nothing to find it
        // by, so its parent's name is put in.
        if (command.isEmpty())
            command = "(a key of " + action->parent()->objectName() + ")";
        QStringList keys;
        for (const QKeySequence &sequence : action->shortcuts())
            keys << sequence.toString(QKeySequence::NativeText);
        // The group is left out, since an action does not tell which group it is listed under; the
        // leading " / " still pins the start of the command.
        const QString expected = " / " + command + " / " + keys.join(" or ");
        QVERIFY2(all.contains(expected), qPrintable(expected + " missing from\n" + all));
    }
    // Without this the loop would also pass if it had found no actions to check.
    QVERIFY(withShortcut > 20);
    QVERIFY(rows.contains("View / Probe / Ctrl+Alt+F7 or Ctrl+Alt+F8"));
    QVERIFY(!all.contains("Hidden"));
    // The menus in menu-bar order, then the window's own keys, then the terminals'.
    QVERIFY(rows.contains("File / New Tab / Ctrl+Shift+T"));
    QVERIFY(rows.contains("Tabs / Next Tab / Ctrl+Tab or Ctrl+PgDown"));
    QVERIFY(rows.contains("Tabs / Move Tab Left / Ctrl+Shift+PgUp"));
    QVERIFY(rows.contains("Window / Go to Tab 1 / Alt+1"));
    QVERIFY(rows.contains("Window / Go to Last Tab / Alt+9"));
    QVERIFY(rows.contains("Window / Open the Menu Bar / F10"));
    QVERIFY(rows.contains("SSH Sessions / Clear the filter and go back to the terminal / Esc"));
    QVERIFY(!all.contains(" /  / ")); // every key says what it does
    // Folds each run of rows with the same group into one entry. File, File, Edit becomes File,
    // Edit, while a group split in two places would appear twice and fail the comparison.
    QStringList groups;
    for (const QString &row : rows) {
        const QString group = row.section(" / ", 0, 0);
        if (groups.isEmpty() || groups.last() != group)
            groups << group;
    }
    QCOMPARE(groups,
             QStringList({"File", "Edit", "View", "Tabs", "Snippets", "Window", "SSH Sessions", "Terminal"}));
}

// The key filter's keys and the scroll keys of the terminal's installed key bindings.
void TestShortcutsDialog::listsTheTerminalsKeys()
{
    // The temporary dialog lives until the end of this statement, and the rows are strings of
    // their own, so they outlast it.
    const QStringList rows = shownRows(ShortcutsDialog(fixture->window.data()));
    const QStringList terminal = rows.filter(QRegularExpression("^Terminal / "));
    // The "$" ties the match to the keys at the end of the row, because descriptions mention keys
    // as well. If no row matches, value(0) gives an empty string and the check fails without
    // reading past the list.
    QVERIFY(terminal.filter(QRegularExpression(" / Ctrl\\+C$")).value(0).contains("Copy the selection"));
    QVERIFY(terminal.filter(QRegularExpression(" / Ctrl\\+V$")).value(0).startsWith("Terminal / Paste ("));
    // Both keys, and F10, say which preference hands them to the program.
    QCOMPARE(terminal.filter("copy and paste\" off in Preferences").size(), 2);
    QVERIFY(
        terminal.filter(QRegularExpression(" / F10$")).value(0).contains("\"F10 opens the menu bar\" off"));
    QVERIFY(!terminal.filter(QRegularExpression(" / Alt\\+A .* Alt\\+Z$")).isEmpty());
    QVERIFY(!ShortcutsDialog::keytabPath("default").isEmpty());
    QVERIFY2(terminal.contains(
                 "Terminal / Scroll the history up a page (not in full-screen programs) / Shift+PgUp"),
             qPrintable(terminal.join('\n')));
    QVERIFY(!terminal.filter(QRegularExpression("Scroll to the start of the history.* / Shift\\+Home$"))
                 .isEmpty());

    // A missing key-binding file still leaves the key filter's keys.
    QCOMPARE(ShortcutsDialog::terminalRows(QString()).size(), 6);
    // An unknown layout yields an empty path, which is just what terminalRows() was given above;
    // together the two checks cover a layout with no file.
    QCOMPARE(ShortcutsDialog::keytabPath("no-such-layout"), QString());
}

// Two actions on one key make Qt run neither: the key would silently do nothing. Keys of the
// whole window must differ from each other and from those of a single widget (which compete
// with them while it has the focus); two widgets may share one.
void TestShortcutsDialog::noTwoActionsShareAKey()
{
    QHash<QString, QString> windowKeys;
    // Collected first and compared after the loop, since a widget's action may come up before the
    // window action that uses the same key.
    QList<QPair<QString, QString>> widgetKeys;
    const auto actions = fixture->window->findChildren<QAction *>();
    for (const QAction *action : actions) {
        // The key of an invisible action does not work, so it cannot clash. A disabled action is
        // still checked, as it may be enabled later.
        if (!action->isVisible())
            continue;
        const QString owner =
            action->objectName() + " / " + action->text() + " of " + action->parent()->objectName();
        // The remaining contexts, a widget alone or with its children, work only while the focus
        // is there.
        const bool window = action->shortcutContext() == Qt::WindowShortcut ||
                            action->shortcutContext() == Qt::ApplicationShortcut;
        for (const QKeySequence &sequence : action->shortcuts()) {
            const QString key = sequence.toString(QKeySequence::PortableText);
            if (!window) {
                widgetKeys.append({key, owner});
                continue;
            }
            QVERIFY2(!windowKeys.contains(key),
                     qPrintable(key + ": " + windowKeys.value(key) + " and " + owner));
            windowKeys.insert(key, owner);
        }
    }
    QVERIFY(windowKeys.size() > 20);
    for (const auto &widgetKey : qAsConst(widgetKeys)) {
        QVERIFY2(!windowKeys.contains(widgetKey.first),
                 qPrintable(widgetKey.first + ": " + windowKeys.value(widgetKey.first) + " and " +
                            widgetKey.second));
    }
}

// The checks run inside the handler while the dialog is open, so it has to be registered before
// the action is triggered.
void TestShortcutsDialog::opensFromTheHelpMenuAndFilters()
{
    bool shown = false;
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<ShortcutsDialog *>(modal);
        // Some other modal window is closed and "shown" stays false, which fails the last check.
        // The comma with void() lets the return statement carry no value, as the lambda's other
        // exits do.
        if (!dialog)
            return modal->close(), void();
        shown = true;
        // Closed however the checks end, so a failed one cannot leave the test waiting.
        const auto closeAtEnd = qScopeGuard([dialog] { dialog->reject(); });
        // A failed check in here returns from the lambda only; the failure is still recorded for
        // the test.
        QCOMPARE(dialog->objectName(), QString("shortcutsDialog"));
        QCOMPARE(dialog->windowTitle(), QString("Keyboard Shortcuts"));
        auto *filter = dialog->findChild<QLineEdit *>("shortcutsFilter");
        auto *tree = dialog->findChild<QTreeWidget *>("shortcutsTree");
        auto *close =
            dialog->findChild<QDialogButtonBox *>("shortcutsButtons")->button(QDialogButtonBox::Close);
        // Focus arrives through the event loop some time after the dialog is shown, so it is
        // waited for rather than read once.
        QTRY_VERIFY_WITH_TIMEOUT(filter->hasFocus(), scaledTimeout(5000));
        for (QWidget *widget :
             {static_cast<QWidget *>(filter), static_cast<QWidget *>(tree), static_cast<QWidget *>(close)})
            QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());

        const int everything = shownRows(*dialog).size();
        // By key or by command, in any case; a group's name shows all of it.
        QTest::keyClicks(filter, "pgup");
        // A row with several keys is found if one of them matches: Previous Tab is here for
        // Ctrl+PgUp and still shows both its keys.
        QCOMPARE(shownRows(*dialog),
                 QStringList(
                     {"Tabs / Previous Tab / Ctrl+Shift+Tab or Ctrl+PgUp",
                      "Tabs / Move Tab Left / Ctrl+Shift+PgUp",
                      "Terminal / Scroll the history up a page (not in full-screen programs) / Shift+PgUp"}));
        QCOMPARE(tree->topLevelItem(0)->isHidden(), true); // File
        filter->setText("paste");
        QStringList pasteKeys;
        // Keeps the group and the keys but drops the description between them: "Edit / Paste /
        // Ctrl+Shift+V" becomes "Edit / Ctrl+Shift+V".
        for (const QString &row : shownRows(*dialog))
            pasteKeys << row.section(" / ", 0, 0) + " / " + row.section(" / ", -1);
        // Ctrl+C's own text names the preference "Ctrl+C and Ctrl+V copy and paste".
        QCOMPARE(pasteKeys, QStringList({"Edit / Ctrl+Shift+V", "Terminal / Ctrl+C", "Terminal / Ctrl+V",
                                         "Terminal / Right click, Menu key or Shift+F10"}));
        filter->setText("nothing like this");
        QVERIFY(shownRows(*dialog).isEmpty());
        filter->clear();
        QCOMPARE(shownRows(*dialog).size(), everything);
        close->click();
    });
    windowAction(*fixture->window, "shortcutsAction")->trigger();
    // Had no dialog opened, none of the checks above would have run and the test would pass.
    QVERIFY(shown);
}

void TestShortcutsDialog::filterFindsKeysHoweverTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("notFound");
    const QString copy = "Edit / Copy / Ctrl+Shift+C";
    // Copy is held with Shift as well, which was not typed, and is still found; Paste has the same
    // modifiers but another letter.
    QTest::newRow("lower case, Shift left out") << "ctrl+c" << copy << "Edit / Paste / Ctrl+Shift+V";
    QTest::newRow("as shown") << "Ctrl+Shift+C" << copy << "Terminal / Paste";
    QTest::newRow("spaces, any order") << "shift ctrl c" << copy << "Tabs / Next Tab";
    QTest::newRow("a modifier alone") << "alt"
                                      << "Go to Tab 1 / Alt+1" << copy;
    // The match is on the second of the row's three keys, Ctrl+=, typed with a blank in place of
    // the "+".
    QTest::newRow("the plain zoom key") << "ctrl ="
                                        << "View / Zoom In / Ctrl+Shift+= or Ctrl+= or Ctrl++" << copy;
}

// Keys are found however they are typed: any case, "+" or spaces, modifiers in any order, and
// a key held with more modifiers than typed.
void TestShortcutsDialog::filterFindsKeysHoweverTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(QString, notFound);
    ShortcutsDialog dialog(fixture->window.data());
    // The rows are read right after this, with no event loop between, so the filter has to take
    // effect within setText().
    dialog.findChild<QLineEdit *>("shortcutsFilter")->setText(typed);
    const QStringList rows = shownRows(dialog);
    QVERIFY2(!rows.filter(found).isEmpty(), qPrintable(rows.join('\n')));
    QVERIFY2(rows.filter(notFound).isEmpty(), qPrintable(rows.join('\n')));
}

// A description longer than its column wraps onto more lines instead of losing its end.
void TestShortcutsDialog::longDescriptionsWrap()
{
    ShortcutsDialog dialog(fixture->window.data());
    // Narrow enough that the longest description cannot fit on one line.
    dialog.resize(480, 520);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeWidget *>("shortcutsTree");
    const QTreeWidgetItem *longest = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!longest || (*it)->text(0).size() > longest->text(0).size())
            longest = *it;
    }
    // Makes sure the row chosen is long enough to need wrapping; a short one would pass without
    // testing anything.
    QVERIFY(longest && longest->text(0).size() > 100);
    const QRect cell = tree->visualItemRect(longest);
    const int width = tree->columnWidth(0);
    // The height of 10000 leaves room for all lines, so the width alone decides how many there
    // are. Measuring 8 px narrower than the column errs towards needing more height.
    const QRect needed =
        tree->fontMetrics().boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap, longest->text(0));
    QVERIFY2(
        cell.height() >= needed.height(),
        qPrintable(
            QStringLiteral("row %1 px high, its text needs %2 px").arg(cell.height()).arg(needed.height())));
}

void TestShortcutsDialog::readableInEveryTheme_data()
{
    QTest::addColumn<QString>("name");
    // Rows come from the theme list itself, so a theme added there is tested without a change
    // here.
    for (const QString &name : themeNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Group names, commands and keys read clearly on the list's background (4.5:1 at least).
void TestShortcutsDialog::readableInEveryTheme()
{
    QFETCH(QString, name);
    // Set before the dialog is built, so that it is built under this theme.
    fixture->settings->setValue(SettingKeys::theme, name);
    ShortcutsDialog dialog(fixture->window.data());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeWidget *>("shortcutsTree");
    // The viewport is grabbed, not the whole tree, because visualItemRect() and visualRect() give
    // positions within the viewport.
    const QImage image = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Samples near the bottom right corner, away from the text. The comparison after it proves
    // that the pixel is the theme's background and not part of a row or a selection.
    const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    QCOMPARE(QColor(background), QColor(themeForName(name).background));
    const QTreeWidgetItem *group = tree->topLevelItem(0);
    const QTreeWidgetItem *item = group->child(0);
    const QRect groupRect = tree->visualItemRect(group);
    for (int column = 0; column < 2; ++column) {
        // The first command of the first group, once for its name and once for its keys, so a
        // readable column cannot hide an unreadable one.
        const QRect cell = tree->visualRect(tree->model()->index(0, column, tree->model()->index(0, 0)));
        QVERIFY2(strongestContrast(image, cell.adjusted(1, 1, -1, -1), background) >= 4.5,
                 qPrintable(item->text(column)));
    }
    // One pixel is trimmed from each side, as for the cells above, so that a line along the edge
    // is not taken for text.
    QVERIFY2(strongestContrast(image, groupRect.adjusted(1, 1, -1, -1), background) >= 4.5, "group name");
}

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestShortcutsDialog)
#include "tst_shortcutsdialog.moc"
