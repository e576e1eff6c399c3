// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>

#include <functional>

#include <qtermwidget.h>

#include "buildconfig.h"
#include "mainwindow/appearancecontroller.h"
#include "mainwindow/logcontroller.h"
#include "mainwindow/snippetcontroller.h"
#include "mainwindow/shortcutsdialog.h"
#include "mainwindow/sshimportcontroller.h"
#include "mainwindow/sshsessioncontroller.h"
#include "mainwindow/statusbarcontroller.h"
#include "mainwindow/terminalcommands.h"
#include "mainwindow/terminalkeyfilter.h"
#include "mainwindow/transfercontroller.h"
#include "mainwindow/updatecontroller.h"
#include "mainwindow/windowstatecontroller.h"
#include "mainwindow/workspaceautosave.h"
#include "preferences/preferencesdialog.h"
#include "secretsui/secretprompter.h"
#include "settings/jsonfile.h"
#include "ui/plaintext.h"
#include "settings/settings.h"
#include "ssh/recentdestinations.h"
#include "ssh/sshsessionstore.h"
#include "sshui/sshsidebarpanel.h"
#include "terminal/closeconfirmation.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/tablabel.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"
#include "terminal/workspacetabs.h"
#include "workspace/workspacestore.h"
#include "ui/noticebox.h"
#include "settings/isolatedtext.h"

namespace {

// One entry of a menu or the tool bar: a separator when `text` is null, else an action named
// `name` (tests and scripts find it by that name) that runs `run`. Alternative shortcuts are
// separated by "; ", the first is the one the menu shows.
struct Entry
{
    // Decoded as UTF-8, while `shortcut` and `name` are read as Latin-1, so those two must stay
    // plain ASCII.
    const char *text;
    const char *shortcut;
    const char *name;
    // Takes no argument: the checked state that QAction::triggered carries is dropped, so an entry
    // that depends on a state has to ask for it.
    std::function<void()> run;
};

// Shared by all the entry lists. Only its null `text` is looked at, and the other fields are not
// read for a separator.
const Entry separator{nullptr, nullptr, nullptr, nullptr};

// Appends one new action per entry, in list order. `target` owns the actions; `context` is the
// receiver of their signals, so an action stops running its function once `context` is destroyed.
void addEntries(QWidget *target, const QVector<Entry> &entries, QObject *context)
{
    for (const Entry &entry : entries) {
        auto *action = new QAction(target);
        if (!entry.text) {
            action->setSeparator(true);
        } else {
            action->setText(QString::fromUtf8(entry.text));
            action->setObjectName(QLatin1String(entry.name));
            // The split needs the semicolon and the space: "Ctrl+Shift+=; Ctrl+=; Ctrl++" becomes
            // three sequences, with Ctrl+Shift+= as the primary one.
            action->setShortcuts(QKeySequence::listFromString(QLatin1String(entry.shortcut)));
            // The connection keeps its own copy of the function, so callers may pass a temporary
            // list that is gone when the action is triggered.
            QObject::connect(action, &QAction::triggered, context, entry.run);
        }
        target->addAction(action);
    }
}

// The maker's web address; a bare host name is taken as an HTTPS address.
QUrl websiteUrl()
{
    // The address comes from the build configuration. A bare host name parses without a scheme,
    // and such a URL would be taken as a relative one, so the text is parsed a second time with
    // the scheme in front.
    const QString text = QStringLiteral(KELVORA_WEBSITE_URL);
    const QUrl url(text, QUrl::TolerantMode);
    return url.scheme().isEmpty() ? QUrl(QStringLiteral("https://") + text, QUrl::TolerantMode) : url;
}

} // namespace

