// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QMainWindow>
#include <QString>
#include <QVariant>

#include "ssh/sshsession.h"
#include "terminal/workspacestore.h"

class QAction;
class QLabel;
class QProgressDialog;
class QSplitter;
class QTermWidget;
class QTimer;
class SessionTabManager;
class Settings;
class SSHSessionStore;
class SSHSidebarPanel;
class UpdateChecker;

// The program's one top-level window: sidebar and terminal tabs, menus, tool bar, status bar.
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

signals:
    // The user closed the window and confirmed it: the program ends.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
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
    void focusSidebar();
    void showSSHConnectDialog();
    void showPreferences();
    void showAbout();
    void checkForUpdates();
    void importSSHConfig();
    void importRemmina();
    void onTerminalChanged(QTermWidget *term);
    void onTabCountChanged(int count);
    void onTitleChanged(const QString &title);
    void onSettingsChanged(const QString &key, const QVariant &value);
    void onSSHConnect(const SSHSession &session);
    void onQuickConnect(const QString &input);
    void onUpdateAvailable(const QString &version, const QString &url, const QString &changelog,
                           const QString &sha256, qlonglong size, const QString &signature);
    void onInstallReady(const QString &installerPath);
    void onDownloadFailed(const QString &error);
    void updateStatusBar();

private:
    void onEditSession(const SSHSession &session);
    void onEditGroup(const SSHGroup &group);
    void onDeleteSession(const SSHSession &session);
    void onDeleteGroup(const SSHGroup &group);
    void onNewSession();
    void onNewGroup();
    void onDuplicateSession(const SSHSession &session);
    void onMoveSession(const SSHSession &session, const QString &groupId);
    void focusSessionFilter();
    void exportSessions();
    void importKelvoraSessions();

    void setupLayout();
    void setupPanelAction();
    void setupMenus();
    void setupToolbar();
    void setupStatusBar();
    void connectParts();
    void applyTheme();
    void applyColorScheme();
    void restoreWindowState();
    void saveWindowState();
    void clearTerminal();
    void zoomTerminal(QTermWidget *term, int steps);
    void onWriteFailed(const QString &path, const QString &error);

    Settings *settings;
    QString version;
    SessionTabManager *tabManager = nullptr;
    SSHSessionStore *sessionStore = nullptr;
    SSHSidebarPanel *sidebar = nullptr;
    WorkspaceStore workspaceStore;
    UpdateChecker *updateChecker = nullptr;
    QSplitter *splitter = nullptr;
    QTimer *statusTimer = nullptr;
    QLabel *sshLabel = nullptr;
    QLabel *sizeLabel = nullptr;
    QLabel *shellLabel = nullptr;
    QLabel *cwdLabel = nullptr;
    QAction *sshPanelAction = nullptr;
    QProgressDialog *progressDialog = nullptr;
    bool hasSelection = false;
};
