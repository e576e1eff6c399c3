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
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <functional>

#include <qtermwidget.h>

#include "buildconfig.h"
#include "mainwindow/appearancecontroller.h"
#include "mainwindow/shortcutsdialog.h"
#include "mainwindow/sshimportcontroller.h"
#include "mainwindow/sshsessioncontroller.h"
#include "mainwindow/statusbarcontroller.h"
#include "mainwindow/terminalcommands.h"
#include "mainwindow/terminalkeyfilter.h"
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
#include "update/updatechecker.h"

namespace {

// One entry of a menu or the tool bar: a separator when `text` is null, else an action named
// `name` (tests and scripts find it by that name) that runs `run`. Alternative shortcuts are
// separated by "; ", the first is the one the menu shows.
struct Entry
{
    const char *text;
    const char *shortcut;
    const char *name;
    std::function<void()> run;
};

const Entry separator{nullptr, nullptr, nullptr, nullptr};

void addEntries(QWidget *target, const QVector<Entry> &entries, QObject *context)
{
    for (const Entry &entry : entries) {
        auto *action = new QAction(target);
        if (!entry.text) {
            action->setSeparator(true);
        } else {
            action->setText(QString::fromUtf8(entry.text));
            action->setObjectName(QLatin1String(entry.name));
            action->setShortcuts(QKeySequence::listFromString(QLatin1String(entry.shortcut)));
            QObject::connect(action, &QAction::triggered, context, entry.run);
        }
        target->addAction(action);
    }
}

// The maker's web address; a bare host name is taken as an HTTPS address.
QUrl websiteUrl()
{
    const QString text = QStringLiteral(KELVORA_WEBSITE_URL);
    const QUrl url(text, QUrl::TolerantMode);
    return url.scheme().isEmpty() ? QUrl(QStringLiteral("https://") + text, QUrl::TolerantMode) : url;
}

} // namespace

MainWindow::MainWindow(Settings *settings, const QString &version, QWidget *parent)
    : QMainWindow(parent), settings(settings), version(version)
{
    setWindowTitle(QStringLiteral("Kelvora"));
    resize(900, 600);

    sessionStore = new SSHSessionStore(QString(), this);
    tabManager = new SessionTabManager(settings, this);
    tabManager->setObjectName(QStringLiteral("tabManager"));
    tabManager->setSessionStore(sessionStore);
    secretPrompter = new SecretPrompter(this);
    tabManager->setSecretPrompter(secretPrompter);
    sidebar = new SSHSidebarPanel(sessionStore, this);
    sidebar->setObjectName(QStringLiteral("sshSidebar"));
    updateChecker = new UpdateChecker(settings, version, this);
    updateChecker->setObjectName(QStringLiteral("updateChecker"));

    commands = new TerminalCommands(settings, tabManager, this);
    keyFilter = new TerminalKeyFilter(settings, commands, this);
    sessions = new SSHSessionController(sessionStore, tabManager, this);
    connect(sessions, &SSHSessionController::sessionDeleted, secretPrompter, &SecretPrompter::forgetSession);
    imports = new SSHImportController(sessionStore, sidebar, this);
    updates = new UpdateController(updateChecker, this);
    appearance = new AppearanceController(settings, tabManager, this);
    windowState = new WindowStateController(settings, this);
    autosave = new WorkspaceAutosave(settings, tabManager, &workspaceStore, this);

    setupLayout();
    setupPanelAction();
    setupBroadcastAction();
    setupMenus();
    setupToolbar();
    statusFields = new StatusBarController(settings, tabManager, sessionStore, statusBar());
    appearance->applyTheme();
    connectParts();
    windowState->restore();

    // The automatic update check, at most once a day, once start-up has settled.
    QTimer::singleShot(3000, updateChecker, &UpdateChecker::checkIfDue);
}

void MainWindow::setupLayout()
{
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(sidebar);
    splitter->addWidget(tabManager);
    // A wider window widens the terminals; the sidebar keeps the width it was dragged to.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setSizes({220, 680});
    setCentralWidget(splitter);
}

void MainWindow::setupPanelAction()
{
    sshPanelAction = new QAction(QStringLiteral("SSH Sessions Panel"), this);
    sshPanelAction->setObjectName(QStringLiteral("sshPanelAction"));
    sshPanelAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    sshPanelAction->setCheckable(true);
    sshPanelAction->setChecked(true);
    connect(sshPanelAction, &QAction::toggled, this, &MainWindow::toggleSSHPanel);
}

