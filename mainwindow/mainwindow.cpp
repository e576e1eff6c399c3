// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Construction: layout, menus, tool bar, status bar and the wiring of the parts.
#include "mainwindow.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <qtermwidget.h>

#include "settings/jsonfile.h"
#include "settings/settings.h"
#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"
#include "terminal/sessiontabmanager.h"
#include "update/updatechecker.h"

MainWindow::MainWindow(Settings *settings, const QString &version, QWidget *parent)
    : QMainWindow(parent), settings(settings), version(version)
{
    setWindowTitle(QStringLiteral("Kelvora"));
    resize(900, 600);

    sessionStore = new SSHSessionStore(QString(), this);
    tabManager = new SessionTabManager(settings, this);
    tabManager->setObjectName(QStringLiteral("tabManager"));
    tabManager->setSessionStore(sessionStore);
    sidebar = new SSHSidebarPanel(sessionStore, this);
    sidebar->setObjectName(QStringLiteral("sshSidebar"));
    updateChecker = new UpdateChecker(settings, version, this);
    updateChecker->setObjectName(QStringLiteral("updateChecker"));

    setupLayout();
    setupPanelAction();
    setupMenus();
    setupToolbar();
    setupStatusBar();
    applyTheme();
    connectParts();
    restoreWindowState();

    statusTimer = new QTimer(this);
    connect(statusTimer, &QTimer::timeout, this, &MainWindow::updateStatusBar);
    statusTimer->start(2000);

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

namespace {

// Adds a menu item from its text and its key sequence (empty for none).
template <typename Slot>
QAction *addItem(QMenu *menu, const QString &text, const QString &shortcut, MainWindow *window, Slot slot)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(QKeySequence(shortcut));
    QObject::connect(action, &QAction::triggered, window, slot);
    return action;
}

} // namespace

void MainWindow::setupMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    addItem(file, QStringLiteral("New Tab"), QStringLiteral("Ctrl+Shift+T"), this, &MainWindow::newTab);
    addItem(file, QStringLiteral("Close Tab"), QStringLiteral("Ctrl+Shift+W"), this, &MainWindow::closeTab);
    file->addSeparator();
    addItem(file, QStringLiteral("SSH Connect..."), QStringLiteral("Ctrl+Shift+S"), this,
            &MainWindow::showSSHConnectDialog);
    addItem(file, QStringLiteral("Import SSH Config..."), QString(), this, &MainWindow::importSSHConfig);
    addItem(file, QStringLiteral("Import from Remmina..."), QString(), this, &MainWindow::importRemmina);
    addItem(file, QStringLiteral("Import Kelvora Sessions..."), QString(), this,
            &MainWindow::importKelvoraSessions);
    addItem(file, QStringLiteral("Export Sessions..."), QString(), this, &MainWindow::exportSessions);
    file->addSeparator();
    addItem(file, QStringLiteral("Exit"), QStringLiteral("Alt+F4"), this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addItem(edit, QStringLiteral("Copy"), QStringLiteral("Ctrl+Shift+C"), this, &MainWindow::onCopy);
    addItem(edit, QStringLiteral("Paste"), QStringLiteral("Ctrl+Shift+V"), this, &MainWindow::onPaste);
    edit->addSeparator();
    addItem(edit, QStringLiteral("Find"), QStringLiteral("Ctrl+Shift+F"), this, &MainWindow::onFind);
    edit->addSeparator();
    addItem(edit, QStringLiteral("Clear"), QString(), this, &MainWindow::clearTerminal);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(sshPanelAction);
    addItem(view, QStringLiteral("Focus SSH Sessions"), QStringLiteral("Ctrl+Shift+E"), this,
            &MainWindow::focusSidebar)
        ->setObjectName(QStringLiteral("focusSidebarAction"));
    addItem(view, QStringLiteral("Filter Sessions"), QStringLiteral("Ctrl+Shift+K"), this,
            &MainWindow::focusSessionFilter)
        ->setObjectName(QStringLiteral("filterSessionsAction"));
    view->addSeparator();
    addItem(view, QStringLiteral("Zoom In"), QStringLiteral("Ctrl+Shift+="), this, &MainWindow::zoomIn);
    addItem(view, QStringLiteral("Zoom Out"), QStringLiteral("Ctrl+Shift+-"), this, &MainWindow::zoomOut);
    addItem(view, QStringLiteral("Reset Zoom"), QStringLiteral("Ctrl+Shift+0"), this, &MainWindow::zoomReset);
    view->addSeparator();
    QAction *fullScreen = addItem(view, QStringLiteral("Full Screen"), QStringLiteral("F11"), this,
                                  &MainWindow::toggleFullscreen);
    fullScreen->setCheckable(true);

    QMenu *tabs = menuBar()->addMenu(QStringLiteral("&Tabs"));
    addItem(tabs, QStringLiteral("Next Tab"), QStringLiteral("Ctrl+Tab"), this, &MainWindow::nextTab);
    addItem(tabs, QStringLiteral("Previous Tab"), QStringLiteral("Ctrl+Shift+Tab"), this,
            &MainWindow::prevTab);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("T&ools"));
    addItem(tools, QStringLiteral("Preferences..."), QString(), this, &MainWindow::showPreferences);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    // F10 opens the menu bar from anywhere, terminals included, which keep Alt+letter.
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, [this, file] {
        // As an access key would: the File menu open, its first entry highlighted.
        menuBar()->setActiveAction(file->menuAction());
        file->setActiveAction(file->actions().value(0));
    });
    addAction(menuKey);
    addItem(help, QStringLiteral("Check for Updates..."), QString(), this, &MainWindow::checkForUpdates);
    help->addSeparator();
    addItem(help, QStringLiteral("About Kelvora"), QString(), this, &MainWindow::showAbout);
}

