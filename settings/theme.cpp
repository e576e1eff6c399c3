// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "theme.h"

#include <QPair>

#include <algorithm>
#include <cmath>

namespace {

// Display name and colour scheme first, then the colours in field order.
const Theme builtInThemes[] = {
    {QStringLiteral("Dark"), QStringLiteral("KelvoraDark"), QStringLiteral("#1E1E1E"),
     QStringLiteral("#D4D4D4"), QStringLiteral("#264F78"), QStringLiteral("#FFFFFF"),
     QStringLiteral("#252526"), QStringLiteral("#007ACC"), QStringLiteral("#FFFFFF"),
     QStringLiteral("#2D2D2D"), QStringLiteral("#D4D4D4"), QStringLiteral("#404040")},
    {QStringLiteral("Light"), QStringLiteral("KelvoraLight"), QStringLiteral("#FFFFFF"),
     QStringLiteral("#000000"), QStringLiteral("#ADD6FF"), QStringLiteral("#000000"),
     QStringLiteral("#E8E8E8"), QStringLiteral("#007ACC"), QStringLiteral("#FFFFFF"),
     QStringLiteral("#F0F0F0"), QStringLiteral("#000000"), QStringLiteral("#CCCCCC")},
    {QStringLiteral("Solarized Dark"), QStringLiteral("KelvoraSolarizedDark"), QStringLiteral("#002B36"),
     QStringLiteral("#839496"), QStringLiteral("#073642"), QStringLiteral("#93A1A1"),
     QStringLiteral("#073642"), QStringLiteral("#073642"), QStringLiteral("#839496"),
     QStringLiteral("#002B36"), QStringLiteral("#839496"), QStringLiteral("#073642")},
    {QStringLiteral("Dracula"), QStringLiteral("KelvoraDracula"), QStringLiteral("#282A36"),
     QStringLiteral("#F8F8F2"), QStringLiteral("#44475A"), QStringLiteral("#F8F8F2"),
     QStringLiteral("#21222C"), QStringLiteral("#44475A"), QStringLiteral("#F8F8F2"),
     QStringLiteral("#282A36"), QStringLiteral("#F8F8F2"), QStringLiteral("#44475A")},
    {QStringLiteral("Nord"), QStringLiteral("KelvoraNord"), QStringLiteral("#2E3440"),
     QStringLiteral("#D8DEE9"), QStringLiteral("#434C5E"), QStringLiteral("#ECEFF4"),
     QStringLiteral("#3B4252"), QStringLiteral("#434C5E"), QStringLiteral("#ECEFF4"),
     QStringLiteral("#2E3440"), QStringLiteral("#D8DEE9"), QStringLiteral("#4C566A")},
    {QStringLiteral("Gruvbox"), QStringLiteral("KelvoraGruvbox"), QStringLiteral("#282828"),
     QStringLiteral("#EBDBB2"), QStringLiteral("#504945"), QStringLiteral("#FBF1C7"),
     QStringLiteral("#1D2021"), QStringLiteral("#504945"), QStringLiteral("#EBDBB2"),
     QStringLiteral("#282828"), QStringLiteral("#EBDBB2"), QStringLiteral("#504945")},
    {QStringLiteral("Monokai"), QStringLiteral("KelvoraMonokai"), QStringLiteral("#272822"),
     QStringLiteral("#F8F8F2"), QStringLiteral("#49483E"), QStringLiteral("#F8F8F2"),
     QStringLiteral("#1E1F1C"), QStringLiteral("#49483E"), QStringLiteral("#F8F8F2"),
     QStringLiteral("#272822"), QStringLiteral("#F8F8F2"), QStringLiteral("#49483E")},
};

// %1 background, %2 panel, %3 panelText, %4 border, %5 selection, %6 selectionText, %7 tabBar,
// %8 foreground, %9 statusBar, %10 statusBarText.
const char styleSheetTemplate[] =
    "QMainWindow { background-color: %1; }"
    "QMenuBar { background-color: %2; color: %3; border-bottom: 1px solid %4; }"
    "QMenuBar::item:selected { background-color: %5; color: %6; }"
    "QMenu { background-color: %2; color: %3; border: 1px solid %4; }"
    "QMenu::item:selected { background-color: %5; color: %6; }"
    "QMenu::separator { height: 1px; background-color: %4; }"
    "QTabWidget::pane { border: 1px solid %4; }"
    "QTabBar { background-color: %7; }"
    "QTabBar::tab { background-color: %7; color: %3; padding: 6px 14px;  border: 1px solid %4; "
    "border-bottom: none; margin-right: 1px; }"
    "QTabBar::tab:selected { background-color: %1; color: %8; }"
    "QTabBar::tab:hover { background-color: %5; }"
    "QStatusBar { background-color: %9; color: %10; border-top: 1px solid %4; }"
    "QStatusBar QLabel { color: %10; padding: 0 8px; }"
    "QToolBar { background-color: %7; border-bottom: 1px solid %4; spacing: 2px; padding: 2px; }"
    "QToolButton { background-color: transparent; border: 1px solid transparent;  border-radius: 3px; "
    "padding: 3px; color: %3; }"
    "QToolButton:hover { background-color: %5; border: 1px solid %4; }"
    "QDialog { background-color: %2; color: %3; }"
    "QLabel { color: %3; }"
    "QLineEdit, QTextEdit, QPlainTextEdit { background-color: %1; color: %8;  border: 1px solid %4; "
    "padding: 3px; }"
    "QCheckBox { color: %3; }"
    "QPushButton { background-color: %7; color: %3; border: 1px solid %4;  padding: 5px 15px; "
    "border-radius: 3px; }"
    "QPushButton:hover { background-color: %5; color: %6; }"
    "QComboBox { background-color: %1; color: %8; border: 1px solid %4; padding: 3px; }"
    "QComboBox QAbstractItemView { background-color: %2; color: %3;  selection-background-color: %5; "
    "selection-color: %6; }"
    "QSpinBox { background-color: %1; color: %8; border: 1px solid %4; }"
    "QGroupBox { color: %3; border: 1px solid %4; margin-top: 6px; padding-top: 10px; }"
    "QGroupBox::title { subcontrol-origin: margin; padding: 0 5px; }"
    "QScrollBar:vertical { background-color: %7; width: 14px; }"
    "QScrollBar::handle:vertical { background-color: %4; min-height: 20px;  border-radius: 3px; margin: 2px; "
    "}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QTreeWidget { background-color: %1; color: %8; border: 1px solid %4; outline: none; }"
    "QTreeWidget::item { padding: 3px 0; }"
    "QTreeWidget::item:selected { background-color: %5; color: %6; }"
    "QTreeWidget::item:hover { background-color: %5; }"
    "QTreeWidget::branch { background-color: %1; }"
    "QSplitter::handle { background-color: %4; width: 1px; }"
    "QSplitter::handle:hover { background-color: %5; }"
    "QFontComboBox { background-color: %1; color: %8; border: 1px solid %4; padding: 3px; }"
    "QFontComboBox QAbstractItemView { background-color: %2; color: %3;  selection-background-color: %5; "
    "selection-color: %6; }";

// Laid over the rules above. The colours in braces are the theme's own or blends of them, so
// every theme gets readable placeholders, visible focus, hover apart from selection, and
// glyphs (arrows, ticks, tab close) in a tone that shows on its background.
const char refinements[] =
    "QTabWidget::pane { border-color: {frame}; }"
    "QTabBar::tab { border-color: {frame}; }"
    "QTabBar::tab:selected { border-top: 2px solid {foreground}; }"
    "QTabBar::tab:hover:!selected { background-color: {hover}; }"
    "QTabBar::tab:!selected { color: {tabText}; }"
    // Narrower sides leave more of a name once many tabs share the strip.
    "QTabBar::tab { padding: 6px 8px; }"
    // Arrows big enough to hit once the tabs no longer fit.
    "QTabBar::scroller { width: 56px; }"
    "QTabBar QToolButton { background-color: {tabBar}; border: 1px solid {frame}; border-radius: 0px; }"
    "QTabBar QToolButton:hover { background-color: {hover}; }"
    "QTabBar::close-button { image: url(:/resources/icons/close-{tone}.svg); subcontrol-position: right; }"
    "QTabBar::close-button:hover { background-color: {hover}; border-radius: 2px; }"
    "QToolBar::separator { background-color: {frame}; width: 1px; margin: 4px 3px; }"
    "QTreeWidget::item:hover:!selected, QListWidget::item:hover:!selected { background-color: {hover}; }"
    "QTreeWidget::branch:has-children:closed { image: url(:/resources/icons/branch-closed-{tone}.svg); }"
    "QTreeWidget::branch:has-children:open { image: url(:/resources/icons/branch-open-{tone}.svg); }"
    "QListWidget { background-color: {background}; color: {foreground}; border: 1px solid {frame}; }"
    "QListWidget::item { padding: 3px 2px; }"
    "QListWidget::item:selected { background-color: {selection}; color: {selectionText}; }"
    "QTreeWidget:focus, QListWidget:focus, QLineEdit:focus, QComboBox:focus, QFontComboBox:focus, "
    "QSpinBox:focus { border: 1px solid {focus}; }"
    "QPushButton:focus { border: 1px solid {focus}; }"
    // A box's edge stands out from its inside and from the dialog or list around it.
    "QCheckBox::indicator, QAbstractItemView::indicator { width: 13px; height: 13px; "
    "border: 1px solid {checkEdge}; border-radius: 2px; "
    "background-color: {background}; }"
    "QCheckBox::indicator:checked, QAbstractItemView::indicator:checked "
    "{ image: url(:/resources/icons/check-{tone}.svg); }"
    "QCheckBox::indicator:focus { border-color: {focus}; }"
    "QSpinBox { padding-right: 18px; }"
    "QSpinBox QLineEdit { border: none; padding: 0px; background-color: transparent; }"
    "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 17px; "
    "background-color: {tabBar}; border-left: 1px solid {frame}; }"
    "QSpinBox::up-button { subcontrol-position: top right; border-bottom: 1px solid {frame}; }"
    "QSpinBox::down-button { subcontrol-position: bottom right; }"
    "QSpinBox::up-button:hover, QSpinBox::down-button:hover { background-color: {hover}; }"
    "QSpinBox::up-arrow { image: url(:/resources/icons/up-{tone}.svg); width: 8px; height: 8px; }"
    "QSpinBox::down-arrow { image: url(:/resources/icons/down-{tone}.svg); width: 8px; height: 8px; }"
    "QLineEdit:disabled, QComboBox:disabled, QFontComboBox:disabled, QSpinBox:disabled "
    "{ color: {muted}; background-color: {panel}; }"
    "QPushButton:disabled { color: {muted}; background-color: {panel}; }"
    "QLabel:disabled, QCheckBox:disabled, QMenu::item:disabled { color: {muted}; }"
    "QWidget#SearchBar { background-color: {panel}; color: {panelText}; }"
    // Text that is nowhere in the terminal: a red field, in the theme's own tone.
    "QWidget#SearchBar QLineEdit[noMatch=\"true\"] { background-color: {noMatch}; color: {noMatchText}; "
    "border: 1px solid {noMatchEdge}; }"
    // Shown over a terminal while ssh is still silent.
    "QLabel#connectingNotice, QLabel#keyringNotice { background-color: {panel}; color: {panelText}; border: "
    "1px solid {popupEdge}; "
    "padding: 6px 10px; }"
    // Menus and drop-down lists often share the colour of what lies behind them: an edge
    // that stands out from all of the window's surfaces keeps them apart.
    "QMenu { border: 1px solid {popupEdge}; }"
    "QComboBox QAbstractItemView, QFontComboBox QAbstractItemView { border: 1px solid {popupEdge}; }"
    "QAbstractItemView#quickConnectPopup { background-color: {panel}; color: {panelText}; "
    "border: 1px solid {popupEdge}; selection-background-color: {selection}; selection-color: "
    "{selectionText}; }";

// One colour part of a #RRGGBB text as 0 to 255: index 0 is red, 1 green, 2 blue. For "#264F78"
// and index 1 it reads the two digits at position 3, "4F", which is 79. The format is not checked;
// digits that cannot be read count as 0.
int channel(const QString &hex, int index)
{
    return hex.midRef(1 + 2 * index, 2).toInt(nullptr, 16);
}

// `from` moved the fraction `amount` of the way towards `to`, both as #RRGGBB.
QString blend(const QString &from, const QString &to, double amount)
{
    QString result = QStringLiteral("#");
    for (int i = 0; i < 3; ++i) {
        // Each part moves on its own. From #404040 to #D4D4D4 by 0.3 it is 64 + 148 * 0.3 = 108.4,
        // rounded to 108, which gives #6C6C6C. An amount from 0 to 1 keeps the value between the
        // two ends and so within two hex digits.
        const int value = qRound(channel(from, i) + (channel(to, i) - channel(from, i)) * amount);
        // Padded to two digits, so 10 becomes "0A"; a single digit would shift the positions
        // channel() reads when the result is blended or measured again.
        result += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

bool isDark(const QString &hex)
{
    // A weighted brightness from 0 to 255, split at the middle; the weights add up to 1 and green
    // counts most. #3A96DD comes to about 130.6 and is just on the light side. This is a quick
    // choice between two variants; contrast() does the exact measuring.
    return 0.299 * channel(hex, 0) + 0.587 * channel(hex, 1) + 0.114 * channel(hex, 2) < 128;
}

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double luminance(const QString &hex)
{
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = channel(hex, i) / 255.0;
        // Turns the stored channel value back into an amount of light before weighting it: a
        // straight line near black, a power curve above. The grey #808080 therefore has a
        // luminance of about 0.216, not 0.5. Black gives 0 and white 1.
        sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrast(const QString &a, const QString &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is never below 1. The 0.05 keeps the divisor above zero for black: white on black is 1.05 /
    // 0.05 = 21, the largest ratio there is.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The first colour on the way from `from` to `to` with at least `ratio` against each of
// `surfaces`; `to` when none is.
QString standingOut(const QString &from, const QString &to, const QStringList &surfaces, double ratio)
{
    // Steps of 5 %, starting at `from` itself, so a colour that already stands out is kept and
    // others move no further than needed. From black to white on a black surface with a ratio of
    // 4.5, step 9 (#737373) has about 4.4:1 and fails; step 10 (#808080) has about 5.3:1 and is
    // returned.
    for (int step = 0; step <= 20; ++step) {
        const QString candidate = blend(from, to, step / 20.0);
        // One surface below the ratio is enough to reject the candidate.
        const bool clear = std::all_of(surfaces.begin(), surfaces.end(), [&](const QString &surface) {
            return contrast(candidate, surface) >= ratio;
        });
        if (clear)
            return candidate;
    }
    // The last step has already tried `to`, so this is reached when even that misses the ratio.
    // Callers get the end of the line then and cannot count on the ratio being met.
    return to;
}

// The colour of `hue`'s line from black to white that stands out most from all of `surfaces`.
QString mostDistinct(const QString &hue, const QStringList &surfaces)
{
    // Rates each candidate by its weakest contrast and keeps the highest such rating. Unlike
    // standingOut() it has no ratio to stop at, so the result can lie far from `hue` even where
    // `hue` itself would be readable.
    QString best = hue;
    double bestRatio = 0;
    for (const QString &end : {QStringLiteral("#000000"), QStringLiteral("#FFFFFF")}) {
        // Steps of 2.5 % towards black first, then towards white. Both directions are needed, as
        // the widest gap between the surfaces may lie on either side of `hue`.
        for (int step = 0; step <= 40; ++step) {
            const QString candidate = blend(hue, end, step / 40.0);
            // Above any possible contrast, so the first surface always replaces it.
            double least = 1e9;
            for (const QString &surface : surfaces)
                least = std::min(least, contrast(candidate, surface));
            // Strictly greater, so on a tie the earlier candidate stays: the one nearer to `hue`
            // within a direction, and the darker direction before the lighter.
            if (least > bestRatio) {
                bestRatio = least;
                best = candidate;
            }
        }
    }
    return best;
}

} // namespace

// Colours for tab names and for the marks on tabs, derived from the theme so that they stay
// visible on its own surfaces. The text has to be settled first, because the activity and bell
// colours are measured against it.
TabColors themeTabColors(const Theme &theme)
{
    TabColors colors;
    // A mark in between the text and the background stands 3:1 from both only where those two
    // are 9:1 apart, so the text of a background tab goes that far towards black or white.
    const QString extreme = isDark(theme.tabBar) ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    // Ratios multiply along the way from background to mark to text, hence 3 * 3 = 9. At 10:1 a
    // mark in the middle can reach about 3.16:1 on both sides, the square root of 10. Panel text
    // that already has 10:1 on the tab bar stays as it is.
    colors.text = standingOut(theme.panelText, extreme, {theme.tabBar}, 10.0);
    // Activity and bell only mark tabs in the background; a broadcasting tab's whole name
    // takes its colour, on the current tab too.
    colors.activity = mostDistinct(QStringLiteral("#3A96DD"), {theme.tabBar, colors.text});
    // Another starting hue, but the same two surfaces as the activity mark: the tab bar behind it
    // and the name beside it.
    colors.bell = mostDistinct(QStringLiteral("#D040C0"), {theme.tabBar, colors.text});
    // The style sheet paints the selected tab in the window background and the others in the tab
    // bar colour, so the name has to be readable on both. 4.5 is the ratio used here for text,
    // against 3 for edges. The background alone decides whether the orange moves towards white or
    // black.
    colors.broadcast =
        standingOut(QStringLiteral("#FF6A2B"),
                    isDark(theme.background) ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"),
                    {theme.tabBar, theme.background}, 4.5);
    return colors;
}

QString themeMutedColor(const Theme &theme)
{
    // Halfway between text and background: #D4D4D4 on #1E1E1E gives #797979. It follows the theme
    // but is not checked for contrast. The refinements use it for disabled text.
    return blend(theme.foreground, theme.background, 0.5);
}

QString themeLinkColor(const Theme &theme)
{
    // Two fixed blues, chosen by the brightness of the background alone: the pale one for dark
    // themes, the deep one for light themes.
    return isDark(theme.background) ? QStringLiteral("#6CB6FF") : QStringLiteral("#0059B3");
}

// Looks a theme up by its display name. The match is exact, including case.
Theme themeForName(const QString &name)
{
    // The first entry is the fallback, so an unknown name still gets a complete set of colours.
    // Moving another theme to the top of the table changes what such names look like.
    Theme theme = builtInThemes[0];
    for (const Theme &candidate : builtInThemes) {
        if (candidate.name == name) {
            theme = candidate;
            break;
        }
    }
    // Changes nothing after a match. After a fallback the theme keeps the name asked for, so
    // "dark" returns the colours of "Dark" under the name "dark", and the caller cannot tell from
    // the name that nothing matched.
    theme.name = name;
    return theme;
}

// The names themeForName() matches, in table order, so reordering the table reorders this list as
// well.
QStringList themeNames()
{
    QStringList names;
    for (const Theme &theme : builtInThemes)
        names << theme.name;
    return names;
}

// Each arg() call fills the lowest markers still left: %1 to %8 first, then %9 and %10. The
// arguments must keep the order listed above the template, or colours land in the wrong rules
// without an error. The refinements are joined on afterwards because a later rule wins over an
// equally specific earlier one.
QString themeStyleSheet(const Theme &theme)
{
    // Two passes: one multi-argument arg() takes at most nine arguments, and %10 is read as ten.
    return QString::fromLatin1(styleSheetTemplate)
               .arg(theme.background, theme.panel, theme.panelText, theme.border, theme.selection,
                    theme.selectionText, theme.tabBar, theme.foreground)
               .arg(theme.statusBar, theme.statusBarText) +
           themeRefinements(theme);
}

// Fills the named placeholders of the refinements. A placeholder used there needs a row in the
// table below; without one its braces stay in the sheet and spoil the rule.
QString themeRefinements(const Theme &theme)
{
    // The background tinted with red, more strongly on dark themes, where a slight tint is hard to
    // see. White moves 20 % to #FAD7D7, and #1E1E1E moves 35 % to #642726. The text colour below
    // is chosen by the brightness of this tint, not of the plain background.
    const QString noMatch =
        blend(theme.background, QStringLiteral("#E53935"), isDark(theme.background) ? 0.35 : 0.2);
    // The closing brace is part of each name, so {selection} does not match inside
    // {selectionText}, nor {noMatch} inside {noMatchEdge}. The values hold no braces, which makes
    // the order of the rows irrelevant. Edges are held to 3:1 against the surfaces they touch and
    // the no-match text to 4.5:1. {tone} names the glyph and not the theme: a dark background
    // picks the "light" icons.
    const QPair<const char *, QString> colours[] = {
        {"{background}", theme.background},
        {"{foreground}", theme.foreground},
        {"{selection}", theme.selection},
        {"{selectionText}", theme.selectionText},
        {"{panel}", theme.panel},
        {"{panelText}", theme.panelText},
        {"{tabText}", themeTabColors(theme).text},
        {"{tabBar}", theme.tabBar},
        {"{frame}", blend(theme.border, theme.foreground, 0.3)},
        {"{focus}", blend(theme.border, theme.foreground, 0.8)},
        {"{hover}", blend(theme.background, theme.foreground, 0.12)},
        {"{muted}", themeMutedColor(theme)},
        {"{checkEdge}", standingOut(blend(theme.border, theme.foreground, 0.3), theme.foreground,
                                    {theme.background, theme.panel}, 3.0)},
        {"{tone}", isDark(theme.background) ? QStringLiteral("light") : QStringLiteral("dark")},
        {"{popupEdge}",
         standingOut(theme.border, theme.foreground, {theme.background, theme.panel, theme.tabBar}, 3.0)},
        {"{noMatch}", noMatch},
        {"{noMatchText}", standingOut(theme.foreground,
                                      isDark(noMatch) ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"),
                                      {noMatch}, 4.5)},
        {"{noMatchEdge}", standingOut(theme.border, QStringLiteral("#E53935"), {theme.panel}, 3.0)},
    };
    QString sheet = QString::fromLatin1(refinements);
    // Replaces all occurrences of a name, also those inside the icon paths, where {tone} completes
    // the file name.
    for (const auto &colour : colours)
        sheet.replace(QLatin1String(colour.first), colour.second);
    return sheet;
}