void MainWindow::setupBroadcastAction()
{
    // Per tab: the check mark follows the current tab, and only a click changes a tab's state.
    broadcastAction = new QAction(QStringLiteral("Broadcast Input to All Panes"), this);
    broadcastAction->setObjectName(QStringLiteral("broadcastAction"));
    broadcastAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+B")));
    broadcastAction->setCheckable(true);
    connect(broadcastAction, &QAction::triggered, commands, &TerminalCommands::setBroadcasting);
    connect(tabManager, &SessionTabManager::broadcastingChanged, broadcastAction, &QAction::setChecked);
}

void MainWindow::setupMenus()
{
    auto menu = [this](const char *title, const char *name, const QVector<Entry> &entries) {
        QMenu *added = menuBar()->addMenu(QString::fromUtf8(title));
        added->setObjectName(QLatin1String(name));
        addEntries(added, entries, this);
        return added;
    };
    QMenu *file = menu(
        "&File", "fileMenu",
        {{"New Tab", "Ctrl+Shift+T", "newTabAction", [this] { newTab(); }},
         {"Close Tab", "", "closeTabAction", [this] { closeTab(); }},
         separator,
         {"SSH Connect...", "Ctrl+Shift+S", "sshConnectAction", [this] { showSSHConnectDialog(); }},
         {"Import SSH Config...", "", "importSSHConfigAction", [this] { importSSHConfig(); }},
         {"Import from Remmina...", "", "importRemminaAction", [this] { importRemmina(); }},
         {"Import Kelvora Sessions...", "", "importKelvoraAction",
          [this] { imports->importKelvoraSessions(); }},
         {"Export Sessions...", "", "exportSessionsAction", [this] { imports->exportSessions(statusBar()); }},
         separator,
         {"Exit", "Alt+F4", "exitAction", [this] { close(); }}});
    menu("&Edit", "editMenu",
         {{"Copy", "Ctrl+Shift+C", "copyAction", [this] { onCopy(); }},
          {"Paste", "Ctrl+Shift+V", "pasteAction", [this] { onPaste(); }},
          separator,
          {"Find", "Ctrl+Shift+F", "findAction", [this] { onFind(); }},
          separator,
          {"Clear", "", "clearAction", [this] { commands->clear(); }}});
    QMenu *view = menu("&View", "viewMenu", {});
    view->addAction(sshPanelAction);
    addEntries(
        view,
        {{"Focus SSH Sessions", "Ctrl+Shift+J", "focusSidebarAction",
          [this] {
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
         {"Zoom In", "Ctrl+Shift+=", "zoomInAction", [this] { zoomIn(); }},
         {"Zoom Out", "Ctrl+Shift+-", "zoomOutAction", [this] { zoomOut(); }},
         {"Reset Zoom", "Ctrl+Shift+0", "resetZoomAction", [this] { zoomReset(); }},
         separator,
         {"Full Screen", "F11", "fullScreenAction", [this] { toggleFullscreen(); }}},
        this);
    view->findChild<QAction *>(QStringLiteral("fullScreenAction"))->setCheckable(true);
    // How the sidebar lists sessions, next to the other sidebar entries.
    QMenu *order = new QMenu(QStringLiteral("Sort Sessions"), view);
    order->setObjectName(QStringLiteral("sortSessionsMenu"));
    order->menuAction()->setObjectName(QStringLiteral("sortSessionsMenuAction"));
    view->insertMenu(view->actions().at(3), order);
    auto *orders = new QActionGroup(order);
    const std::pair<const char *, const char *> choices[] = {{"By Name", "name"},
                                                             {"Manual (Drag to Arrange)", "manual"}};
    for (const auto &choice : choices) {
        QAction *action = order->addAction(QString::fromUtf8(choice.first));
        action->setObjectName(QStringLiteral("sortSessions_%1").arg(QLatin1String(choice.second)));
        action->setData(QLatin1String(choice.second));
        action->setCheckable(true);
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] {
            settings->setValue(SettingKeys::sshSessionOrder, action->data().toString());
        });
    }
    sessionOrderActions = orders;
    applySessionOrder();
    view->insertAction(view->findChild<QAction *>(QStringLiteral("zoomInAction")), broadcastAction);
    view->insertSeparator(view->findChild<QAction *>(QStringLiteral("zoomInAction")));
    menu("&Tabs", "tabsMenu",
         {{"Next Tab", "Ctrl+Tab; Ctrl+PgDown", "nextTabAction", [this] { nextTab(); }},
          {"Previous Tab", "Ctrl+Shift+Tab; Ctrl+PgUp", "previousTabAction", [this] { prevTab(); }},
          separator,
          {"Move Tab Left", "Ctrl+Shift+PgUp", "moveTabLeftAction", [this] { commands->moveTabLeft(); }},
          {"Move Tab Right", "Ctrl+Shift+PgDown", "moveTabRightAction",
           [this] { commands->moveTabRight(); }}});
    menu("T&ools", "toolsMenu", {{"Preferences...", "", "preferencesAction", [this] { showPreferences(); }}});
    menu("&Help", "helpMenu",
         {{"Keyboard Shortcuts", "", "shortcutsAction", [this] { showShortcuts(); }},
          separator,
          {"Check for Updates...", "", "checkUpdatesAction", [this] { checkForUpdates(); }},
          separator,
          {"About Kelvora", "", "aboutAction", [this] { showAbout(); }}});

    // Alt+1 to Alt+8 go to that tab, Alt+9 to the last: window keys without a menu entry of
    // their own, which Keyboard Shortcuts lists.
    for (int number = 1; number <= 9; ++number) {
        auto *goTo = new QAction(
            number < 9 ? QStringLiteral("Go to Tab %1").arg(number) : QStringLiteral("Go to Last Tab"), this);
        goTo->setObjectName(number < 9 ? QStringLiteral("goToTab%1Action").arg(number)
                                       : QStringLiteral("goToLastTabAction"));
        goTo->setShortcut(QKeySequence(Qt::ALT | (Qt::Key_0 + number)));
        connect(goTo, &QAction::triggered, commands,
                [this, number] { commands->goToTab(number < 9 ? number - 1 : -1); });
        addAction(goTo);
    }

    // F10 opens the menu bar from anywhere, terminals included, which keep Alt+letter: the
    // File menu open, its first entry highlighted, as an access key would.
    addEntries(this,
               {{"Open the Menu Bar", "F10", "menuBarKeyAction",
                 [this, file] {
                     menuBar()->setActiveAction(file->menuAction());
                     file->setActiveAction(file->actions().value(0));
                 }}},
               this);
}

