// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The window as painted in each theme: what must be readable is, measured in pixels of the
// rendered widgets (contrast ratios as the web accessibility guidelines define them).
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTabBar>
#include <QTcpServer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <qtermwidget.h>

#include "preferences/preferencesdialog.h"
#include "settings/theme.h"
#include "ssh/sshsessionstore.h"
#include "sshui/sshsidebarpanel.h"
#include "support/terminaltest.h"
#include "support/windowtest.h"
#include "support/testdeadline.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

namespace {

// Scales each channel to 0..1, undoes the gamma curve and adds the three up with weights that sum
// to 1, so black gives 0 and white gives 1. Green counts most and blue least: a channel value of
// 128 becomes about 0.216, which is worth 0.15 in green but only 0.016 in blue. Alpha is ignored.
double luminance(QRgb rgb)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    // The order of the two colours does not matter, since the lighter one always goes on top. The
    // 0.05 keeps black from dividing by zero and bounds the result: equal colours give 1, black
    // and white give 1.05 / 0.05 = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel inside `area` of the image has against `against`.
double strongestContrast(const QImage &image, const QRect &area, QRgb against)
{
    // Starts at 1, the ratio of a colour to itself. An area that is empty or lies outside the
    // image therefore returns 1 and misses the thresholds of 3 and 4.5 instead of passing by
    // accident.
    double best = 1;
    // Callers pass rectangles computed from style metrics and item positions, which may reach past
    // the picture; pixel() may only be asked for coordinates inside it.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            best = std::max(best, contrast(image.pixel(x, y), against));
    }
    return best;
}

// The weakest side of a popup's edge: on each side, the strongest contrast within its outer
// two pixels (corners left out) against `behind`.
double edgeContrast(const QImage &image, QRgb behind)
{
    const int w = image.width(), h = image.height();
    // Each strip covers the middle half of its side. For a 200x100 image the top strip is x
    // 50..149, y 0..1 and the left one is x 0..1, y 25..74.
    const QRect sides[] = {QRect(w / 4, 0, w / 2, 2), QRect(w / 4, h - 2, w / 2, 2),
                           QRect(0, h / 4, 2, h / 2), QRect(w - 2, h / 4, 2, h / 2)};
    // Above the highest possible ratio of 21, so the first side always replaces it. Taking the
    // minimum means that one side without a visible edge is enough to fail, however strong the
    // other three are.
    double weakest = 1000;
    for (const QRect &side : sides)
        weakest = std::min(weakest, strongestContrast(image, side, behind));
    return weakest;
}

// Renders the widget and its children into an image with the origin at the widget's own top left
// corner, so rectangles in widget coordinates index it directly. The conversion to RGB32 gives
// opaque pixels that can be compared with theme colours.
QImage shot(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when the widget's text fits the room it is drawn in; otherwise what is cut.
QString clipped(QWidget *widget)
{
    // Stays empty for a widget that is neither a push button nor a line edit, and such a widget
    // then counts as fitting. This lets callers pass every child of a window without sorting them
    // first.
    QString text;
    int room = 0;
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text = button->text();
        // The style that draws the button is asked for the contents rectangle, so padding and
        // borders set by the theme are already taken off the room.
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // The hint is only drawn while the field is empty. With typed text, which may scroll, or
        // without a hint there is nothing to measure.
        if (!edit->text().isEmpty() || edit->placeholderText().isEmpty())
            return QString();
        QStyleOptionFrame option;
        option.initFrom(edit);
        // initFrom() fills in only what all widgets share, such as rectangle, state and font
        // metrics. The frame width has to be set by hand, or the contents rectangle would come out
        // too wide.
        option.lineWidth = edit->hasFrame() ? 1 : 0;
        text = edit->placeholderText();
        const QMargins margins = edit->textMargins();
        // The line edit keeps two pixels free on either side of its text.
        room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
               margins.left() - margins.right() - 4;
    }
    // Measured with the widget's own font; text exactly as wide as the room still fits. A button
    // with 60 px of room for a text of 85 px reports both numbers, which then appear in the
    // failure message.
    const int needed = widget->fontMetrics().horizontalAdvance(text);
    if (text.isEmpty() || room >= needed)
        return QString();
    return QStringLiteral("\"%1\": %2 px for %3 px").arg(text).arg(room).arg(needed);
}

QRgb rgb(const QString &hex)
{
    return QColor(hex).rgb();
}