// Order matters throughout: the tab manager comes before the controllers that are handed it, the
// shared actions before the menus that hold them, and the signals are connected once everything
// their slots touch exists. The model's objects are only pointed to, not owned.
MainWindow::MainWindow(const Model &model, QWidget *parent)
    : QMainWindow(parent), settings(model.settings), version(model.version), sessionStore(model.sessionStore),
      workspaceStore(model.workspaceStore)
{
    setWindowTitle(QStringLiteral("Kelvora"));
    resize(900, 600);

    tabManager = new SessionTabManager(settings, this);
    tabManager->setObjectName(QStringLiteral("tabManager"));
    tabManager->launcher()->setSessionStore(sessionStore);
    secretPrompter = new SecretPrompter(this);
    secretPrompter->setSessionStore(sessionStore);
    // Connects two parts that don't know each other: the launcher asks this function for a
    // terminal's environment, and the prompter answers. The prompter's pointer is captured by
    // value, so the function doesn't depend on the window's member.
    tabManager->launcher()->setAskpassEnvironment(
        [prompter = secretPrompter](QTermWidget *terminal, const SSHSession &destination) {
            return prompter->environmentFor(terminal, destination);
        });
    sidebar = new SSHSidebarPanel(sessionStore, this);
    sidebar->setObjectName(QStringLiteral("sshSidebar"));

    commands = new TerminalCommands(settings, tabManager, this);
    // Built after `commands`, which it is given.
    keyFilter = new TerminalKeyFilter(settings, commands, this);
    sessions = new SSHSessionController(sessionStore, tabManager, this);
    transfers = new TransferController(tabManager, this);
    // The same two action objects go into the Tabs menu later, so the key filter and the menu
    // share one text, shortcut and enabled state.
    keyFilter->setPaneActions({transfers->uploadAction(), transfers->downloadAction()});
    // Deleting a session happens in the session controller, so the prompter learns of it only
    // through this signal.
    connect(sessions, &SSHSessionController::sessionDeleted, secretPrompter, &SecretPrompter::forgetSession);
    imports = new SSHImportController(sessionStore, sidebar, this);
    updates = new UpdateController(model.updateChecker, this);
    appearance = new AppearanceController(settings, tabManager, this);
    windowState = new WindowStateController(settings, this);
    autosave = new WorkspaceAutosave(settings, tabManager, workspaceStore, this);
    snippetControl = new SnippetController(tabManager, this);
    logs = new LogController(this);

    // The panel and broadcast actions are made before setupMenus(), which puts them into the View
    // menu and would otherwise add null pointers.
    setupLayout();
    setupPanelAction();
    setupBroadcastAction();
    setupMenus();
    setupToolbar();
    // Made before connectParts(), because onTerminalChanged() refreshes it without a null check.
    statusFields = new StatusBarController(tabManager, sessionStore, statusBar());
    appearance->applyTheme();
    connectParts();
    // Last, so that the saved state meets finished widgets and connected signals.
    windowState->restore();
}

void MainWindow::setupLayout()
{
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    // The order of the two calls sets the indexes used below: 0 is the sidebar, 1 the tabs. The
    // splitter becomes the parent of both.
    splitter->addWidget(sidebar);
    splitter->addWidget(tabManager);
    // A wider window widens the terminals; the sidebar keeps the width it was dragged to.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Dragging the handle cannot shrink either side to nothing, so the sidebar disappears only
    // when it is hidden, as the panel action does, and the check mark stays true.
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    // The two add up to the 900 pixels of the window's initial width.
    splitter->setSizes({220, 680});
    setCentralWidget(splitter);
    // Tab goes from the sidebar's last button to the tabs, then into the terminal.
    if (QWidget *last = sidebar->findChild<QWidget *>(QStringLiteral("newGroupButton")))
        setTabOrder(last, tabManager->tabBar());
}

void MainWindow::setupPanelAction()
{
    sshPanelAction = new QAction(QStringLiteral("SSH Sessions Panel"), this);
    sshPanelAction->setObjectName(QStringLiteral("sshPanelAction"));
    sshPanelAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    sshPanelAction->setCheckable(true);
    // Set before the connection below, so the initial tick doesn't call setVisible().
    sshPanelAction->setChecked(true);
    // Connected to toggled, not triggered, so that showSidebar() can show the panel by setting the
    // check mark from code.
    connect(sshPanelAction, &QAction::toggled, sidebar, &QWidget::setVisible);
}

