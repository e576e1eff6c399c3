// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAction>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/theme.h"
#include "support/settingstest.h"
#include "support/terminaltest.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Zoom against "zoom_level", and settings changes reaching the open window and terminals.
class TestLiveSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zoomInThenReset();
    void zoomOutThenReset();
    void zoomWithoutTab();
    void zoomOnThreeTabs();
    void zoomIsBounded();
    void themeChange();
    void themeReachesTerminalEdges_data();
    void themeReachesTerminalEdges();
    void terminalKeys_data();
    void terminalKeys();

private:
    void trigger(const char *action) { windowAction(*fixture->window, action)->trigger(); }
    int zoomLevel() const { return int(fixture->settings->value(SettingKeys::zoomLevel)); }
    static int size(QTermWidget *terminal) { return terminal->getTerminalFont().pointSize(); }

    QScopedPointer<WindowFixture> fixture;
};

void TestLiveSettings::init()
{
    fixture.reset(new WindowFixture);
}

void TestLiveSettings::cleanup()
{
    fixture.reset();
}

void TestLiveSettings::zoomInThenReset()
{
    QTermWidget *older = fixture->openTab();
    QTermWidget *zoomed = fixture->openTab();
    trigger("zoomInAction");
    trigger("zoomInAction");
    QCOMPARE(zoomLevel(), 2);
    QCOMPARE(size(zoomed), 13);
    QCOMPARE(size(older), 11); // only the current terminal grows

    QTermWidget *newer = fixture->openTab();
    QCOMPARE(size(newer), 13);

    // Every terminal returns to the configured size; the one that never grew stays as it was.
    trigger("resetZoomAction");
    QCOMPARE(zoomLevel(), 0);
    QCOMPARE(size(zoomed), 11);
    QCOMPARE(size(newer), 11);
    QCOMPARE(size(older), 11);
}

void TestLiveSettings::zoomOnThreeTabs()
{
    SessionTabManager *tabs = fixture->window->tabs();
    auto select = [tabs](QTermWidget *terminal) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->sessionAt(i)->terminal() == terminal)
                tabs->setCurrentIndex(i);
        }
    };
    QTermWidget *a = fixture->openTab();
    QTermWidget *b = fixture->openTab();
    QTermWidget *c = fixture->openTab();
    select(a);
    trigger("zoomInAction");
    trigger("zoomInAction");
    select(b);
    trigger("zoomOutAction");
    // The stored level is the zoom of the tab zoomed last, counted from its own size.
    QCOMPARE(zoomLevel(), -1);
    QCOMPARE((QList<int>{size(a), size(b), size(c)}), (QList<int>{13, 10, 11}));
    select(a);
    trigger("zoomInAction");
    QCOMPARE(zoomLevel(), 3);
    QCOMPARE(size(a), 14);

    // A new font size keeps each tab's zoom on top of it.
    fixture->settings->setValue(SettingKeys::fontSize, 14);
    QCOMPARE((QList<int>{size(a), size(b), size(c)}), (QList<int>{17, 13, 14}));
    QTermWidget *d = fixture->openTab();
    QCOMPARE(size(d), 17);

    trigger("resetZoomAction");
    QCOMPARE(zoomLevel(), 0);
    for (QTermWidget *terminal : {a, b, c, d})
        QCOMPARE(size(terminal), 14);
    QCOMPARE(size(fixture->openTab()), 14);
}

void TestLiveSettings::zoomIsBounded()
{
    // A stored level far out of range (a hand edit) neither hangs nor makes a font of no size.
    fixture->settings->setValue(SettingKeys::zoomLevel, -2000000000);
    QTermWidget *terminal = fixture->openTab();
    QCOMPARE(size(terminal), 1);
    for (int i = 0; i < 3; ++i)
        trigger("zoomOutAction");
    QCOMPARE(size(terminal), 1);
    QCOMPARE(zoomLevel(), -10);
}

void TestLiveSettings::zoomOutThenReset()
{
    QTermWidget *terminal = fixture->openTab();
    trigger("zoomOutAction");
    trigger("zoomOutAction");
    trigger("zoomOutAction");
    QCOMPARE(zoomLevel(), -3);
    QCOMPARE(size(terminal), 8);
    QTermWidget *other = fixture->openTab();
    QCOMPARE(size(other), 8);
    trigger("resetZoomAction");
    QCOMPARE(zoomLevel(), 0);
    QCOMPARE(size(terminal), 11);
    QCOMPARE(size(other), 11);
}

