// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include "settings/theme.h"

// Checks themes purely as data: the lookup by name, the list of names and the stylesheet text
// generated from a theme. No widget is created or styled.
class TestTheme : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void names();
    void styleSheetMatchesTemplate_data();
    void styleSheetMatchesTemplate();
    void lightStyleSheet();
};

// "name" is the input; the other columns are a sample of the resulting fields, enough to tell the
// themes apart.
void TestTheme::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("statusBar");

    QTest::newRow("Nord") << "Nord"
                          << "KelvoraNord"
                          << "#2E3440"
                          << "#4C566A"
                          << "#434C5E";
    QTest::newRow("Light") << "Light"
                           << "KelvoraLight"
                           << "#FFFFFF"
                           << "#CCCCCC"
                           << "#007ACC";
    // A lookup that stopped one entry short would fall back to Dark and give #1E1E1E here instead
    // of #272822.
    QTest::newRow("Monokai, last in the table") << "Monokai"
                                                << "KelvoraMonokai"
                                                << "#272822"
                                                << "#49483E"
                                                << "#49483E";
    QTest::newRow("Dark") << "Dark"
                          << "KelvoraDark"
                          << "#1E1E1E"
                          << "#404040"
                          << "#007ACC";
    // Not built in: the Dark colours, but the name that was asked for.
    QTest::newRow("lower case") << "nord"
                                << "KelvoraDark"
                                << "#1E1E1E"
                                << "#404040"
                                << "#007ACC";
    QTest::newRow("empty") << ""
                           << "KelvoraDark"
                           << "#1E1E1E"
                           << "#404040"
                           << "#007ACC";
    // The name is not trimmed: one extra space turns Nord into an unknown name, so the scheme is
    // KelvoraDark and not KelvoraNord.
    QTest::newRow("trailing space") << "Nord "
                                    << "KelvoraDark"
                                    << "#1E1E1E"
                                    << "#404040"
                                    << "#007ACC";
}

void TestTheme::lookup()
{
    QFETCH(QString, name);
    const Theme theme = themeForName(name);
    // Compared with the input and not with a column, because the name is echoed even on fallback.
    // Asking for "nord" gives a theme named "nord" with the KelvoraDark scheme, so the name alone
    // does not show whether a theme was found.
    QCOMPARE(theme.name, name);
    QTEST(theme.colorScheme, "scheme");
    QTEST(theme.background, "background");
    QTEST(theme.border, "border");
    QTEST(theme.statusBar, "statusBar");
}

void TestTheme::names()
{
    // The order counts too, as lists are compared element by element.
    const QStringList expected = {"Dark", "Light", "Solarized Dark", "Dracula", "Nord", "Gruvbox", "Monokai"};
    QCOMPARE(themeNames(), expected);
    // Every listed name is a theme of its own, with a scheme named after it.
    QSet<QString> schemes;
    for (const QString &name : expected) {
        const Theme theme = themeForName(name);
        // remove() edits the string in place, so it works on a copy of the const name. "Solarized
        // Dark" becomes KelvoraSolarizedDark.
        QCOMPARE(theme.colorScheme, QStringLiteral("Kelvora") + QString(name).remove(QLatin1Char(' ')));
        schemes.insert(theme.colorScheme);
    }
    // The set drops duplicates, so seven entries mean that no two names share a scheme.
    QCOMPARE(schemes.size(), 7);
}

// One light and one dark theme are enough, since the rule table is the same for both and only the
// colours differ.
void TestTheme::styleSheetMatchesTemplate_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Light") << "Light";
    QTest::newRow("Nord") << "Nord";
}