void MainWindow::setupBroadcastAction()
{
    // Per tab: the check mark follows the current tab, and only a click changes a tab's state.
    broadcastAction = new QAction(QStringLiteral("Broadcast Input to All Panes"), this);
    broadcastAction->setObjectName(QStringLiteral("broadcastAction"));
    broadcastAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    broadcastAction->setCheckable(true);
    // triggered comes from a click or the shortcut, not from setChecked(). The update from
    // broadcastingChanged below therefore cannot come back here as a new request.
    connect(broadcastAction, &QAction::triggered, commands, &TerminalCommands::setBroadcasting);
    connect(tabManager, &SessionTabManager::broadcastingChanged, broadcastAction, &QAction::setChecked);

    broadcastAllTabsAction = new QAction(QStringLiteral("Broadcast to All Tabs"), this);
    broadcastAllTabsAction->setObjectName(QStringLiteral("broadcastAllTabsAction"));
    broadcastAllTabsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    broadcastAllTabsAction->setCheckable(true);
    // The same split as above: the user's action goes out through triggered, and the tab manager's
    // state comes back through setChecked().
    connect(broadcastAllTabsAction, &QAction::triggered, commands, &TerminalCommands::setBroadcastingAllTabs);
    connect(tabManager, &SessionTabManager::broadcastingAllTabsChanged, broadcastAllTabsAction,
            &QAction::setChecked);

    // The check mark follows the focused pane.
    excludeFromBroadcastAction = new QAction(QStringLiteral("Leave Pane Out of Broadcast"), this);
    excludeFromBroadcastAction->setObjectName(QStringLiteral("excludeFromBroadcastAction"));
    excludeFromBroadcastAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    excludeFromBroadcastAction->setCheckable(true);
    connect(excludeFromBroadcastAction, &QAction::triggered, commands,
            &TerminalCommands::setBroadcastExcluded);
    // The state belongs to the pane, so it is read again whenever another terminal becomes
    // current. A click needs no such update, as a checkable action flips its own mark.
    connect(tabManager, &SessionTabManager::currentTerminalChanged, excludeFromBroadcastAction,
            [this] { excludeFromBroadcastAction->setChecked(commands->isBroadcastExcluded()); });
}