void TestLiveSettings::zoomWithoutTab()
{
    fixture->settings->setValue(SettingKeys::zoomLevel, 4);
    trigger("zoomInAction");
    trigger("zoomOutAction");
    QCOMPARE(zoomLevel(), 4);
    trigger("resetZoomAction");
    QCOMPARE(zoomLevel(), 0);
}

void TestLiveSettings::themeChange()
{
    MainWindow *window = fixture->window.data();
    QCOMPARE(window->styleSheet(), themeStyleSheet(themeForName("Dark")));
    QTermWidget *terminal = fixture->openTab();
    QCOMPARE(terminalBackground(terminal), QColor("#1E1E1E"));

    fixture->settings->setValue(SettingKeys::theme, "Nord");
    QCOMPARE(window->styleSheet(), themeStyleSheet(themeForName("Nord")));
    QCOMPARE(terminalBackground(terminal), QColor("#2E3440"));
    QCOMPARE(terminalBackground(fixture->openTab()), QColor("#2E3440"));

    // The status bar is painted in the theme's colour.
    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.pixelColor(window->width() / 2, window->height() - 3), QColor("#434C5E"));

    fixture->settings->setValue(SettingKeys::theme, "no such theme");
    QCOMPARE(window->styleSheet(), themeStyleSheet(themeForName("Dark")));
    QCOMPARE(terminalBackground(terminal), QColor("#1E1E1E"));
}

// A terminal open before the theme changes shows the new background to its very edges (the
// padding, and the strips right and below the last whole cell) as the window holds it on
// screen, not only as a fresh rendering would draw it.
void TestLiveSettings::themeReachesTerminalEdges_data()
{
    QTest::addColumn<QString>("theme");
    for (const QString &name : themeNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestLiveSettings::themeReachesTerminalEdges()
{
    QFETCH(QString, theme);
    QWidget *window = fixture->window.data();
    fixture->settings->setValue(SettingKeys::theme, theme == "Light" ? "Dark" : "Light");
    QWidget *display = terminalDisplay(fixture->openTab());
    // A size that leaves strips beside the last whole cell.
    window->resize(window->size() + QSize(37, 23));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(100);

    fixture->settings->setValue(SettingKeys::theme, theme);
    QTest::qWait(100);
    const QColor background(themeForName(theme).background);
    const int scrollBar = display->findChild<QScrollBar *>()->width();
    const QPoint origin = display->mapTo(window, QPoint());
    const QImage shot =
        window->screen()
            ->grabWindow(window->winId(), origin.x(), origin.y(), display->width(), display->height())
            .toImage();
    const int right = display->width() - scrollBar - 1, bottom = display->height() - 1;
    const struct
    {
        const char *edge;
        QPoint at;
    } edges[] = {
        {"left", {1, bottom / 2}},
        {"top", {right / 2, 1}},
        {"right", {right - 1, bottom / 2}},
        {"bottom", {right / 2, bottom - 1}},
        {"bottom right", {right - 1, bottom - 1}},
    };
    for (const auto &edge : edges)
        QVERIFY2(shot.pixelColor(edge.at) == background,
                 qPrintable(QString("%1: %2").arg(edge.edge, shot.pixelColor(edge.at).name())));
}

void TestLiveSettings::terminalKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("history");
    QTest::addColumn<int>("margin");

    // Each terminal starts at size 11, one zoom step in (12), 10000 lines, margin 4.
    QTest::newRow("font_size drops the zoom step") << "font_size" << QVariant(15) << 15 << 10000 << 4;
    QTest::newRow("scrollback_lines re-applies the font")
        << "scrollback_lines" << QVariant(500) << 11 << 500 << 4;
    QTest::newRow("terminal_padding") << "terminal_padding" << QVariant(10) << 11 << 10000 << 10;
    QTest::newRow("cursor_style") << "cursor_style" << QVariant("Bar") << 11 << 10000 << 4;
    QTest::newRow("zoom_level is left alone") << "zoom_level" << QVariant(7) << 12 << 10000 << 4;
    QTest::newRow("shell is left alone") << "shell" << QVariant("/bin/sh") << 12 << 10000 << 4;
}

void TestLiveSettings::terminalKeys()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QTermWidget *first = fixture->openTab();
    QTermWidget *second = fixture->openTab();
    first->zoomIn();
    second->zoomIn();

    QVERIFY(setSettingByName(*fixture->settings, key, value));
    for (QTermWidget *terminal : {first, second}) {
        QTEST(size(terminal), "pointSize");
        QTEST(terminal->historySize(), "history");
        QTEST(terminal->getMargin(), "margin");
    }
}

QTEST_MAIN(TestLiveSettings)
#include "tst_livesettings.moc"
