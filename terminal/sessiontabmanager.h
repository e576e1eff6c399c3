// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QTabWidget>

#include "terminal/workspacestate.h"

class QTermWidget;
class SecretPrompter;
class Settings;
class SSHSessionStore;
struct SSHSession;

// The tabs of terminals in the main window: one QTermWidget per tab.
class SessionTabManager : public QTabWidget
{
    Q_OBJECT
public:
    SessionTabManager(Settings *settings, QWidget *parent);

    // Opens a local tab. Empty strings mean the default shell and no working directory.
    QTermWidget *newTerminalTab(const QString &shell, const QString &workingDirectory);
    // Opens a tab running ssh for the session; an empty title means the session's display text.
    // A session with a colour marks its tab with it.
    QTermWidget *openSshTab(const SSHSession &session, const QString &title);
    // Marks the open tabs of the saved session with this colour; an empty one takes the mark off.
    void setSessionColor(const QString &sessionId, const QString &color);

    // True while the tab at `index` shows why its program ended instead of running it.
    bool isFailed(int index) const;
    // Runs a failed SSH tab's connection again, in the same tab. False when it is not one.
    bool reconnect(int index);

    // Closes the tab at `index` (-1: the current one). False when there is no such tab.
    bool closeTab(int index);
    void closeOtherTabs(int index);
    void closeAllTabs();

    QTermWidget *currentTerminal() const;
    // Every tab's terminal, in tab order.
    QList<QTermWidget *> terminals() const;
    void setSessionStore(SSHSessionStore *store);
    // What answers ssh's password and passphrase questions in SSH tabs opened from now on.
    void setSecretPrompter(SecretPrompter *prompter) { secretPrompter = prompter; }

    // The open tabs as session.json keeps them: the title without a failed tab's mark, the
    // folder the tab's program is in now, and a saved session's id or a typed destination.
    WorkspaceState workspaceState() const;
    // Opens the state's tabs after any open ones and makes its active tab current; a tab of a
    // session deleted meanwhile comes back as a local shell in its folder. False (and nothing
    // opened) when the state lists no tab.
    bool restoreWorkspace(const WorkspaceState &state);

    // Shows or hides the terminal's find bar.
    void toggleFindBar(QTermWidget *terminal);

    // Creates a configured terminal whose process is not started yet.
    QTermWidget *createTerminal();
    // Applies the current settings to a new terminal before its process starts.
    void configureTerminal(QTermWidget *terminal);

signals:
    void currentTerminalChanged(QTermWidget *term);
    void tabCountChanged(int count);
    void terminalTitleChanged(const QString &title);

private slots:
    void onCurrentChanged(int index);
    void onTerminalFinished();
    void onGuardReport(const QString &text);
    void onTitleChanged();
    void showTabContextMenu(const QPoint &pos);

private:
    // Connects a freshly started terminal, adds it as the last tab and makes it current.
    void addTerminalTab(QTermWidget *terminal, const QString &text);
    // Starts the terminal's program under the guard whose argument vector is `guardArgs`.
    void startGuarded(QTermWidget *terminal, bool ssh, const QString &token, const QStringList &guardArgs);
    void setFailed(QTermWidget *terminal, bool failed);

    Settings *settings;
    SSHSessionStore *sessionStore = nullptr;
    SecretPrompter *secretPrompter = nullptr;
    int counter = 0;
};