// Builds the menus in the order the menu bar shows them. Several entries are placed by index or by
// the name of a neighbour, so moving or renaming entries can affect code further down.
void MainWindow::setupMenus()
{
    // The menu bar owns the menu, and the window is the context of its entries. An ampersand in
    // the title marks the access key, which is why "T&ools" answers to O and leaves T to "&Tabs".
    auto menu = [this](const char *title, const char *name, const QVector<Entry> &entries) {
        QMenu *added = menuBar()->addMenu(QString::fromUtf8(title));
        added->setObjectName(QLatin1String(name));
        addEntries(added, entries, this);
        return added;
    };
    QMenu *file = menu(
        "&File", "fileMenu",
        {{"New Tab", "Ctrl+Shift+T", "newTabAction", [this] { commands->newTab(); }},
         {"Close Tab", "", "closeTabAction", [this] { commands->closeTab(); }},
         separator,
         {"SSH Connect...", "Ctrl+Shift+S", "sshConnectAction", [this] { connectWithForm(); }},
         {"Import SSH Config...", "", "importSSHConfigAction", [this] { imports->importSSHConfig(); }},
         {"Import from Remmina...", "", "importRemminaAction", [this] { imports->importRemmina(); }},
         {"Import Kelvora Sessions...", "", "importKelvoraAction",
          [this] { imports->importKelvoraSessions(); }},
         {"Export Sessions...", "", "exportSessionsAction", [this] { imports->exportSessions(statusBar()); }},
         separator,
         // Alt+F4 as well, which the window manager may keep for itself.
         {"Quit", "Ctrl+Shift+Q; Alt+F4", "quitAction", [this] { close(); }}});
    menu("&Edit", "editMenu",
         {{"Copy", "Ctrl+Shift+C", "copyAction", [this] { commands->copy(); }},
          {"Paste", "Ctrl+Shift+V", "pasteAction", [this] { commands->paste(); }},
          separator,
          {"Find", "Ctrl+Shift+F", "findAction", [this] { commands->find(); }},
          separator,
          {"Clear", "", "clearAction", [this] { commands->clear(); }}});
    // Starts empty so that the panel action, which already exists, can be its first entry.
    QMenu *view = menu("&View", "viewMenu", {});
    view->addAction(sshPanelAction);
    addEntries(
        view,
        {{"Focus SSH Sessions", "Ctrl+Shift+J", "focusSidebarAction",
          [this] {
              // Shown first, because a hidden widget cannot hold the keyboard focus.
              showSidebar();
              sidebar->focusSessions();
          }},
         {"Filter Sessions", "Ctrl+Shift+K", "filterSessionsAction",
          [this] {
              showSidebar();
              sidebar->focusFilter();
          }},
         separator,
         {"Split Right", "Ctrl+Shift+E", "splitRightAction", [this] { commands->splitRight(); }},
         {"Split Down", "Ctrl+Shift+O", "splitDownAction", [this] { commands->splitDown(); }},
         {"Close Pane", "Ctrl+Shift+W", "closePaneAction", [this] { commands->closePane(); }},
         // Alt+Shift with an arrow: shells and full-screen programs hardly ever ask for it.
         {"Focus Pane Left", "Alt+Shift+Left", "focusPaneLeftAction", [this] { commands->focusPaneLeft(); }},
         {"Focus Pane Right", "Alt+Shift+Right", "focusPaneRightAction",
          [this] { commands->focusPaneRight(); }},
         {"Focus Pane Above", "Alt+Shift+Up", "focusPaneUpAction", [this] { commands->focusPaneUp(); }},
         {"Focus Pane Below", "Alt+Shift+Down", "focusPaneDownAction", [this] { commands->focusPaneDown(); }},
         separator,
         // The plain Ctrl ones go to a full-screen program instead (see TerminalKeyFilter).
         {"Zoom In", "Ctrl+Shift+=; Ctrl+=; Ctrl++", "zoomInAction", [this] { commands->zoomIn(); }},
         {"Zoom Out", "Ctrl+Shift+-; Ctrl+-", "zoomOutAction", [this] { commands->zoomOut(); }},
         {"Reset Zoom", "Ctrl+Shift+0; Ctrl+0", "resetZoomAction", [this] { commands->zoomReset(); }},
         separator,
         {"Full Screen", "F11", "fullScreenAction", [this] { toggleFullscreen(); }}},
        this);
    // Entry has no field for a check mark, so the action is looked up by its name and made
    // checkable afterwards.
    view->findChild<QAction *>(QStringLiteral("fullScreenAction"))->setCheckable(true);
    // How the sidebar lists sessions, next to the other sidebar entries.
    QMenu *order = new QMenu(QStringLiteral("Sort Sessions"), view);
    order->setObjectName(QStringLiteral("sortSessionsMenu"));
    order->menuAction()->setObjectName(QStringLiteral("sortSessionsMenuAction"));
    // Index 3 is the first separator: the panel action is 0, Focus SSH Sessions 1 and Filter
    // Sessions 2. The submenu goes in front of it and so ends the sidebar's section. An entry
    // added or removed above needs a new index here, and this has to run before anything else is
    // inserted higher up.
    view->insertMenu(view->actions().at(3), order);
    // A QActionGroup is exclusive by default, so ticking one order unticks the other.
    auto *orders = new QActionGroup(order);
    // The second string does three jobs: it ends the action's object name, it is the value written
    // to the settings, and applySessionOrder() compares it to choose the tick.
    const std::pair<const char *, const char *> choices[] = {{"By Name", "name"},
                                                             {"Manual (Drag to Arrange)", "manual"}};
    for (const auto &choice : choices) {
        QAction *action = order->addAction(QString::fromUtf8(choice.first));
        action->setObjectName(QStringLiteral("sortSessions_%1").arg(QLatin1String(choice.second)));
        action->setData(QLatin1String(choice.second));
        action->setCheckable(true);
        orders->addAction(action);
        // Only the setting is written here. The sidebar is reordered when settingsChanged reaches
        // onSettingsChanged(), the same path a change from elsewhere takes. Using triggered keeps
        // the setChecked() calls of applySessionOrder() from writing the setting again.
        connect(action, &QAction::triggered, this, [this, action] {
            settings->setValue(SettingKeys::sshSessionOrder, action->data().toString());
        });
    }
    // Must be set before applySessionOrder(), which loops over this group.
    sessionOrderActions = orders;
    applySessionOrder();
    // Each insertion goes directly before Zoom In, so the three actions keep the order of these
    // calls. The separator already above Zoom In opens their section, and the one inserted after
    // them closes it.
    view->insertAction(view->findChild<QAction *>(QStringLiteral("zoomInAction")), broadcastAction);
    view->insertAction(view->findChild<QAction *>(QStringLiteral("zoomInAction")), broadcastAllTabsAction);
    view->insertAction(view->findChild<QAction *>(QStringLiteral("zoomInAction")),
                       excludeFromBroadcastAction);
    view->insertSeparator(view->findChild<QAction *>(QStringLiteral("zoomInAction")));
    menu(
        "&Tabs", "tabsMenu",
        {{"Next Tab", "Ctrl+Tab; Ctrl+PgDown", "nextTabAction", [this] { commands->nextTab(); }},
         {"Previous Tab", "Ctrl+Shift+Tab; Ctrl+PgUp", "previousTabAction", [this] { commands->prevTab(); }},
         separator,
         {"Move Tab Left", "Ctrl+Shift+PgUp", "moveTabLeftAction", [this] { commands->moveTabLeft(); }},
         {"Move Tab Right", "Ctrl+Shift+PgDown", "moveTabRightAction", [this] { commands->moveTabRight(); }},
         separator,
         // Ctrl+Shift with a letter: a terminal sends programs the same as Ctrl with it.
         {"Rename Tab...", "Ctrl+Shift+R", "renameTabAction", [this] { commands->renameTab(); }},
         {"Duplicate Tab", "Ctrl+Shift+D", "duplicateTabAction", [this] { commands->duplicateTab(); }},
         {"Close Other Tabs", "Ctrl+Shift+X", "closeOtherTabsAction", [this] { commands->closeOtherTabs(); }},
         {"Reconnect", "Ctrl+Shift+N", "reconnectAction", [this] { commands->reconnect(); }},
         {"Copy Working Directory", "Ctrl+Shift+Y", "copyWorkingDirectoryAction",
          [this] { commands->copyWorkingDirectory(); }}});
    // The lookup depends on the object name given in the call above.
    QMenu *tabs = menuBar()->findChild<QMenu *>(QStringLiteral("tabsMenu"));
    tabs->addSeparator();
    tabs->addActions({transfers->uploadAction(), transfers->downloadAction()});
    // The call's place puts the snippets between Tabs and Tools. QMenuBar does not take ownership
    // of a menu that is passed in, so the menu stays with its maker.
    menuBar()->addMenu(snippetControl->menu());
    QMenu *tools = menu("T&ools", "toolsMenu",
                        {{"Start Logging", "", "toggleLoggingAction", [this] { commands->toggleLogging(); }},
                         {"Open Log Folder", "", "openLogFolderAction", [this] { logs->openLogFolder(); }},
                         separator,
                         {"Preferences...", "", "preferencesAction", [this] { showPreferences(); }}});
    // The entry says what it does to the current pane.
    connect(tools, &QMenu::aboutToShow, this, [this, tools] {
        // Asked for each time the menu opens, so the text needs no updates when the current pane
        // changes or logging starts or stops elsewhere.
        tools->findChild<QAction *>(QStringLiteral("toggleLoggingAction"))
            ->setText(commands->currentLogging() ? QStringLiteral("Stop Logging")
                                                 : QStringLiteral("Start Logging"));
    });
    menu("&Help", "helpMenu",
         {{"Keyboard Shortcuts", "", "shortcutsAction", [this] { showShortcuts(); }},
          separator,
          {"Check for Updates...", "", "checkUpdatesAction", [this] { updates->checkForUpdates(); }},
          separator,
          {"About Kelvora", "", "aboutAction", [this] { showAbout(); }}});

    // Alt+1 to Alt+8 go to that tab, Alt+9 to the last: window keys without a menu entry of
    // their own, which Keyboard Shortcuts lists.
    for (int number = 1; number <= 9; ++number) {
        auto *goTo = new QAction(
            number < 9 ? QStringLiteral("Go to Tab %1").arg(number) : QStringLiteral("Go to Last Tab"), this);
        goTo->setObjectName(number < 9 ? QStringLiteral("goToTab%1Action").arg(number)
                                       : QStringLiteral("goToLastTabAction"));
        // Qt's digit keys have consecutive codes, so Key_0 plus 3 is Key_3.
        goTo->setShortcut(QKeySequence(Qt::ALT | (Qt::Key_0 + number)));
        // Tabs count from 0: Alt+3 passes 2 and Alt+8 passes 7, while 9 passes -1 for the last
        // tab, however many there are.
        connect(goTo, &QAction::triggered, commands,
                [this, number] { commands->goToTab(number < 9 ? number - 1 : -1); });
        // A shortcut works only once its action has been added to a widget, and these have no menu
        // to do that.
        addAction(goTo);
    }

    // F10 opens the menu bar from anywhere, terminals included, which keep Alt+letter: the
    // File menu open, its first entry highlighted, as an access key would.
    addEntries(this,
               {{"Open the Menu Bar", "F10", "menuBarKeyAction",
                 [this, file] {
                     // The menu has to be open before an entry in it is highlighted. value(0)
                     // gives null for an empty list, where at(0) would be out of range.
                     menuBar()->setActiveAction(file->menuAction());
                     file->setActiveAction(file->actions().value(0));
                 }}},
               this);
}

