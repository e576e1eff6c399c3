// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "ssh/sshlaunch.h"
#include "workspace/workspacestate.h"

class QTermWidget;
class Settings;
class SSHSessionStore;
class SharedConnections;
struct SSHLaunchDefaults;
class TerminalSession;
struct SSHLaunch;
struct SSHSession;

// Makes terminals and starts what runs in them: a local program, or ssh for a saved session or
// a typed destination, each in its profile from the start. The terminals it returns are in no
// tab yet.
class TerminalLauncher : public QObject
{
    Q_OBJECT
public:
    // The variables that have ssh in `terminal` ask its questions through the window (empty: ssh
    // asks in the terminal by itself). A typed destination has no id.
    using AskpassEnvironment =
        std::function<QStringList(QTermWidget *terminal, const SSHSession &destination)>;

    explicit TerminalLauncher(Settings *settings, QObject *parent = nullptr);
    // Ends the shared connections of the terminals it started.
    ~TerminalLauncher() override;

    Settings *settings() const { return config; }
    // Where saved sessions are looked up again when a terminal of one is started like another.
    void setSessionStore(SSHSessionStore *store) { sessionStore = store; }
    SSHSessionStore *store() const { return sessionStore; }
    // Applies to SSH terminals started from now on.
    void setAskpassEnvironment(AskpassEnvironment environment) { askpass = std::move(environment); }

    // A terminal set up by the current settings, with the look of the SSH session it is for (if
    // any) over them, whose program is not started yet.
    TerminalSession *createSession(const SSHSession &destination) const;
    TerminalSession *createSession() const;

    // Runs `program` (empty: the settings' shell) in `directory` (empty: this process's own).
    TerminalSession *startLocal(const QString &program, const QString &directory) const;
    // Runs ssh for the session (a typed one has no id).
    TerminalSession *startSsh(const SSHSession &destination) const;
    // Runs what `source` runs, in its look and zoom: the same SSH destination (a saved one as the
    // store has it now), or the same local program in the folder `source` is in now.
    TerminalSession *startLike(const TerminalSession *source) const;
    // Runs a pane kept in session.json: its saved session as the store has it, its typed
    // destination, or else a local shell in its folder; one whose session was deleted since says
    // so above its shell. A `furtherPane` of a session leaves its forwards to the first.
    TerminalSession *startPane(const WorkspaceState::Pane &pane, bool furtherPane = false) const;

    // What ssh runs for a file transfer beside `source`, an SSH terminal: its session as the
    // store has it now, without forwards, asking its questions through that terminal.
    SSHLaunch transferLaunch(const TerminalSession *source) const;

    // The saved session with that id as the store has it now; an empty id when it is gone.
    SSHSession storedSession(const QString &id) const;
    // What every ssh of a session started now takes from the Preferences, the shared connection
    // included (file transfers and commands too, so they ride the panes' login).
    SSHLaunchDefaults sshDefaults() const;

    // Gives the terminal the profile the settings now describe, with its session's look over it.
    void applyProfile(TerminalSession *session) const;

    // Starts the terminal's log when the settings, or its saved session, ask for one.
    void logIfWanted(TerminalSession *session, const SSHSession &destination) const;

private:
    void runSsh(TerminalSession *session, const SSHSession &destination, bool furtherPane,
                const QString &remoteFolder = QString()) const;
    SSHLaunch launchFor(QTermWidget *terminal, const SSHSession &destination, bool furtherPane,
                        const QString &remoteFolder = QString()) const;

    Settings *config;
    SSHSessionStore *sessionStore = nullptr;
    AskpassEnvironment askpass;
    // The masters' sockets, made at the first SSH terminal.
    std::unique_ptr<SharedConnections> shared;
};