void MainWindow::setupToolbar()
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Main"));
    toolbar->setObjectName(QStringLiteral("mainToolBar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(16, 16));
    addEntries(toolbar,
               {{"New Tab", "", "toolNewTabAction", [this] { newTab(); }},
                {"SSH Connect", "", "toolSSHConnectAction", [this] { showSSHConnectDialog(); }},
                separator,
                {"Copy", "", "toolCopyAction", [this] { onCopy(); }},
                {"Paste", "", "toolPasteAction", [this] { onPaste(); }},
                separator,
                {"Zoom In", "", "toolZoomInAction", [this] { zoomIn(); }},
                {"Zoom Out", "", "toolZoomOutAction", [this] { zoomOut(); }}},
               this);
}

void MainWindow::connectParts()
{
    connect(tabManager, &SessionTabManager::currentTerminalChanged, this, &MainWindow::onTerminalChanged);
    connect(tabManager, &SessionTabManager::tabCountChanged, this, &MainWindow::onTabCountChanged);
    connect(tabManager, &SessionTabManager::terminalTitleChanged, this, &MainWindow::onTitleChanged);
    connect(settings, &Settings::settingsChanged, this, &MainWindow::onSettingsChanged);
    connect(sidebar, &SSHSidebarPanel::connectRequested, this, &MainWindow::onSSHConnect);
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
    connect(sidebar, &SSHSidebarPanel::importSSHConfigRequested, this, &MainWindow::importSSHConfig);
    sidebar->setRecentDestinations(settings->value(SettingKeys::quickConnectRecent));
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
    showPlainMessage(
        this, QMessageBox::Warning, QStringLiteral("Kelvora"),
        QStringLiteral("Could not save %1:\n%2\n\nKelvora keeps your changes and saves them with "
                       "the next save that works; changes still unsaved when Kelvora closes "
                       "are lost.")
            .arg(path, error));
}

bool MainWindow::restoreWorkspace()
{
    if (!settings->value(SettingKeys::restoreWorkspace))
        return false;
    return tabManager->restoreWorkspace(workspaceStore.load());
}

void MainWindow::openInitialTab(const QString &shell, const QString &directory)
{
    if (tabManager->count() == 0)
        tabManager->newTerminalTab(shell, directory);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Everything worth keeping is written first, so it is saved even when the user then
    // decides to keep the window open.
    sidebar->saveExpandedState();
    if (settings->value(SettingKeys::autoSaveWorkspace)) {
        const WorkspaceState state = tabManager->workspaceState();
        if (workspaceStore.save(state))
            autosave->markSaved(state);
    }
    windowState->save();

    // Idle prompts close without a word; tabs where a command runs or a connection is up count.
    const int running = closingKeepingTabs || !settings->value(SettingKeys::confirmCloseRunning)
                            ? 0
                            : tabManager->busyTabCount();
    if (running > 0) {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Confirm Exit"),
                             CloseConfirmation::question(running), QMessageBox::Yes | QMessageBox::No, this);
        closeQuestion = &question;
        const int answer = question.exec();
        closeQuestion = nullptr;
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // What was saved above is what the next start restores: closing the tabs is not a change.
    autosave->stop();
    tabManager->closeAllTabs();
    event->accept();
    emit closed();
}

void MainWindow::closeKeepingTabs()
{
    closingKeepingTabs = true;
    // The close question may be open already: the session ends whatever the answer would be.
    if (closeQuestion)
        closeQuestion->done(QMessageBox::Yes);
    else
        close();
}

void MainWindow::onTerminalChanged(QTermWidget *term)
{
    keyFilter->watch(term);
    if (term)
        term->setFocus(Qt::OtherFocusReason);
    updateStatusBar();
}

void MainWindow::onTabCountChanged(int count)
{
    setWindowTitle(count < 2 ? QStringLiteral("Kelvora") : QStringLiteral("Kelvora (%1 tabs)").arg(count));
}

void MainWindow::onTitleChanged(const QString &title)
{
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("Kelvora - %1").arg(title));
}