// These are separate actions with names of their own, so looking up a menu action by name cannot
// find a button instead. A shortcut repeated here would be ambiguous in Qt, and neither action
// would run.
void MainWindow::setupToolbar()
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Main"));
    toolbar->setObjectName(QStringLiteral("mainToolBar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(16, 16));
    addEntries(toolbar,
               {{"New Tab", "", "toolNewTabAction", [this] { commands->newTab(); }},
                {"SSH Connect", "", "toolSSHConnectAction", [this] { connectWithForm(); }},
                separator,
                {"Copy", "", "toolCopyAction", [this] { commands->copy(); }},
                {"Paste", "", "toolPasteAction", [this] { commands->paste(); }},
                separator,
                {"Zoom In", "", "toolZoomInAction", [this] { commands->zoomIn(); }},
                {"Zoom Out", "", "toolZoomOutAction", [this] { commands->zoomOut(); }}},
               this);
}

// Runs after the menus, tool bar and status fields are built: enableTabActions() uses what it
// finds by name without a null check, so an earlier signal would crash it.
void MainWindow::connectParts()
{
    connect(tabManager, &SessionTabManager::currentTerminalChanged, this, &MainWindow::onTerminalChanged);
    connect(tabManager, &SessionTabManager::tabCountChanged, this, &MainWindow::enableTabActions);
    connect(tabManager, &SessionTabManager::currentTabNameChanged, this, &MainWindow::showTabName);
    connect(settings, &Settings::settingsChanged, appearance, &AppearanceController::onSettingsChanged);
    connect(settings, &Settings::settingsChanged, this, &MainWindow::onSettingsChanged);
    // The sidebar only asks; the session controller carries out what concerns sessions and groups.
    connect(sidebar, &SSHSidebarPanel::connectRequested, sessions, &SSHSessionController::connectSession);
    // Goes through the window rather than straight to the controller, because a successful
    // connection must also be added to the recent destinations.
    connect(sidebar, &SSHSidebarPanel::quickConnectRequested, this, &MainWindow::onQuickConnect);
    connect(sidebar, &SSHSidebarPanel::editSessionRequested, sessions, &SSHSessionController::editSession);
    connect(sidebar, &SSHSidebarPanel::editGroupRequested, sessions, &SSHSessionController::editGroup);
    connect(sidebar, &SSHSidebarPanel::deleteSessionRequested, sessions,
            &SSHSessionController::deleteSession);
    connect(sidebar, &SSHSidebarPanel::deleteGroupRequested, sessions, &SSHSessionController::deleteGroup);
    connect(sidebar, &SSHSidebarPanel::newSessionRequested, sessions, &SSHSessionController::newSession);
    connect(sidebar, &SSHSidebarPanel::newGroupRequested, sessions, &SSHSessionController::newGroup);
    connect(sidebar, &SSHSidebarPanel::duplicateSessionRequested, sessions,
            &SSHSessionController::duplicateSession);
    connect(sidebar, &SSHSidebarPanel::moveSessionRequested, sessions, &SSHSessionController::moveSession);
    connect(sidebar, &SSHSidebarPanel::placeSessionRequested, sessions, &SSHSessionController::placeSession);
    connect(sidebar, &SSHSidebarPanel::placeGroupRequested, sessions, &SSHSessionController::placeGroup);
    connect(sidebar, &SSHSidebarPanel::openSessionsRequested, sessions,
            &SSHSessionController::connectSessions);
    connect(sidebar, &SSHSidebarPanel::openSessionsInOneTabRequested, sessions,
            &SSHSessionController::connectSessionsInOneTab);
    connect(sidebar, &SSHSidebarPanel::runCommandRequested, sessions, &SSHSessionController::runCommand);
    connect(sidebar, &SSHSidebarPanel::importSSHConfigRequested, imports,
            &SSHImportController::importSSHConfig);
    // settingsChanged reports changes only, so the list already stored is handed over once here.
    sidebar->setRecentDestinations(settings->value(SettingKeys::quickConnectRecent));
    // Gives the keyboard back to the terminal when the filter is left. With no tab open there is
    // no terminal, and the focus stays as it is.
    connect(sidebar, &SSHSidebarPanel::filterDismissed, this, [this] {
        if (QTermWidget *term = tabManager->currentTerminal())
            term->setFocus(Qt::ShortcutFocusReason);
    });
    // Shown later, never from inside the write that failed.
    connect(JsonFile::reporter(), &JsonFile::Reporter::writeFailed, this, &MainWindow::onWriteFailed,
            Qt::QueuedConnection);
}

void MainWindow::onWriteFailed(const QString &path, const QString &error)
{
    // Both values go into one arg() call, which fills them in a single pass: a path that happens
    // to contain "%2" stays as it is instead of receiving the error text.
    showPlainMessage(
        this, QMessageBox::Warning, QStringLiteral("Kelvora"),
        QStringLiteral("Could not save %1:\n%2\n\nKelvora keeps your changes and saves them with "
                       "the next save that works; changes still unsaved when Kelvora closes "
                       "are lost.")
            .arg(path, error));
}

bool MainWindow::restoreWorkspace()
{
    // False tells the caller that no tab was opened, so it can fall back on openInitialTab().
    if (!settings->value(SettingKeys::restoreWorkspace))
        return false;
    const WorkspaceState state = workspaceStore->load();
    if (!state.leftOver.isEmpty()) {
        auto *notice = new NoticeBox(this, QMessageBox::Information, QStringLiteral("Restore Tabs"),
                                     QStringLiteral("leftOverNotice"));
        // Each arg() fills the lowest marker still left, so the calls must follow the numbering.
        // Chaining is fine here because all four values are numbers and cannot contain a marker.
        notice->show(QStringLiteral("session.json asks for more than %1 terminals. The first %2 tabs are "
                                    "open; the other %3 tabs (%4 terminals) were not opened. They stay in "
                                    "the file.")
                         .arg(WorkspaceState::maximumTerminals)
                         .arg(state.tabs.size())
                         .arg(state.leftOver.size())
                         .arg(state.leftOverTerminals));
    }
    return WorkspaceTabs::restore(*tabManager, state);
}

void MainWindow::openInitialTab(const QString &shell, const QString &directory)
{
    // Does nothing once a tab exists, so it can be called after restoreWorkspace() whatever that
    // returned.
    if (tabManager->count() == 0)
        tabManager->newTerminalTab(shell, directory);
}

// Every close passes through here, the Quit entry and closeKeepingTabs() included. The order is
// save, ask, stop the autosave, close the tabs, then report.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // Everything worth keeping is written first, so it is saved even when the user then
    // decides to keep the window open.
    sidebar->saveExpandedState();
    if (settings->value(SettingKeys::autoSaveWorkspace)) {
        const WorkspaceState state = WorkspaceTabs::capture(*tabManager);
        // Marked as saved only when the write worked; after a failure the autosave isn't told that
        // this state is on disk.
        if (workspaceStore->save(state))
            autosave->markSaved(state);
    }
    windowState->save();

    // With the flag set, the condition ends at its first half: no question is asked and the
    // running programs aren't looked up.
    if (!closingKeepingTabs &&
        !CloseConfirmation::mayCloseWindow(this, settings, tabManager->runningPrograms())) {
        // The window and its tabs stay as they were, and the autosave goes on because it is
        // stopped only further down.
        event->ignore();
        return;
    }
    // What was saved above is what the next start restores: closing the tabs is not a change.
    autosave->stop();
    tabManager->closeAllTabs();
    event->accept();
    // Comes last, when the state is saved and the tabs are closed, since the receiver may end the
    // program. A refused close never gets here.
    emit closed();
}