// The stylesheet is rebuilt here from the rule table, with the placeholders replaced by hand,
// longest first, so %10 can never be mistaken for %1 followed by 0.
void TestTheme::styleSheetMatchesTemplate()
{
    // Each row is a selector and its declarations. The text is compared character by character, so
    // the double spaces and the order of the rows matter: a change to the generated rules has to
    // be repeated here exactly.
    static const char *const rules[][2] = {
        {"QMainWindow", "background-color: %1;"},
        {"QMenuBar", "background-color: %2; color: %3; border-bottom: 1px solid %4;"},
        {"QMenuBar::item:selected", "background-color: %5; color: %6;"},
        {"QMenu", "background-color: %2; color: %3; border: 1px solid %4;"},
        {"QMenu::item:selected", "background-color: %5; color: %6;"},
        {"QMenu::separator", "height: 1px; background-color: %4;"},
        {"QTabWidget::pane", "border: 1px solid %4;"},
        {"QTabBar", "background-color: %7;"},
        {"QTabBar::tab", "background-color: %7; color: %3; padding: 6px 14px;  border: 1px solid %4; "
                         "border-bottom: none; margin-right: 1px;"},
        {"QTabBar::tab:selected", "background-color: %1; color: %8;"},
        {"QTabBar::tab:hover", "background-color: %5;"},
        {"QStatusBar", "background-color: %9; color: %10; border-top: 1px solid %4;"},
        {"QStatusBar QLabel", "color: %10; padding: 0 8px;"},
        {"QToolBar", "background-color: %7; border-bottom: 1px solid %4; spacing: 2px; padding: 2px;"},
        {"QToolButton", "background-color: transparent; border: 1px solid transparent;  border-radius: 3px; "
                        "padding: 3px; color: %3;"},
        {"QToolButton:hover", "background-color: %5; border: 1px solid %4;"},
        {"QDialog", "background-color: %2; color: %3;"},
        {"QLabel", "color: %3;"},
        {"QLineEdit, QTextEdit, QPlainTextEdit", "background-color: %1; color: %8;  border: 1px solid %4; "
                                                 "padding: 3px;"},
        {"QCheckBox", "color: %3;"},
        {"QPushButton", "background-color: %7; color: %3; border: 1px solid %4;  padding: 5px 15px; "
                        "border-radius: 3px;"},
        {"QPushButton:hover", "background-color: %5; color: %6;"},
        {"QComboBox", "background-color: %1; color: %8; border: 1px solid %4; padding: 3px;"},
        {"QComboBox QAbstractItemView", "background-color: %2; color: %3;  selection-background-color: %5; "
                                        "selection-color: %6;"},
        {"QSpinBox", "background-color: %1; color: %8; border: 1px solid %4;"},
        {"QGroupBox", "color: %3; border: 1px solid %4; margin-top: 6px; padding-top: 10px;"},
        {"QGroupBox::title", "subcontrol-origin: margin; padding: 0 5px;"},
        {"QScrollBar:vertical", "background-color: %7; width: 14px;"},
        {"QScrollBar::handle:vertical",
         "background-color: %4; min-height: 20px;  border-radius: 3px; margin: 2px;"},
        {"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", "height: 0px;"},
        {"QTreeWidget", "background-color: %1; color: %8; border: 1px solid %4; outline: none;"},
        {"QTreeWidget::item", "padding: 3px 0;"},
        {"QTreeWidget::item:selected", "background-color: %5; color: %6;"},
        {"QTreeWidget::item:hover", "background-color: %5;"},
        {"QTreeWidget::branch", "background-color: %1;"},
        {"QSplitter::handle", "background-color: %4; width: 1px;"},
        {"QSplitter::handle:hover", "background-color: %5;"},
        {"QFontComboBox", "background-color: %1; color: %8; border: 1px solid %4; padding: 3px;"},
        {"QFontComboBox QAbstractItemView",
         "background-color: %2; color: %3;  selection-background-color: %5; "
         "selection-color: %6;"},
    };
    // Counts the rows, each being a pair of pointers. Adding or removing a rule means changing
    // this number as well.
    QCOMPARE(int(sizeof rules / sizeof rules[0]), 39);

    QFETCH(QString, name);
    const Theme theme = themeForName(name);
    QString expected;
    // arg() does not rescan the text it inserts, so the colour placeholders inside the
    // declarations survive this step. Rules are joined with nothing between them, giving
    // "}QMenuBar {" where two meet.
    for (const auto &rule : rules)
        expected += QString::fromLatin1("%1 { %2 }").arg(QLatin1String(rule[0]), QLatin1String(rule[1]));
    // The position sets the placeholder: the first entry is %1 and the tenth %10. Reordering this
    // array would put colours into the wrong rules.
    const QString colours[] = {theme.background, theme.panel,         theme.panelText, theme.border,
                               theme.selection,  theme.selectionText, theme.tabBar,    theme.foreground,
                               theme.statusBar,  theme.statusBarText};
    // Placeholders count from 1 and the array from 0, so %9 takes colours[8], the status bar
    // colour, which is #434C5E for Nord.
    for (int n = 10; n >= 1; --n)
        expected.replace(QStringLiteral("%") + QString::number(n), colours[n - 1]);

    const QString sheet = themeStyleSheet(theme);
    // The base rules come first, unchanged; the refinements follow them.
    QCOMPARE(sheet.left(expected.size()), expected);
    // Together with the check above this accounts for the whole sheet: nothing may stand between
    // the base rules and the refinements, or after them.
    QCOMPARE(sheet.mid(expected.size()), themeRefinements(theme));
    // Covers the refinements too, whose text is otherwise compared only with what
    // themeRefinements() itself returns.
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    // Looks for the text directly, without the rebuilt string, so a slip in the table or in the
    // replacement loop cannot hide a wrong start.
    QVERIFY(sheet.startsWith(
        QStringLiteral("QMainWindow { background-color: %1; }QMenuBar { ").arg(theme.background)));
    QVERIFY(sheet.contains(QStringLiteral("QStatusBar { background-color: %1; color: %2;")
                               .arg(theme.statusBar, theme.statusBarText)));
}

// Uses literal colours, whereas the template test reads them from the theme and would not notice
// two fields swapped there. For Light the status bar must come out as #007ACC with white text.
void TestTheme::lightStyleSheet()
{
    const QString sheet = themeStyleSheet(themeForName("Light"));
    QVERIFY(sheet.contains("QStatusBar { background-color: #007ACC; color: #FFFFFF;"));
    QVERIFY(sheet.contains("QStatusBar QLabel { color: #FFFFFF;"));
    // The selected tab takes %1 and %8, the window background and the foreground, so it is white
    // with black text in Light.
    QVERIFY(sheet.contains("QTabBar::tab:selected { background-color: #FFFFFF; color: #000000; }"));
}

// Starts only a core application, so the theme code called here must work without a display or
// widgets.
QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