// The glyphs drawn in `area` left to right, each as its purest pixel: the one standing out most
// from `background`. A glyph is a run of columns with ink in them.
QVector<QRgb> glyphCores(const QImage &image, const QRect &area, QRgb background)
{
    // Works column by column: the strongest pixel of a column decides whether the column has ink,
    // and neighbouring inked columns share one entry. Column contrasts of 1, 2, 5, 1, 4 give two
    // cores, the pixels with 5 and 4. Letters that touch without an empty column between them
    // count as one glyph.
    QVector<QRgb> cores;
    bool inGlyph = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        QRgb best = background;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (contrast(image.pixel(x, y), background) > contrast(best, background))
                best = image.pixel(x, y);
        }
        // Faint smoothing at the rim of a letter stays below 1.3 and counts as a gap, so
        // neighbouring glyphs are not joined by it.
        const bool ink = contrast(best, background) >= 1.3;
        // A new entry is added only when a run begins. The other branch is reached only inside a
        // run, so cores.last() always has an entry to refer to.
        if (ink && !inGlyph)
            cores.append(best);
        else if (ink && contrast(best, background) > contrast(cores.last(), background))
            cores.last() = best;
        inGlyph = ink;
    }
    return cores;
}

// The strongest of the cores, the text's own colour where they are its letters.
QRgb strongestCore(const QVector<QRgb> &cores, QRgb background)
{
    // With no cores the background itself is returned. Its contrast against the background is 1,
    // so a text that was not drawn fails the callers' checks.
    QRgb best = background;
    for (const QRgb core : cores) {
        if (contrast(core, background) > contrast(best, background))
            best = core;
    }
    return best;
}

} // namespace

// Most tests run once per theme: Qt Test calls the matching _data slot for the rows, then init(),
// the test and cleanup() for each row, so every row gets a window of its own. Such a test calls
// useTheme() first, changes the window through its store, tabs or actions, takes pictures with
// shot() and measures them with the helpers above. The sidebar width and tab shrinking tests have
// no rows and run once, in the theme the fixture starts with.
class TestThemeLook : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test does not run slots ending in _data as tests, and it finds the rows of a test by its
    // name plus _data. That is why each themed test below has a forwarder of its own; a test
    // without one would have no theme name to fetch.
    void everyTheme_data();
    void buttonsShowTheirWholeText();
    void buttonsShowTheirWholeText_data() { everyTheme_data(); }
    void glyphsAndTextStandOut();
    void glyphsAndTextStandOut_data() { everyTheme_data(); }
    void menusAndBarsFollowTheTheme();
    void menusAndBarsFollowTheTheme_data() { everyTheme_data(); }
    void popupsAndMarksStandOut();
    void popupsAndMarksStandOut_data() { everyTheme_data(); }
    void sidebarKeepsItsWidth();
    void tabsShrinkBeforeTheyScroll();
    void tabMarksStandOut();
    void tabMarksStandOut_data() { everyTheme_data(); }
    void checkBoxesShowTheirEdge();
    void checkBoxesShowTheirEdge_data() { everyTheme_data(); }
    void sidebarNamesLineUp();
    void sidebarNamesLineUp_data() { everyTheme_data(); }

private:
    // Only usable in a test that has theme rows, because it fetches the name from the current one.
    Theme useTheme();
    // Holds the window, settings and session store of the running row; null between cleanup() and
    // the next init().
    QScopedPointer<WindowFixture> fixture;
};

void TestThemeLook::init()
{
    fixture.reset(new WindowFixture);
    // A failure in init() makes Qt Test skip the test function, so no test works on a fixture that
    // did not become active.
    QVERIFY(fixture->active);
}

void TestThemeLook::cleanup()
{
    // Takes the fixture down before the next row builds its own, so settings, stored sessions and
    // open tabs do not carry over.
    fixture.reset();
}

void TestThemeLook::everyTheme_data()
{
    QTest::addColumn<QString>("name");
    // The theme name is also the row's tag, so a failure report says which theme it happened in
    // and a single theme can be chosen on the command line.
    for (const QString &name : themeNames())
        QTest::newRow(qPrintable(name)) << name;
}

Theme TestThemeLook::useTheme()
{
    QFETCH(QString, name);
    // Writing the setting is the only step taken to switch the theme; the tests rely on the window
    // reacting to it. The returned Theme supplies the colours they expect to find in the pixels.
    fixture->settings->setValue(SettingKeys::theme, name);
    return themeForName(name);
}

// A button or hint narrower than its text shows it cut ("onne" for "Connect"), at any window
// size and in the preferences.
void TestThemeLook::buttonsShowTheirWholeText()
{
    useTheme();
    // The small size squeezes the layout, where buttons are most likely to lose text. The qWait(0)
    // after the resize lets pending layout events run before widths are read.
    for (const QSize size : {QSize(900, 600), QSize(420, 300)}) {
        fixture->window->resize(size);
        QTest::qWait(0);
        for (QWidget *widget : fixture->window->findChildren<QWidget *>()) {
            // Hidden widgets may still have a size from before the last layout, so only visible
            // ones are measured.
            if (widget->isVisible())
                QVERIFY2(clipped(widget).isEmpty(), qPrintable(QStringLiteral("%1x%2 window, %3")
                                                                   .arg(size.width())
                                                                   .arg(size.height())
                                                                   .arg(clipped(widget))));
        }
    }

    PreferencesDialog preferences(fixture->settings.data(), fixture->window.data());
    preferences.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preferences));
    auto *pages = preferences.findChild<QTabWidget *>();
    QVERIFY(pages);
    for (int page = 0; page < pages->count(); ++page) {
        // Widgets on a page that is not current are not visible and would be skipped below, so
        // each page is brought to the front and laid out before its children are measured.
        pages->setCurrentIndex(page);
        QTest::qWait(0);
        for (QWidget *widget : pages->currentWidget()->findChildren<QWidget *>()) {
            if (widget->isVisible())
                QVERIFY2(clipped(widget).isEmpty(), qPrintable(clipped(widget)));
        }
    }
}