void MainWindow::closeKeepingTabs()
{
    // Set before close(), which delivers the close event before it returns, so closeEvent()
    // already finds the flag.
    closingKeepingTabs = true;
    // The close question may be open already: the session ends whatever the answer would be.
    if (!CloseConfirmation::answerWindowQuestion(this))
        close();
}

void MainWindow::onTerminalChanged(QTermWidget *term)
{
    // Called for a null terminal too, so that the filter hears when no terminal is left.
    keyFilter->watch(term);
    // Arrows on the focused tab bar pick a tab without leaving it.
    if (term && !tabManager->isChoosingFromTabBar())
        term->setFocus(Qt::OtherFocusReason);
    statusFields->refresh();
    enableTabActions();
}

void MainWindow::enableTabActions()
{
    // Null when there is no current session, which each test below allows for. This runs on a
    // change of terminal, of tab count or of the remote folder.
    TerminalSession *session = tabManager->currentSession();
    // Disabling an action also turns off its shortcut. Without a session, or with a local one,
    // there is nothing to reconnect.
    findChild<QAction *>(QStringLiteral("reconnectAction"))->setEnabled(session && session->isSsh());
    // Off in one case only: an SSH session whose remote folder is still empty. A local session, or
    // none at all, leaves it on.
    findChild<QAction *>(QStringLiteral("copyWorkingDirectoryAction"))
        ->setEnabled(!session || !session->isSsh() || !session->remoteFolder().isEmpty());
    // The old connection goes first; otherwise each run would add another, and panes left behind
    // would keep calling this method. On the first run the handle is empty and the call does
    // nothing. Replacing the connection from inside the slot it calls is allowed in Qt.
    disconnect(folderWatch);
    if (session)
        folderWatch =
            connect(session, &TerminalSession::remoteFolderChanged, this, &MainWindow::enableTabActions);
    findChild<QAction *>(QStringLiteral("closeOtherTabsAction"))->setEnabled(tabManager->count() > 1);
}

