// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QMessageBox>
#include <QWheelEvent>
#include <QMenu>
#include <QMenuBar>

#include <qtermwidget.h>

#include "support/modaltest.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "settings/settings.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Plain Ctrl+C and Ctrl+V, the tab keys and the terminal's context menu, driven by real key
// and mouse events that travel through the window system to the focused terminal.
class TestKeyHandling : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysWithoutSelection_data();
    void keysWithoutSelection();
    void menuBarKeys();
    void ctrlCInterruptsWithoutSelection();
    void ctrlCCopiesSelection_data();
    void ctrlCCopiesSelection();
    void typingDropsSelection_data();
    void typingDropsSelection();
    void ctrlKeysToTheProgramWhenTurnedOff();
    void f10ToTheProgramWhenTurnedOff();
    void ctrlVPastes();
    void selectionDoesNotFollowTabSwitch();
    void contextMenu_data();
    void contextMenu();
    void tabKeys_data();
    void tabKeys();
    void tabBarByKeyboard();
    void tabsMenuByKeyboard();
    void fullScreenProgramsKeepTheirKeys_data();
    void fullScreenProgramsKeepTheirKeys();
    void pasteAsksOnlyWithoutBracketedPaste_data();
    void pasteAsksOnlyWithoutBracketedPaste();
    void ctrlWheelZooms();

private:
    // A terminal running a script that prints `before` (printf's format), then a word, and then
    // notes every interrupt and every input line in files of the temporary directory.
    QTermWidget *openScriptTab(const QString &before = QString());
    void selectFirstWord(QTermWidget *terminal, bool announce = true);
    // The keys, other than modifiers, that reached the terminal while `action` ran.
    QList<int> keysSeen(QTermWidget *terminal, const std::function<void()> &action);
    void press(int key, Qt::KeyboardModifiers modifiers);

    QScopedPointer<WindowFixture> fixture;
    QScopedPointer<QTemporaryDir> dir;
};

static const char firstWord[] = "kelvoraword";

void TestKeyHandling::init()
{
    fixture.reset(new WindowFixture);
    QVERIFY(fixture->active);
    dir.reset(new QTemporaryDir);
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard-before"));
}

void TestKeyHandling::cleanup()
{
    fixture.reset();
    dir.reset();
}

QTermWidget *TestKeyHandling::openScriptTab(const QString &before)
{
    const QString script =
        writeScript(dir->filePath("prog.sh"), QStringLiteral(R"(cd '%1'
trap 'echo interrupted >> interrupts' INT
printf '%3'
echo %2
while read -r line; do echo "$line" >> input; done
)")
                                                  .arg(dir->path(), QLatin1String(firstWord), before)
                                                  .toUtf8());
    QTermWidget *terminal = fixture->openTab(script);
    // The word must be on screen before a test selects it; the data arrives through the event
    // loop, so nothing is missed by connecting now.
    QString received;
    connect(terminal, &QTermWidget::receivedData, this,
            [&received](const QString &text) { received += text; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(received.contains(QLatin1String(firstWord)), scaledTimeout(30000)); }();
    disconnect(terminal, &QTermWidget::receivedData, this, nullptr);
    return terminal;
}

void TestKeyHandling::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(fixture->window->windowHandle(), Qt::Key(key), modifiers);
}

// Selects the word. The display of this terminal library does not announce mouse
// selections; where `announce` is set the terminal announces it as copyAvailable(true).
void TestKeyHandling::selectFirstWord(QTermWidget *terminal, bool announce)
{
    terminal->setSelectionStart(0, 0);
    terminal->setSelectionEnd(0, int(strlen(firstWord)) - 1);
    QCOMPARE(terminal->selectedText(true).trimmed(), QString::fromLatin1(firstWord));
    if (announce)
        QVERIFY(QMetaObject::invokeMethod(terminal, "selectionChanged", Q_ARG(bool, true)));
}