void MainWindow::setupToolbar()
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Main"));
    toolbar->setObjectName(QStringLiteral("mainToolBar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(16, 16));
    auto add = [this, toolbar](const QString &text, void (MainWindow::*slot)()) {
        connect(toolbar->addAction(text), &QAction::triggered, this, slot);
    };
    add(QStringLiteral("New Tab"), &MainWindow::newTab);
    add(QStringLiteral("SSH Connect"), &MainWindow::showSSHConnectDialog);
    toolbar->addSeparator();
    add(QStringLiteral("Copy"), &MainWindow::onCopy);
    add(QStringLiteral("Paste"), &MainWindow::onPaste);
    toolbar->addSeparator();
    add(QStringLiteral("Zoom In"), &MainWindow::zoomIn);
    add(QStringLiteral("Zoom Out"), &MainWindow::zoomOut);
}

void MainWindow::setupStatusBar()
{
    const struct
    {
        QLabel **label;
        const char *name;
        int minimumWidth;
    } fields[] = {
        {&sshLabel, "sshLabel", 100},
        {&sizeLabel, "sizeLabel", 80},
        {&shellLabel, "shellLabel", 80},
        {&cwdLabel, "cwdLabel", 200},
    };
    for (const auto &field : fields) {
        auto *label = new QLabel;
        label->setObjectName(QString::fromLatin1(field.name));
        label->setMinimumWidth(field.minimumWidth);
        // Session names, folders and the like are shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        statusBar()->addPermanentWidget(label, 0);
        *field.label = label;
    }
}

void MainWindow::connectParts()
{
    connect(tabManager, &SessionTabManager::currentTerminalChanged, this, &MainWindow::onTerminalChanged);
    connect(tabManager, &SessionTabManager::tabCountChanged, this, &MainWindow::onTabCountChanged);
    connect(tabManager, &SessionTabManager::terminalTitleChanged, this, &MainWindow::onTitleChanged);
    connect(settings, &Settings::settingsChanged, this, &MainWindow::onSettingsChanged);
    connect(sidebar, &SSHSidebarPanel::connectRequested, this, &MainWindow::onSSHConnect);
    connect(sidebar, &SSHSidebarPanel::quickConnectRequested, this, &MainWindow::onQuickConnect);
    connect(sidebar, &SSHSidebarPanel::editSessionRequested, this, &MainWindow::onEditSession);
    connect(sidebar, &SSHSidebarPanel::editGroupRequested, this, &MainWindow::onEditGroup);
    connect(sidebar, &SSHSidebarPanel::deleteSessionRequested, this, &MainWindow::onDeleteSession);
    connect(sidebar, &SSHSidebarPanel::deleteGroupRequested, this, &MainWindow::onDeleteGroup);
    connect(sidebar, &SSHSidebarPanel::newSessionRequested, this, &MainWindow::onNewSession);
    connect(sidebar, &SSHSidebarPanel::newGroupRequested, this, &MainWindow::onNewGroup);
    connect(sidebar, &SSHSidebarPanel::duplicateSessionRequested, this, &MainWindow::onDuplicateSession);
    connect(sidebar, &SSHSidebarPanel::moveSessionRequested, this, &MainWindow::onMoveSession);
    connect(sidebar, &SSHSidebarPanel::filterDismissed, this, [this] {
        if (QTermWidget *term = tabManager->currentTerminal())
            term->setFocus(Qt::ShortcutFocusReason);
    });
    connect(updateChecker, &UpdateChecker::updateAvailable, this, &MainWindow::onUpdateAvailable);
    // Shown later, never from inside the write that failed.
    connect(JsonFile::reporter(), &JsonFile::Reporter::writeFailed, this, &MainWindow::onWriteFailed,
            Qt::QueuedConnection);
}

void MainWindow::onWriteFailed(const QString &path, const QString &error)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kelvora"),
                    QStringLiteral("Could not save %1:\n%2\n\nKelvora keeps your changes and saves "
                                   "them with the next save that works; changes still unsaved "
                                   "when Kelvora closes are lost.")
                        .arg(path, error),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText); // a path and the system's words, not markup
    box.exec();
}

bool MainWindow::restoreWorkspace()
{
    if (!settings->value(QStringLiteral("restore_session"), true).toBool())
        return false;
    return tabManager->restoreWorkspace(workspaceStore.load());
}

void MainWindow::openInitialTab(const QString &shell, const QString &directory)
{
    if (tabManager->count() == 0)
        tabManager->newTerminalTab(shell, directory);
}