void TestThemeLook::glyphsAndTextStandOut()
{
    const Theme theme = useTheme();
    MainWindow *window = fixture->window.data();

    // A collapsed group with sessions shows that it holds something: its branch arrow.
    auto *store = &fixture->model->sessionStore;
    // The group is stored before the session that refers to it by id. It needs a session inside,
    // since an empty group has no children and so no branch arrow to look for.
    SSHGroup group;
    group.id = QStringLiteral("g-000000000001");
    group.name = QStringLiteral("Closed group");
    group.expanded = false;
    store->addGroup(group);
    SSHSession session;
    session.groupId = group.id;
    session.host = QStringLiteral("inside");
    store->addSessions({session});
    window->findChild<SSHSidebarPanel *>()->refresh();
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("sessionTree"));
    QTreeWidgetItem *groupItem = tree->topLevelItem(0);
    QVERIFY(!groupItem->isExpanded());
    const QRect row = tree->visualItemRect(groupItem);
    // The viewport is grabbed rather than the tree, because visualItemRect() answers in viewport
    // coordinates. The arrow is drawn in the indentation left of the item, so the strip checked
    // runs from x 0 for one indentation width.
    const QImage treeImage = shot(tree->viewport());
    QVERIFY2(strongestContrast(treeImage, QRect(0, row.top(), tree->indentation(), row.height()),
                               rgb(theme.background)) >= 3,
             "no visible branch arrow beside a collapsed group");

    // Ticks, spin-box arrows and placeholder text, in widgets the window's style reaches.
    auto *probe = new QWidget(window->centralWidget());
    probe->setWindowFlags(Qt::Widget);
    auto *check = new QCheckBox(QStringLiteral("x"), probe);
    check->setChecked(true);
    auto *spin = new QSpinBox(probe);
    spin->move(0, 40);
    spin->resize(120, spin->sizeHint().height());
    auto *placeholder = new QLineEdit(probe);
    placeholder->setPlaceholderText(QStringLiteral("user@host:port"));
    placeholder->move(0, 80);
    auto *typed = new QLineEdit(QStringLiteral("user@host:port"), probe);
    typed->move(0, 120);
    probe->resize(200, 160);
    probe->show();
    QTest::qWait(0);

    const QImage checkImage = shot(check);
    QStyleOptionButton checkOption;
    checkOption.initFrom(check);
    const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &checkOption, check);
    // Trimming 3 px from each side leaves the border out, so only the tick can supply the
    // contrast. The reference pixel, 2 px in from the corner, is taken as the fill of the box.
    QVERIFY2(strongestContrast(checkImage, indicator.adjusted(3, 3, -3, -3),
                               checkImage.pixel(indicator.topLeft() + QPoint(2, 2))) >= 3,
             "the tick of a checked box cannot be seen");

    const QImage spinImage = shot(spin);
    QStyleOptionSpinBox spinOption;
    spinOption.initFrom(spin);
    spinOption.subControls = QStyle::SC_SpinBoxUp;
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxUp, spin);
    // Checked before the contrast because the next step trims 2 px from each side: a button 10 px
    // wide still leaves 6 px to search.
    QVERIFY2(up.width() >= 10, "the up button is a sliver");
    QVERIFY2(strongestContrast(spinImage, up.adjusted(2, 2, -2, -2),
                               spinImage.pixel(up.center().x(), up.top() + 1)) >= 3,
             "the up arrow of a spin box cannot be seen");

    // Placeholder text must not look like typed text.
    const QRgb base = rgb(theme.background);
    // The 4 px trimmed from each side keep the frame out, so the text is compared and not the
    // border. With typed text at 15:1 the hint must stay below 12:1.
    const double placeholderContrast =
        strongestContrast(shot(placeholder), placeholder->rect().adjusted(4, 4, -4, -4), base);
    const double typedContrast = strongestContrast(shot(typed), typed->rect().adjusted(4, 4, -4, -4), base);
    QVERIFY2(placeholderContrast < typedContrast * 0.8,
             qPrintable(
                 QStringLiteral("placeholder %1:1, typed %2:1").arg(placeholderContrast).arg(typedContrast)));

    // The tab close glyph shows on the tab.
    fixture->openTab();
    // Two tabs are needed: the close button is taken from tab 1, and tab 1 also serves as the
    // other tab once tab 0 is current.
    fixture->openTab();
    auto *tabBar = window->tabs()->findChild<QTabBar *>();
    QWidget *close = tabBar->tabButton(1, QTabBar::RightSide);
    QVERIFY(close);
    const QImage closeImage = shot(close);
    QVERIFY2(strongestContrast(closeImage, closeImage.rect(), closeImage.pixel(0, 0)) >= 3,
             "the tab close glyph cannot be seen");
    // The current tab stands out from the others, not only by a shade of background.
    tabBar->setCurrentIndex(0);
    QTest::qWait(0);
    const QImage tabs = shot(tabBar);
    const QRect current = tabBar->tabRect(0), other = tabBar->tabRect(1);
    const QRgb otherBackground = tabs.pixel(other.left() + 4, other.center().y());
    // Looks only at the top three pixel rows of the current tab, 4 px in from its sides, and
    // compares them with the other tab's background. A mark along the top edge passes; a slightly
    // different fill does not reach 3:1.
    QVERIFY2(strongestContrast(tabs, QRect(current.left() + 4, current.top(), current.width() - 8, 3),
                               otherBackground) >= 3,
             "the current tab cannot be told from the others");
}