QList<int> TestKeyHandling::keysSeen(QTermWidget *terminal, const std::function<void()> &action)
{
    QList<int> keys;
    const auto connection = connect(terminal, &QTermWidget::termKeyPressed, this, [&keys](QKeyEvent *event) {
        // A paste arrives as a key event without a key; modifiers arrive as keys of their own.
        static const QList<int> ignored = {0, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift};
        if (!ignored.contains(event->key()))
            keys << event->key();
    });
    action();
    disconnect(connection);
    return keys;
}

void TestKeyHandling::keysWithoutSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("reachesTerminal");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+Alt+V") << int(Qt::Key_V) << (Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("plain v") << int(Qt::Key_V) << Qt::KeyboardModifiers() << true;
    // Alt+letter is the shell's (forward-word, transpose), even where a menu has that access key.
    QTest::newRow("Alt+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Alt+T") << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Alt+H") << int(Qt::Key_H) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    // Next to the tab keys, these stay the terminal's: history scrolling, and Alt+0, which
    // goes to no tab.
    QTest::newRow("Shift+PgUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("plain PgDown") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Alt+0") << int(Qt::Key_0) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
}

// F10 opens the menu bar from a terminal; outside a terminal the access keys still work.
void TestKeyHandling::menuBarKeys()
{
    openScriptTab();
    QString opened;
    auto noteMenu = [&opened](QWidget *popup) {
        if (auto *menu = qobject_cast<QMenu *>(popup))
            opened = menu->title();
        popup->close();
    };
    whenModalShown(noteMenu);
    press(Qt::Key_F10, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(opened, QString("&File"), scaledTimeout(5000));

    QAction *focusSidebar = fixture->window->findChild<QAction *>("focusSidebarAction");
    QVERIFY(focusSidebar);
    focusSidebar->trigger();
    // No session saved yet: the keyboard lands on the offer to add one.
    // The window's own focus child: the application's may be none while a busy machine has
    // briefly taken the activation elsewhere.
    QWidget *focused = fixture->window->focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), QString("addFirstSessionButton"));
    opened.clear();
    whenModalShown(noteMenu);
    press(Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(opened, QString("&Edit"), scaledTimeout(5000));
}

void TestKeyHandling::keysWithoutSelection()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, reachesTerminal);
    QTermWidget *terminal = openScriptTab();
    const QList<int> seen = keysSeen(terminal, [&] { press(key, modifiers); });
    QCOMPARE(seen, reachesTerminal ? QList<int>{key} : QList<int>{});
}

void TestKeyHandling::ctrlCInterruptsWithoutSelection()
{
    openScriptTab();
    press(Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir->filePath("interrupts")), scaledTimeout(30000));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard-before"));
}

void TestKeyHandling::ctrlCCopiesSelection_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("announced by the terminal") << true;
    QTest::newRow("made with the mouse, not announced") << false;
}

void TestKeyHandling::ctrlCCopiesSelection()
{
    QFETCH(bool, announced);
    QTermWidget *terminal = openScriptTab();
    selectFirstWord(terminal, announced);
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_C, Qt::ControlModifier); }), QList<int>{});
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QString::fromLatin1(firstWord));

    // Copied once, the selection is gone, so the next Ctrl+C stops the program instead of
    // copying again.
    QVERIFY(terminal->selectedText(true).isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard-after"));
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_C, Qt::ControlModifier); }), QList<int>{Qt::Key_C});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir->filePath("interrupts")), scaledTimeout(30000));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard-after"));
}

void TestKeyHandling::typingDropsSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a letter") << int(Qt::Key_X) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("an arrow") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    // Looking back through the history, or a modifier on its own, is not typing.
    QTest::newRow("Shift+PgUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers() << true;
}

void TestKeyHandling::typingDropsSelection()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, kept);
    QTermWidget *terminal = openScriptTab();
    selectFirstWord(terminal, false);
    press(key, modifiers);
    QCOMPARE(terminal->selectedText(true).trimmed(), kept ? QString::fromLatin1(firstWord) : QString());
    // Ctrl+C then copies only what is still selected, and otherwise interrupts.
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_C, Qt::ControlModifier); }),
             kept ? QList<int>{} : QList<int>{Qt::Key_C});
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(),
             kept ? QString::fromLatin1(firstWord) : QStringLiteral("clipboard-before"));
}