void MainWindow::showTabName(const QString &name)
{
    setWindowTitle(TabLabel::windowTitle(name));
}

void MainWindow::toggleFullscreen()
{
    // Decided by the window's real state, not by the check mark of the menu entry.
    isFullScreen() ? showNormal() : showFullScreen();
}

void MainWindow::showSidebar()
{
    // Goes through the action so that the tick and the panel agree. When it is already ticked no
    // signal is sent and nothing changes.
    sshPanelAction->setChecked(true);
}

void MainWindow::showPreferences()
{
    // exec() blocks here while events still run, so a setting changed in the dialog reaches the
    // window through settingsChanged.
    PreferencesDialog dialog(settings, this);
    dialog.exec();
}

void MainWindow::showShortcuts()
{
    ShortcutsDialog dialog(this);
    dialog.exec();
}

void MainWindow::showAbout()
{
    // The message is rich text, so the version, the link and the host are all escaped before they
    // go into it. The link carries the full encoded address, while the reader sees only the host.
    const QUrl website = websiteUrl();
    QMessageBox::about(this, QStringLiteral("About Kelvora"),
                       QStringLiteral("<h2>Kelvora v%1</h2>"
                                      "<p>A terminal emulator by Quillmark</p>"
                                      "<p><a href=\"%2\">%3</a></p>")
                           .arg(version.toHtmlEscaped(), website.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                website.host().toHtmlEscaped()));
}