// Popups without a parent in the window's reach, the find bar and lists take the theme's
// colours, and a link in the About box is readable.
void TestThemeLook::menusAndBarsFollowTheTheme()
{
    const Theme theme = useTheme();
    MainWindow *window = fixture->window.data();
    QTermWidget *terminal = fixture->openTab();
    QVERIFY(terminal);

    auto menuBackground = [&](QWidget *target, const QPoint &pos) {
        QRgb seen = 0;
        // The handler is registered before the event is sent, because a menu run modally does not
        // return until it is closed. The handler closes it, and only then does sendEvent() come
        // back with the colour in `seen`.
        whenModalShown([&](QWidget *popup) {
            QVERIFY(qobject_cast<QMenu *>(popup));
            const QImage image = shot(popup);
            // Four pixels in from the right edge, halfway down, lies inside the border and to the
            // right of short item texts, so the pixel shows the menu's background.
            seen = image.pixel(image.width() - 4, image.height() / 2);
            popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        return seen;
    };
    auto *tabBar = window->tabs()->findChild<QTabBar *>();
    QCOMPARE(QColor(menuBackground(tabBar, tabBar->tabRect(0).center())), QColor(theme.panel));
    // The terminal hands its focus to an inner widget, which is then the one to receive the event;
    // without such a proxy the terminal itself is used.
    QWidget *display = terminal->focusProxy() ? terminal->focusProxy() : terminal;
    QCOMPARE(QColor(menuBackground(display, QPoint(20, 20))), QColor(theme.panel));

    windowAction(*window, "findAction")->trigger();
    QWidget *searchBar = terminal->findChild<QWidget *>(QStringLiteral("SearchBar"));
    QVERIFY(searchBar && searchBar->isVisible());
    const QImage bar = shot(searchBar);
    QCOMPARE(QColor(bar.pixel(bar.width() - 2, bar.height() / 2)), QColor(theme.panel));
    auto *findLabel = searchBar->findChild<QLabel *>();
    QVERIFY(findLabel);
    QVERIFY(strongestContrast(shot(findLabel), findLabel->rect(), rgb(theme.panel)) >= 4.5);
    // Text that is nowhere in the terminal marks the field red in the theme's tone, still
    // readable; other text takes the mark away.
    auto *findEdit = searchBar->findChild<QLineEdit *>(QStringLiteral("searchTextEdit"));
    QVERIFY(findEdit);
    QTest::keyClicks(findEdit, QStringLiteral("nowhere-to-be-found"));
    // The search result may arrive after the keystrokes, so the property is polled. The picture is
    // taken only after that, or it could still show the unmarked field.
    QTRY_VERIFY_WITH_TIMEOUT(findEdit->property("noMatch").toBool(), scaledTimeout(5000));
    QImage field = shot(findEdit);
    const QRgb marked = field.pixel(field.width() - 4, field.height() / 2);
    // Red must lead both other channels by more than 25, whatever the theme's brightness: (90, 40,
    // 45) passes, a grey or a faint tint does not.
    QVERIFY2(qRed(marked) > qGreen(marked) + 25 && qRed(marked) > qBlue(marked) + 25,
             qPrintable(QColor(marked).name()));
    QVERIFY(strongestContrast(field, field.rect().adjusted(3, 3, -3, -3), marked) >= 4.5);
    // The state must also be given in words, for people who do not see the colour.
    QCOMPARE(findEdit->accessibleDescription(), QStringLiteral("No match"));
    findEdit->clear();
    QTRY_VERIFY_WITH_TIMEOUT(!findEdit->property("noMatch").toBool(), scaledTimeout(5000));
    field = shot(findEdit);
    QCOMPARE(QColor(field.pixel(field.width() - 4, field.height() / 2)), QColor(theme.background));

    auto *list = new QListWidget(window->centralWidget());
    list->setWindowFlags(Qt::Widget);
    list->addItem(QStringLiteral("an entry"));
    list->resize(200, 100);
    list->show();
    const QImage listImage = shot(list);
    // One entry fills only the top of a list 100 px high, so the pixel at y 90 lies in the empty
    // area below it.
    QCOMPARE(QColor(listImage.pixel(100, 90)), QColor(theme.background));

    // Zero is below any real ratio, so the check at the end also fails when the box never opened
    // or has no label with a link. The colours come from the label's palette, not from pixels.
    double linkContrast = 0;
    whenModalShown([&](QWidget *box) {
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().contains(QLatin1String("<a ")))
                linkContrast = contrast(label->palette().color(QPalette::Link).rgb(),
                                        label->palette().color(QPalette::Window).rgb());
        }
        box->close();
    });
    windowAction(*window, "aboutAction")->trigger();
    QVERIFY2(linkContrast >= 4.5, qPrintable(QString::number(linkContrast)));
}

