// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QMainWindow>
#include <QString>
#include <QVariant>

#include "ssh/sshsession.h"

class AppearanceController;
class LogController;
class QAction;
class QActionGroup;
class QSplitter;
class QTermWidget;
class SessionTabManager;
class Settings;
class SSHImportController;
class SSHSessionController;
class SecretPrompter;
class SSHSessionStore;
class SSHSidebarPanel;
class SnippetController;
class StatusBarController;
class TerminalCommands;
class TerminalKeyFilter;
class TransferController;
class UpdateChecker;
class UpdateController;
class WindowStateController;
class WorkspaceAutosave;
class WorkspaceStore;

// The program's one top-level window: it lays out the sidebar and the terminal tabs, builds the
// menus, tool bar and status bar, and hands each request to the controller that carries it out.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // What the window shows and works on, made where the program is put together; it outlives
    // the window.
    struct Model
    {
        Settings *settings = nullptr;
        SSHSessionStore *sessionStore = nullptr;
        UpdateChecker *updateChecker = nullptr;
        WorkspaceStore *workspaceStore = nullptr;
        QString version;
    };

    explicit MainWindow(const Model &model, QWidget *parent = nullptr);

    // Reopens the tabs of the last run; true when at least one tab was restored.
    bool restoreWorkspace();
    // Opens the first local tab when no tab exists yet.
    void openInitialTab(const QString &shell, const QString &directory);

    SessionTabManager *tabs() const { return tabManager; }

    // Closes the window without asking, keeping every tab and the geometry for the next start:
    // the session is ending (SIGTERM, SIGHUP, the session manager), nobody is there to answer.
    void closeKeepingTabs();

signals:
    // The user closed the window and confirmed it: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupLayout();
    void setupPanelAction();
    void setupBroadcastAction();
    void setupMenus();
    void setupToolbar();
    void connectParts();
    void showSidebar();
    void toggleFullscreen();
    void showPreferences();
    void showAbout();
    void showShortcuts();
    void onTerminalChanged(QTermWidget *term);
    // Reconnect for an SSH tab, Close Other Tabs with other tabs, Copy Working Directory where
    // the folder is known.
    void enableTabActions();
    // The title names the current tab.
    void showTabName(const QString &name);
    void onSettingsChanged(const QStringList &keys);
    // Connects to the typed destination and remembers it among the recent ones.
    void onQuickConnect(const QString &input);
    // File > SSH Connect; what it connected to joins the quick-connect history.
    void connectWithForm();
    void rememberDestination(const QString &destination);
    void onWriteFailed(const QString &path, const QString &error);
    // Lists the sidebar in the order the settings name, and ticks it in the View menu.
    void applySessionOrder();

    Settings *settings;
    QString version;
    SSHSessionStore *sessionStore;
    WorkspaceStore *workspaceStore;
    SessionTabManager *tabManager = nullptr;
    // The current pane's reports of its remote folder, which enable Copy Working Directory.
    QMetaObject::Connection folderWatch;
    SSHSidebarPanel *sidebar = nullptr;
    QSplitter *splitter = nullptr;
    QAction *sshPanelAction = nullptr;
    QActionGroup *sessionOrderActions = nullptr;
    QAction *broadcastAction = nullptr;
    QAction *broadcastAllTabsAction = nullptr;
    QAction *excludeFromBroadcastAction = nullptr;

    TerminalCommands *commands = nullptr;
    TerminalKeyFilter *keyFilter = nullptr;
    SSHSessionController *sessions = nullptr;
    TransferController *transfers = nullptr;
    SecretPrompter *secretPrompter = nullptr;
    SSHImportController *imports = nullptr;
    UpdateController *updates = nullptr;
    AppearanceController *appearance = nullptr;
    StatusBarController *statusFields = nullptr;
    WindowStateController *windowState = nullptr;
    WorkspaceAutosave *autosave = nullptr;
    SnippetController *snippetControl = nullptr;
    LogController *logs = nullptr;
    // Whether the window closes without the close question.
    bool closingKeepingTabs = false;
};