// With "Ctrl+C and Ctrl+V copy and paste" off, both keys reach the program, also with a
// selection; Ctrl+Shift+C and Ctrl+Shift+V copy and paste.
void TestKeyHandling::ctrlKeysToTheProgramWhenTurnedOff()
{
    fixture->settings->setValue(SettingKeys::ctrlCopyPaste, false);
    QTermWidget *terminal = openScriptTab();
    selectFirstWord(terminal);
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); }),
             QList<int>{});
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QString::fromLatin1(firstWord));

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted-line"));
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_V, Qt::ControlModifier); }), QList<int>{Qt::Key_V});
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); }),
             QList<int>{});
    press(Qt::Key_Return, Qt::NoModifier);
    // The terminal took Ctrl+V as "insert the next character as it is", which changes nothing here.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(dir->filePath("input")), QByteArray("pasted-line\n"),
                              scaledTimeout(30000));

    selectFirstWord(terminal);
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_C, Qt::ControlModifier); }), QList<int>{Qt::Key_C});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir->filePath("interrupts")), scaledTimeout(30000));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted-line"));
}

// With "F10 opens the menu bar" off, F10 reaches the program and no menu opens; turned on
// again, F10 opens the menus at once.
void TestKeyHandling::f10ToTheProgramWhenTurnedOff()
{
    fixture->settings->setValue(SettingKeys::f10OpensMenu, false);
    QTermWidget *terminal = openScriptTab();
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_F10, Qt::NoModifier); }), QList<int>{Qt::Key_F10});
    // Shift+F10 with it: the program's too, not the terminal's menu.
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_F10, Qt::ShiftModifier); }), QList<int>{Qt::Key_F10});
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!fixture->window->menuBar()->activeAction());

    fixture->settings->setValue(SettingKeys::f10OpensMenu, true);
    QString opened;
    whenModalShown([&opened](QWidget *popup) {
        if (auto *menu = qobject_cast<QMenu *>(popup))
            opened = menu->title();
        popup->close();
    });
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_F10, Qt::NoModifier); }), QList<int>{});
    QTRY_COMPARE_WITH_TIMEOUT(opened, QString("&File"), scaledTimeout(5000));
}

void TestKeyHandling::ctrlVPastes()
{
    QTermWidget *terminal = openScriptTab();
    selectFirstWord(terminal); // a selection changes nothing for Ctrl+V
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted-line"));
    QCOMPARE(keysSeen(terminal, [&] { press(Qt::Key_V, Qt::ControlModifier); }), QList<int>{});
    press(Qt::Key_Return, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(dir->filePath("input")), QByteArray("pasted-line\n"),
                              scaledTimeout(30000));
}

void TestKeyHandling::selectionDoesNotFollowTabSwitch()
{
    QTermWidget *first = openScriptTab();
    selectFirstWord(first);
    QTermWidget *second = fixture->openTab(QStringLiteral("/bin/sh"));
    QTRY_VERIFY_WITH_TIMEOUT(terminalDisplay(second)->hasFocus(), scaledTimeout(10000));
    QCOMPARE(keysSeen(second, [&] { press(Qt::Key_C, Qt::ControlModifier); }), QList<int>{Qt::Key_C});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard-before"));
}