// Menus, drop-down lists and completions keep apart from whatever lies behind them, and a group's or
// session's colour never makes its name unreadable.
void TestThemeLook::popupsAndMarksStandOut()
{
    const Theme theme = useTheme();
    MainWindow *window = fixture->window.data();
    QTermWidget *terminal = fixture->openTab();
    QVERIFY(terminal);
    // Every popup is held against all three surfaces, since it can open over any of them. A
    // failing check inside the lambda below leaves only the lambda; the test is marked as failed
    // but goes on to the next popup.
    const QRgb surfaces[] = {rgb(theme.background), rgb(theme.panel), rgb(theme.tabBar)};
    auto standsOut = [&](const QImage &popup, const QString &what) {
        for (const QRgb behind : surfaces) {
            const double ratio = edgeContrast(popup, behind);
            QVERIFY2(ratio >= 3, qPrintable(QStringLiteral("%1: edge %2:1 against %3")
                                                .arg(what)
                                                .arg(ratio, 0, 'f', 2)
                                                .arg(QColor(behind).name())));
        }
    };

    QImage menu;
    whenModalShown([&](QWidget *popup) {
        menu = shot(popup);
        popup->close();
    });
    QWidget *display = terminal->focusProxy() ? terminal->focusProxy() : terminal;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), display->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(display, &event);
    // The picture is filled in by the handler, so a null image means that no menu was shown.
    QVERIFY(!menu.isNull());
    standsOut(menu, QStringLiteral("terminal menu"));

    // The notice over a terminal whose ssh is still silent: a box around its whole text, sized
    // once the theme's padding reached it.
    QTcpServer silent;
    // The server accepts connections at the socket level but sends nothing, so ssh connects and
    // then waits for a greeting. That keeps the notice up long enough to measure; the port is
    // whichever one the system handed out.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    SSHSession quiet;
    quiet.name = QStringLiteral("quiet box");
    quiet.host = QStringLiteral("127.0.0.1");
    quiet.port = silent.serverPort();
    quiet.connectTimeout = 2;
    TerminalSession *connecting = window->findChild<SessionTabManager *>()->openSshTab(quiet, QString());
    auto *notice = connecting->terminal()->findChild<QLabel *>(QStringLiteral("connectingNotice"));
    QVERIFY(notice);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), scaledTimeout(5000));
    QVERIFY2(notice->width() >= notice->sizeHint().width() && notice->height() >= notice->sizeHint().height(),
             qPrintable(QStringLiteral("notice %1x%2, its text needs %3x%4")
                            .arg(notice->width())
                            .arg(notice->height())
                            .arg(notice->sizeHint().width())
                            .arg(notice->sizeHint().height())));
    standsOut(shot(notice), QStringLiteral("connecting notice"));

    // A drop-down list, and the addresses quick connect offers as one types.
    auto *combo = new QComboBox(window->centralWidget());
    combo->addItems({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
    combo->show();
    combo->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), scaledTimeout(5000));
    // The view is grabbed, not the popup window around it, so the edge must be drawn by the list
    // itself.
    standsOut(shot(combo->view()), QStringLiteral("drop-down list"));
    combo->hidePopup();
    auto *quickConnect = window->findChild<QLineEdit *>(QStringLiteral("quickConnectEdit"));
    QCompleter *completer = quickConnect->completer();
    // Swaps the entries in the completer's own string list model, so the popup being tested is the
    // one the field really uses. The prefix "web" stands in the middle of both addresses, so the
    // popup opens only if matching is not limited to the start.
    qobject_cast<QStringListModel *>(completer->model())
        ->setStringList({QStringLiteral("ops@web-01"), QStringLiteral("ops@web-02")});
    completer->setCompletionPrefix(QStringLiteral("web"));
    completer->complete();
    QTRY_VERIFY_WITH_TIMEOUT(completer->popup()->isVisible(), scaledTimeout(5000));
    const QImage offered = shot(completer->popup());
    QCOMPARE(QColor(offered.pixel(offered.width() - 6, offered.height() - 6)), QColor(theme.panel));
    standsOut(offered, QStringLiteral("quick connect list"));
    completer->popup()->hide();

    // Colours a user may pick that would vanish as text on one theme or another.
    auto *store = &fixture->model->sessionStore;
    // Yellow on white reaches only 1.07:1 and navy on black 1.31:1, so each would be lost on one
    // kind of theme if the name were drawn in it.
    SSHGroup group;
    group.id = QStringLiteral("g-000000000001");
    group.name = QStringLiteral("Yellow group");
    group.color = QStringLiteral("#ffff00");
    store->addGroup(group);
    SSHSession session;
    session.groupId = group.id;
    session.name = QStringLiteral("navy session");
    session.host = QStringLiteral("inside");
    session.color = QStringLiteral("#000080");
    store->addSessions({session});
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("sessionTree"));
    // A current or selected row is painted with a highlight, while the names below are measured
    // against the plain background.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    QTest::qWait(0);
    const QImage rows = shot(tree->viewport());
    // A view without an icon size of its own reports an invalid one with a negative width; 16 px
    // is assumed then.
    const int markWidth = tree->iconSize().width() > 0 ? tree->iconSize().width() : 16;
    for (int index = 0; index < 2; ++index) {
        QTreeWidgetItem *item = index == 0 ? tree->topLevelItem(0) : tree->topLevelItem(0)->child(0);
        const QColor colour(index == 0 ? group.color : session.color);
        const QRect row = tree->visualItemRect(item);
        // The mark: the colour itself, left of the name.
        bool marked = false;
        // Scans the middle line of the row, 24 px for a 16 px mark, for a pixel of exactly the
        // chosen colour. The mark has to show it unaltered, while the name may be adapted to stay
        // readable.
        for (int x = row.left(); x < row.left() + markWidth + 8 && !marked; ++x)
            marked = QColor(rows.pixel(x, row.center().y())) == colour;
        QVERIFY2(marked, qPrintable(item->text(0) + " has no mark"));
        // The name, right of the mark, in a readable colour.
        const QRect name(row.left() + markWidth + 8, row.top() + 2, row.width() - markWidth - 8,
                         row.height() - 4);
        const double ratio = strongestContrast(rows, name, rgb(theme.background));
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1: %2:1").arg(item->text(0)).arg(ratio, 0, 'f', 2)));
    }
}