void MainWindow::toggleFullscreen()
{
    isFullScreen() ? showNormal() : showFullScreen();
}

void MainWindow::toggleSSHPanel()
{
    sidebar->setVisible(sshPanelAction->isChecked());
}

void MainWindow::showSidebar()
{
    sshPanelAction->setChecked(true);
}

void MainWindow::showPreferences()
{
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
    const QUrl website = websiteUrl();
    QMessageBox::about(this, QStringLiteral("About Kelvora"),
                       QStringLiteral("<h2>Kelvora v%1</h2>"
                                      "<p>A terminal emulator by Quillmark</p>"
                                      "<p><a href=\"%2\">%3</a></p>")
                           .arg(version.toHtmlEscaped(), website.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                website.host().toHtmlEscaped()));
}

// The slots below only hand over to the controllers.
void MainWindow::newTab()
{
    commands->newTab();
}
void MainWindow::closeTab()
{
    commands->closeTab();
}
void MainWindow::onCopy()
{
    commands->copy();
}
void MainWindow::onPaste()
{
    commands->paste();
}
void MainWindow::onFind()
{
    commands->find();
}
void MainWindow::zoomIn()
{
    commands->zoomIn();
}
void MainWindow::zoomOut()
{
    commands->zoomOut();
}
void MainWindow::zoomReset()
{
    commands->zoomReset();
}
void MainWindow::nextTab()
{
    commands->nextTab();
}
void MainWindow::prevTab()
{
    commands->prevTab();
}
void MainWindow::showSSHConnectDialog()
{
    sessions->newSession();
}
void MainWindow::onSSHConnect(const SSHSession &session)
{
    sessions->connectSession(session);
}
void MainWindow::onQuickConnect(const QString &input)
{
    if (sessions->quickConnect(input))
        settings->setValue(
            SettingKeys::quickConnectRecent,
            RecentDestinations::remember(settings->value(SettingKeys::quickConnectRecent), input));
}
void MainWindow::importSSHConfig()
{
    imports->importSSHConfig();
}
void MainWindow::importRemmina()
{
    imports->importRemmina();
}
void MainWindow::checkForUpdates()
{
    updates->checkForUpdates();
}
void MainWindow::updateStatusBar()
{
    statusFields->refresh();
}

void MainWindow::onSettingsChanged(const QStringList &keys)
{
    appearance->onSettingsChanged(keys);
    // Also what another running instance chose.
    if (keys.contains(QLatin1String(SettingKeys::sshSessionOrder.key)))
        applySessionOrder();
    if (keys.contains(QLatin1String(SettingKeys::quickConnectRecent.key)))
        sidebar->setRecentDestinations(settings->value(SettingKeys::quickConnectRecent));
}

void MainWindow::applySessionOrder()
{
    // Anything but "name" is the file's own order, which is what older versions show.
    const bool byName = settings->value(SettingKeys::sshSessionOrder) == QLatin1String("name");
    sidebar->setOrder(byName ? SSHSidebarPanel::Order::ByName : SSHSidebarPanel::Order::Manual);
    for (QAction *action : sessionOrderActions->actions())
        action->setChecked((action->data().toString() == QLatin1String("name")) == byName);
}