void TestKeyHandling::contextMenu_data()
{
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<int>("key"); // 0: a right click
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("right click, no selection") << false << 0 << Qt::KeyboardModifiers();
    QTest::newRow("right click, selection") << true << 0 << Qt::KeyboardModifiers();
    QTest::newRow("Menu key, selection") << true << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F10") << false << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestKeyHandling::contextMenu()
{
    QFETCH(bool, withSelection);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTermWidget *terminal = openScriptTab();
    if (withSelection)
        selectFirstWord(terminal);

    QStringList items;
    QList<bool> enabled;
    bool shortcutless = true;
    whenModalShown([&](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        if (!menu)
            return popup->close(), void();
        const auto actions = menu->actions();
        for (QAction *action : actions) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
            enabled << action->isEnabled();
            shortcutless = shortcutless && action->shortcut().isEmpty();
        }
        // "Copy" when it can, to show the item works; else just close the menu.
        if (actions.first()->isEnabled())
            actions.first()->trigger();
        menu->close();
    });
    QWidget *display = terminalDisplay(terminal);
    const QPoint inWindow = display->mapTo(fixture->window.data(), QPoint(100, 100));
    if (key)
        QCOMPARE(keysSeen(terminal, [&] { press(key, modifiers); }), QList<int>{});
    else
        QTest::mouseClick(fixture->window->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);

    QTRY_VERIFY_WITH_TIMEOUT(!items.isEmpty(), scaledTimeout(10000));
    QCOMPARE(items, QStringList({"Copy", "Paste", "-", "Clear", "-", "Find", "-", "Start Logging", "-",
                                 "Leave Pane Out of Broadcast"}));
    QCOMPARE(enabled, QList<bool>({withSelection, true, true, true, true, true, true, true, true, true}));
    QVERIFY(shortcutless);
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(),
             withSelection ? QString::fromLatin1(firstWord) : QStringLiteral("clipboard-before"));
}

void TestKeyHandling::tabKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("current");
    // Where the terminals opened first, second and third stand afterwards.
    QTest::addColumn<QList<int>>("order");
    const QList<int> same{0, 1, 2};
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+PgDown") << 0 << int(Qt::Key_PageDown) << ctrl << 1 << same;
    QTest::newRow("Ctrl+PgDown round the end") << 2 << int(Qt::Key_PageDown) << ctrl << 0 << same;
    QTest::newRow("Ctrl+PgUp round the start") << 0 << int(Qt::Key_PageUp) << ctrl << 2 << same;
    QTest::newRow("Ctrl+Tab still") << 1 << int(Qt::Key_Tab) << ctrl << 2 << same;
    QTest::newRow("Alt+1") << 2 << int(Qt::Key_1) << alt << 0 << same;
    QTest::newRow("Alt+2") << 0 << int(Qt::Key_2) << alt << 1 << same;
    QTest::newRow("Alt+4, no such tab") << 1 << int(Qt::Key_4) << alt << 1 << same;
    QTest::newRow("Alt+9, the last") << 0 << int(Qt::Key_9) << alt << 2 << same;
    QTest::newRow("Ctrl+Shift+PgDown") << 0 << int(Qt::Key_PageDown) << ctrlShift << 1 << QList<int>{1, 0, 2};
    QTest::newRow("Ctrl+Shift+PgUp") << 2 << int(Qt::Key_PageUp) << ctrlShift << 1 << QList<int>{0, 2, 1};
    QTest::newRow("Ctrl+Shift+PgUp at the start") << 0 << int(Qt::Key_PageUp) << ctrlShift << 0 << same;
    QTest::newRow("Ctrl+Shift+PgDown at the end") << 2 << int(Qt::Key_PageDown) << ctrlShift << 2 << same;
}

// The tab keys reach the window while a terminal has the focus, never the terminal itself,
// and the terminal current afterwards has the keyboard.
void TestKeyHandling::tabKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, current);
    QFETCH(QList<int>, order);
    const QList<QTermWidget *> opened = {openScriptTab(), fixture->openTab(QStringLiteral("/bin/sh")),
                                         fixture->openTab(QStringLiteral("/bin/sh"))};
    SessionTabManager *tabs = fixture->window->tabs();
    // The tab a terminal is in, wherever it has moved.
    auto tabOf = [tabs](const QTermWidget *terminal) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->sessionAt(i)->terminal() == terminal)
                return i;
        }
        return -1;
    };
    tabs->setCurrentIndex(start);
    QTermWidget *before = opened.at(start);
    QTRY_VERIFY_WITH_TIMEOUT(terminalDisplay(before)->hasFocus(), scaledTimeout(10000));

    QStringList titles;
    for (QTermWidget *terminal : opened)
        titles << tabs->tabText(tabOf(terminal));

    QCOMPARE(keysSeen(before, [&] { press(key, modifiers); }), QList<int>{});
    QCOMPARE(tabs->currentIndex(), current);
    QList<int> positions;
    for (QTermWidget *terminal : opened)
        positions << tabOf(terminal);
    QCOMPARE(positions, order);
    // A tab moved carries its title with it.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tabs->tabText(tabOf(opened.at(i))), titles.at(i));
    QTRY_VERIFY_WITH_TIMEOUT(terminalDisplay(tabs->currentTerminal())->hasFocus(), scaledTimeout(10000));
}