// A wider window widens the terminals, not the sidebar, and the sidebar can be dragged wider
// than its old limit so long names fit.
void TestThemeLook::sidebarKeepsItsWidth()
{
    MainWindow *window = fixture->window.data();
    auto *sidebar = window->findChild<SSHSidebarPanel *>();
    auto *splitter = window->findChild<QSplitter *>(QStringLiteral("splitter"));
    // The first session replaces the first-steps hint (its widest button offers hosts of
    // ~/.ssh/config) without moving the sidebar's edge.
    fixture->home.writeFile(".ssh/config", "Host web\n    HostName 192.0.2.1\n");
    sidebar->refresh();
    QTest::qWait(0);
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("importFirstSessionsButton"))->isVisible());
    const int least = sidebar->width();
    SSHSession session;
    session.host = QStringLiteral("first");
    fixture->model->sessionStore.addSessions({session});
    QTest::qWait(0);
    QCOMPARE(sidebar->width(), least);

    window->resize(900, 600);
    QTest::qWait(0);
    const int width = sidebar->width();
    window->resize(1280, 800);
    // The window system may apply a resize later, so the test waits for the new width. Comparing
    // the sidebar too early would pass without anything having been resized.
    QTRY_COMPARE_WITH_TIMEOUT(window->width(), 1280, scaledTimeout(5000));
    QCOMPARE(sidebar->width(), width);

    // The two sizes add up to the window's 1280 px. The splitter respects maximum widths, so a
    // sidebar limited to less than 500 px would come out narrower and fail.
    splitter->setSizes({500, 780});
    QCOMPARE(sidebar->width(), 500);

    // Addresses typed before show whole in the list under the quick-connect field.
    auto *quickConnect = window->findChild<QLineEdit *>(QStringLiteral("quickConnectEdit"));
    const QString longest = QStringLiteral("administrator@127.0.0.1:2222");
    sidebar->setRecentDestinations({QStringLiteral("ops@web"), longest});
    QCompleter *completer = quickConnect->completer();
    // An empty prefix matches every entry, so the whole list is offered. The viewport is measured
    // because it leaves out the frame and any scroll bar, which take room from the text.
    completer->setCompletionPrefix(QString());
    completer->complete();
    QTRY_VERIFY_WITH_TIMEOUT(completer->popup()->isVisible(), scaledTimeout(5000));
    QVERIFY2(completer->popup()->viewport()->width() >=
                 completer->popup()->fontMetrics().horizontalAdvance(longest),
             qPrintable(QString::number(completer->popup()->viewport()->width())));
    completer->popup()->hide();
}

