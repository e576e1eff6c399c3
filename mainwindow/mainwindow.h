// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QMainWindow>
#include <QString>
#include <QVariant>

#include "ssh/sshsession.h"
#include "workspace/workspacestore.h"

class AppearanceController;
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
class StatusBarController;
class TerminalCommands;
class TerminalKeyFilter;
class UpdateChecker;
class UpdateController;
class WindowStateController;
class WorkspaceAutosave;
class QMessageBox;

// The program's one top-level window: it lays out the sidebar and the terminal tabs, builds the
// menus, tool bar and status bar, and hands each request to the controller that carries it out.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Settings *settings, const QString &version, QWidget *parent = nullptr);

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

private slots:
    void newTab();
    void closeTab();
    void onCopy();
    void onPaste();
    void onFind();
    void zoomIn();
    void zoomOut();
    void zoomReset();
    void nextTab();
    void prevTab();
    void toggleFullscreen();
    void toggleSSHPanel();
    void showSSHConnectDialog();
    void showPreferences();
    void showAbout();
    void showShortcuts();
    void checkForUpdates();
    void importSSHConfig();
    void importRemmina();
    void onTerminalChanged(QTermWidget *term);
    void onTabCountChanged(int count);
    void onTitleChanged(const QString &title);
    void onSettingsChanged(const QStringList &keys);
    void onSSHConnect(const SSHSession &session);
    void onQuickConnect(const QString &input);
    void updateStatusBar();

private:
    void setupLayout();
    void setupPanelAction();
    void setupBroadcastAction();
    void setupMenus();
    void setupToolbar();
    void connectParts();
    void showSidebar();
    void onWriteFailed(const QString &path, const QString &error);
    // Lists the sidebar in the order the settings name, and ticks it in the View menu.
    void applySessionOrder();

    Settings *settings;
    QString version;
    SessionTabManager *tabManager = nullptr;
    SSHSessionStore *sessionStore = nullptr;
    SSHSidebarPanel *sidebar = nullptr;
    WorkspaceStore workspaceStore;
    UpdateChecker *updateChecker = nullptr;
    QSplitter *splitter = nullptr;
    QAction *sshPanelAction = nullptr;
    QActionGroup *sessionOrderActions = nullptr;
    QAction *broadcastAction = nullptr;

    TerminalCommands *commands = nullptr;
    TerminalKeyFilter *keyFilter = nullptr;
    SSHSessionController *sessions = nullptr;
    SecretPrompter *secretPrompter = nullptr;
    SSHImportController *imports = nullptr;
    UpdateController *updates = nullptr;
    AppearanceController *appearance = nullptr;
    StatusBarController *statusFields = nullptr;
    WindowStateController *windowState = nullptr;
    WorkspaceAutosave *autosave = nullptr;
    // The close question while it is open, and whether the window closes without one.
    QMessageBox *closeQuestion = nullptr;
    bool closingKeepingTabs = false;
};