// Tab reaches the tab bar like any control; there the arrows pick a tab without leaving it,
// and Enter goes back to that tab's terminal.
void TestKeyHandling::tabBarByKeyboard()
{
    fixture->openTab(QStringLiteral("/bin/sh"));
    QTermWidget *second = fixture->openTab(QStringLiteral("/bin/sh"));
    SessionTabManager *tabs = fixture->window->tabs();
    QTabBar *bar = tabs->tabBar();
    QVERIFY(bar->focusPolicy() & Qt::TabFocus);
    tabs->setCurrentIndex(0);
    auto *lastOfSidebar = fixture->window->findChild<QWidget *>(QStringLiteral("newGroupButton"));
    lastOfSidebar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(lastOfSidebar->hasFocus(), scaledTimeout(10000));
    press(Qt::Key_Tab, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), scaledTimeout(10000));
    press(Qt::Key_Right, Qt::NoModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(bar->hasFocus());
    press(Qt::Key_Return, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(terminalDisplay(second)->hasFocus(), scaledTimeout(10000));
}

// The tab menu's commands have entries and keys of their own in the Tabs menu.
void TestKeyHandling::tabsMenuByKeyboard()
{
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTermWidget *first = fixture->openTab(QStringLiteral("/bin/sh"));
    SessionTabManager *tabs = fixture->window->tabs();
    QVERIFY(!windowAction(*fixture->window, "reconnectAction")->isEnabled()); // a local tab
    QVERIFY(!windowAction(*fixture->window, "closeOtherTabsAction")->isEnabled());

    // Asked again until the shell is up and in its folder.
    QTRY_COMPARE_WITH_TIMEOUT((press(Qt::Key_Y, ctrlShift), QGuiApplication::clipboard()->text()),
                              QDir::current().canonicalPath(), scaledTimeout(20000));
    QCOMPARE(keysSeen(first, [&] { press(Qt::Key_Y, ctrlShift); }), QList<int>{});

    press(Qt::Key_D, ctrlShift);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(windowAction(*fixture->window, "closeOtherTabsAction")->isEnabled());

    whenModalShown([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("renameTabEdit"))->setText(QStringLiteral("renamed"));
        pressButton(dialog, QStringLiteral("OK"));
    });
    press(Qt::Key_R, ctrlShift);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabTitle(1), QString("renamed"), scaledTimeout(10000));
    // The window's keys work again once the window is active again, which a desktop does itself.
    fixture->window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(fixture->window->isActiveWindow(), scaledTimeout(10000));

    press(Qt::Key_X, ctrlShift);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabTitle(0), QString("renamed"));

    // Quit closes the window as Alt+F4 does: idle shells ask nothing.
    press(Qt::Key_Q, ctrlShift);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture->window->isVisible(), scaledTimeout(10000));
    QCOMPARE(tabs->count(), 0);
}

void TestKeyHandling::fullScreenProgramsKeepTheirKeys_data()
{
    QTest::addColumn<QString>("screen"); // what the program printed before its word
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("reachesTerminal");
    const QString full = "\\033[?1049h", older = "\\033[?47h", back = "\\033[?1049h\\033[?1049l";
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // With a selection, as in vim's visual mode: at a prompt Ctrl+C would copy it.
    QTest::newRow("Ctrl+C, full screen") << full << int(Qt::Key_C) << ctrl << true;
    QTest::newRow("Ctrl+V, full screen") << full << int(Qt::Key_V) << ctrl << true;
    QTest::newRow("Ctrl+V, older alternate screen") << older << int(Qt::Key_V) << ctrl << true;
    QTest::newRow("Ctrl+Shift+V, full screen") << full << int(Qt::Key_V) << ctrlShift << false;
    QTest::newRow("Ctrl+Shift+C, full screen") << full << int(Qt::Key_C) << ctrlShift << false;
    QTest::newRow("Ctrl+C, back at the prompt") << back << int(Qt::Key_C) << ctrl << false;
    QTest::newRow("Ctrl+V, back at the prompt") << back << int(Qt::Key_V) << ctrl << false;
    // The plain zoom keys too; Ctrl+Shift+= zooms everywhere.
    QTest::newRow("Ctrl+=, full screen") << full << int(Qt::Key_Equal) << ctrl << true;
    QTest::newRow("Ctrl+-, full screen") << full << int(Qt::Key_Minus) << ctrl << true;
    QTest::newRow("Ctrl+=, at the prompt") << QString() << int(Qt::Key_Equal) << ctrl << false;
    QTest::newRow("Ctrl+0, at the prompt") << QString() << int(Qt::Key_0) << ctrl << false;
    QTest::newRow("Ctrl+Shift+=, full screen") << full << int(Qt::Key_Equal) << ctrlShift << false;
}