// Nine tabs share the strip of a window of the usual size, names cut but readable; only many
// more make it scroll, with arrows big enough to hit, and the current tab always whole in view.
void TestThemeLook::tabsShrinkBeforeTheyScroll()
{
    SessionTabManager *tabs = fixture->window->tabs();
    QTabBar *bar = tabs->tabBar();
    // The tab bar keeps its scroll arrows as tool button children and hides them while all tabs
    // fit, so an empty list means that the strip does not scroll.
    auto arrows = [bar] {
        QList<QToolButton *> shown;
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (button->isVisible())
                shown << button;
        }
        return shown;
    };
    for (int i = 0; i < 9; ++i)
        fixture->openTab();
    QTest::qWait(0);
    QVERIFY2(arrows().isEmpty(), "the strip scrolls with nine tabs");
    // Two letters, an ellipsis and a digit set the least width at which a cut name still says
    // something. Each tab must be wider than that and lie wholly inside the bar.
    const int readable = bar->fontMetrics().horizontalAdvance(QStringLiteral("Te\u20269"));
    for (int i = 0; i < tabs->count(); ++i) {
        QVERIFY(bar->rect().contains(bar->tabRect(i)));
        QVERIFY2(bar->tabRect(i).width() > readable, qPrintable(QString::number(bar->tabRect(i).width())));
    }

    // Nine tabs plus 21 make 30, with indexes 0 to 29.
    for (int i = 0; i < 21; ++i)
        fixture->openTab();
    QTest::qWait(0);
    const QList<QToolButton *> shown = arrows();
    QCOMPARE(shown.size(), 2);
    for (QToolButton *arrow : shown)
        QVERIFY2(arrow->width() >= 20 && arrow->height() >= 20,
                 qPrintable(QStringLiteral("%1x%2").arg(arrow->width()).arg(arrow->height())));
    // The left edge of the leftmost arrow; tabs beyond it are covered. The bar's width is the
    // starting value, which any visible arrow lowers.
    int arrowsStart = bar->width();
    for (QToolButton *arrow : shown)
        arrowsStart = qMin(arrowsStart, arrow->x());
    // Goes to the far end, back to the start and then to the middle, so the strip has to scroll in
    // both directions. right() is the last pixel inside the tab, hence the strict comparison with
    // the arrows' start.
    for (const int current : {29, 0, 15}) {
        tabs->setCurrentIndex(current);
        QTest::qWait(0);
        const QRect rect = bar->tabRect(current);
        QVERIFY2(rect.left() >= 0 && rect.right() < arrowsStart,
                 qPrintable(QStringLiteral("tab %1 at %2..%3, arrows from %4")
                                .arg(current)
                                .arg(rect.left())
                                .arg(rect.right())
                                .arg(arrowsStart)));
    }
}

// The activity and bell marks of a tab in the background stand out from its name and the tab
// (3:1 at least); a broadcasting tab's name is the broadcast colour, current or not.
void TestThemeLook::tabMarksStandOut()
{
    const Theme theme = useTheme();
    SessionTabManager *tabs = fixture->window->tabs();
    for (int i = 0; i < 3; ++i)
        fixture->openTab();
    // With tab 0 current, tab 1 carries both marks in the background, and the broadcasting tabs 0
    // and 2 cover the current and the background case.
    tabs->setCurrentIndex(0);
    tabs->setBroadcasting(0, true);
    tabs->setBroadcasting(2, true);
    tabs->tabAt(1)->setMarks({true, true});
    for (int i = 0; i < 3; ++i)
        tabs->setCustomTitle(i, QStringLiteral("named"));
    QTest::qWait(0);
    QTabBar *bar = tabs->tabBar();
    const QImage image = shot(bar);
    auto cores = [&](int index) {
        // Trims the tab's border and the mark along its top, and ends 2 px before the close
        // button, so only the label's glyphs are found. The background is read from the tab
        // itself, as current and other tabs may differ.
        QRect text = bar->tabRect(index).adjusted(3, 4, -3, -3);
        if (QWidget *close = bar->tabButton(index, QTabBar::RightSide))
            text.setRight(close->geometry().left() - 2);
        const QRgb background = image.pixel(bar->tabRect(index).left() + 3, bar->tabRect(index).center().y());
        return qMakePair(glyphCores(image, text, background), background);
    };

    const auto marked = cores(1);
    const QVector<QRgb> &glyphs = marked.first;
    const QRgb background = marked.second;
    // Two marks and at least two separate runs of letters; with fewer, the indexes used below
    // would not mean what they should.
    QVERIFY2(glyphs.size() >= 4, qPrintable(QString::number(glyphs.size())));
    // Drops the two marks in front, so the name's colour comes from its letters alone. Glyph 0 is
    // then checked as the bell and glyph 1 as the activity mark.
    const QRgb name = strongestCore(glyphs.mid(2), background);
    for (int mark = 0; mark < 2; ++mark) {
        const QString what = mark == 0 ? QStringLiteral("bell") : QStringLiteral("activity");
        const double onTab = contrast(glyphs.at(mark), background);
        const double fromName = contrast(glyphs.at(mark), name);
        QVERIFY2(onTab >= 3 && fromName >= 3,
                 qPrintable(QStringLiteral("%1 mark %2: %3:1 on the tab, %4:1 from the name %5")
                                .arg(what, QColor(glyphs.at(mark)).name())
                                .arg(onTab, 0, 'f', 2)
                                .arg(fromName, 0, 'f', 2)
                                .arg(QColor(name).name())));
    }

    const QColor orange(themeTabColors(theme).broadcast);
    for (const int index : {0, 2}) {
        const auto broadcasting = cores(index);
        // Leaves the first glyph out and takes the colour from the rest of the label, which still
        // holds letters of the name.
        const QColor seen(strongestCore(broadcasting.first.mid(1), broadcasting.second));
        // Smoothed letters rarely reach the exact colour, so each channel may be off by up to 23.
        // The lead of red over blue by more than 60 rules out grey, whose channels are equal.
        QVERIFY2(qAbs(seen.red() - orange.red()) < 24 && qAbs(seen.green() - orange.green()) < 24 &&
                     qAbs(seen.blue() - orange.blue()) < 24 && seen.red() > seen.blue() + 60,
                 qPrintable(QStringLiteral("tab %1 name in %2").arg(index).arg(seen.name())));
        QVERIFY(contrast(seen.rgb(), broadcasting.second) >= 3);
    }
}