void MainWindow::onQuickConnect(const QString &input)
{
    // A destination that did not lead to a connection stays out of the recent list.
    if (sessions->quickConnect(input))
        rememberDestination(input);
}

void MainWindow::connectWithForm()
{
    // An empty result means there is nothing to remember, for instance no connection was made.
    const QString destination = sessions->connectForm(settings->value(SettingKeys::quickConnectRecent));
    if (!destination.isEmpty())
        rememberDestination(destination);
}

void MainWindow::rememberDestination(const QString &destination)
{
    // Writes the new list to the settings only. The sidebar receives it from onSettingsChanged(),
    // so this needs no call of its own.
    settings->setValue(
        SettingKeys::quickConnectRecent,
        RecentDestinations::remember(settings->value(SettingKeys::quickConnectRecent), destination));
}

void MainWindow::onSettingsChanged(const QStringList &keys)
{
    // Also what another running instance chose.
    if (keys.contains(QLatin1String(SettingKeys::sshSessionOrder.key)))
        applySessionOrder();
    // A separate test, not an else: one signal can name both keys.
    if (keys.contains(QLatin1String(SettingKeys::quickConnectRecent.key)))
        sidebar->setRecentDestinations(settings->value(SettingKeys::quickConnectRecent));
}

void MainWindow::applySessionOrder()
{
    // Anything but "name" is the file's own order, which is what older versions show.
    const bool byName = settings->value(SettingKeys::sshSessionOrder) == QLatin1String("name");
    // Needs the sidebar and the action group, so setupMenus() is the earliest caller.
    sidebar->setOrder(byName ? SSHSidebarPanel::Order::ByName : SSHSidebarPanel::Order::Manual);
    // Both sides are yes-or-no, so exactly one entry is ticked. With "name" set, By Name gives
    // true == true and Manual false == true. With "manual" or an unknown value, By Name gives true
    // == false and Manual false == false, so Manual gets the tick.
    for (QAction *action : sessionOrderActions->actions())
        action->setChecked((action->data().toString() == QLatin1String("name")) == byName);
}