// A full-screen program (vim's visual block, less) gets plain Ctrl+C, Ctrl+V and the plain zoom
// keys; at a prompt they copy, paste and zoom.
void TestKeyHandling::fullScreenProgramsKeepTheirKeys()
{
    QFETCH(QString, screen);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, reachesTerminal);
    QTermWidget *terminal = openScriptTab(screen);
    TerminalSession *session = fixture->window->tabs()->currentSession();
    selectFirstWord(terminal);
    const int zoom = session->zoom();
    QCOMPARE(keysSeen(terminal, [&] { press(key, modifiers); }),
             reachesTerminal ? QList<int>{key} : QList<int>{});
    const bool zoomKey = key == Qt::Key_Equal || key == Qt::Key_Minus || key == Qt::Key_0;
    if (zoomKey && key != Qt::Key_0)
        QCOMPARE(session->zoom() != zoom, !reachesTerminal);
}

void TestKeyHandling::pasteAsksOnlyWithoutBracketedPaste_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("asked");
    const QString bracketed = "\\033[?2004h";
    // Rows after the first paste into a later terminal of the process, as a second tab or
    // window would; the whole paste must arrive there too, its last newline included.
    QTest::newRow("the program takes them bracketed") << bracketed << true << false;
    QTest::newRow("lines would run") << QString() << true << true;
    QTest::newRow("question turned off") << QString() << false << false;
}

// Several lines pasted ask first only where the program would run them as they arrive, and
// not at all with "Ask before pasting several lines" off.
void TestKeyHandling::pasteAsksOnlyWithoutBracketedPaste()
{
    QFETCH(QString, screen);
    QFETCH(bool, ask);
    QFETCH(bool, asked);
    fixture->settings->setValue(SettingKeys::confirmMultilinePaste, ask);
    openScriptTab(screen);
    QGuiApplication::clipboard()->setText(QStringLiteral("first\nsecond\n"));
    bool questioned = false;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&questioned] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->button(QMessageBox::Yes)) {
            questioned = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    answering.start(20);
    // Pasted as Ctrl+V pastes (which ctrlVPastes covers): the question leaves the window
    // without the keyboard for the next row.
    fixture->window->tabs()->currentSession()->paste();
    // Bracketed, the first line starts with the bracket's escape sequence.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(dir->filePath("input")).contains("second\n"), scaledTimeout(30000));
    answering.stop();
    QCOMPARE(questioned, asked);
}

// Ctrl with the wheel zooms the terminal under it, as the zoom keys do.
void TestKeyHandling::ctrlWheelZooms()
{
    QTermWidget *terminal = openScriptTab();
    TerminalSession *session = fixture->window->tabs()->currentSession();
    const int zoom = session->zoom();
    QWidget *display = terminalDisplay(terminal);
    auto wheel = [display](int delta) {
        const QPoint at(40, 40);
        QWheelEvent event(at, display->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(display, &event);
    };
    wheel(120);
    QCOMPARE(session->zoom(), zoom + 1);
    wheel(-120);
    wheel(-120);
    QCOMPARE(session->zoom(), zoom - 1);
}

QTEST_MAIN(TestKeyHandling)
#include "tst_keyhandling.moc"