// An unticked box shows its edge (3:1 at least) against its inside and against the dialog or
// list it sits on.
void TestThemeLook::checkBoxesShowTheirEdge()
{
    useTheme();
    QDialog dialog(fixture->window.data());
    auto *check = new QCheckBox(QStringLiteral("Restore previous session"), &dialog);
    auto *list = new QListWidget(&dialog);
    auto *item = new QListWidgetItem(QStringLiteral("web-01"), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A list item gets a box only once it has a check state; the flag alone does not draw one.
    item->setCheckState(Qt::Unchecked);
    list->move(0, 40);
    list->resize(200, 80);
    dialog.resize(220, 130);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QImage box = shot(check);
    QStyleOptionButton option;
    option.initFrom(check);
    const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    // Cut down to the box so that edgeContrast() sees the box's own border as the edge of the
    // image. For a 16 px box the top strip is x 4..11, y 0..1.
    const QImage edge = box.copy(indicator);
    // The centre is the fill only because the box is unticked; with a tick it could hit the mark.
    const QRgb inside = box.pixel(indicator.center());
    const QRgb around = box.pixel(box.width() - 2, box.height() / 2);
    for (const QRgb against : {inside, around}) {
        QVERIFY2(edgeContrast(edge, against) >= 3, qPrintable(QStringLiteral("box edge %1:1 against %2")
                                                                  .arg(edgeContrast(edge, against), 0, 'f', 2)
                                                                  .arg(QColor(against).name())));
    }

    const QImage rows = shot(list->viewport());
    const QRect row = list->visualItemRect(item);
    const QRgb listBackground = rows.pixel(rows.width() - 3, rows.height() - 3);
    // A list item draws its box ahead of its text, so only the first 24 px of the row are
    // searched. The background comes from the lower right corner, below the single item.
    const double listEdge =
        strongestContrast(rows, QRect(row.left(), row.top(), 24, row.height()), listBackground);
    QVERIFY2(listEdge >= 3, qPrintable(QStringLiteral("list box edge %1:1").arg(listEdge, 0, 'f', 2)));
}

// Names in the session list start at one place whether or not their row has a colour mark.
void TestThemeLook::sidebarNamesLineUp()
{
    const Theme theme = useTheme();
    // The two sessions differ only in colour, and with no group they are top-level rows.
    SSHSession plain, marked;
    plain.name = marked.name = QStringLiteral("same name");
    plain.host = marked.host = QStringLiteral("inside");
    marked.color = QStringLiteral("#2e7d32");
    fixture->model->sessionStore.addSessions({plain, marked});
    auto *tree = fixture->window->findChild<QTreeWidget *>(QStringLiteral("sessionTree"));
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    QTest::qWait(0);
    const QImage rows = shot(tree->viewport());
    // Holds where each name ends, not where it starts: in the coloured row the first ink is the
    // mark. The names have the same text and font, so equal ends mean equal starts, while a name
    // pushed 12 px to the right would also end 12 px later.
    QList<int> ends;
    for (int i = 0; i < 2; ++i) {
        const QRect row = tree->visualItemRect(tree->topLevelItem(i));
        int end = -1;
        for (int x = row.left(); x <= row.right(); ++x) {
            // The first and last pixel rows are left out, so a line between rows is not taken for
            // text.
            for (int y = row.top() + 1; y < row.bottom(); ++y) {
                if (contrast(rows.pixel(x, y), rgb(theme.background)) >= 3)
                    end = x;
            }
        }
        ends << end;
    }
    // An end of -1 means that nothing was drawn; without this check two empty rows would compare
    // as equal.
    QVERIFY(ends.first() > 0);
    QCOMPARE(ends.first(), ends.last());
}

// Supplies main(), which creates the application and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestThemeLook)
#include "tst_themelook.moc"
