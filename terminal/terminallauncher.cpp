// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminallauncher.h"

#include <QProcess>

#include "settings/settings.h"
#include "ssh/sharedconnections.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "terminal/terminalprofile.h"
#include "terminal/terminalsession.h"

TerminalLauncher::TerminalLauncher(Settings *settings, QObject *parent)
    : QObject(parent), config(settings), shared(std::make_unique<SharedConnections>())
{
}

TerminalLauncher::~TerminalLauncher() = default;

SSHLaunchDefaults TerminalLauncher::sshDefaults() const
{
    SSHLaunchDefaults defaults;
    defaults.identityFile = config->value(SettingKeys::defaultSshIdentityFile);
    defaults.connectTimeout = int(config->value(SettingKeys::sshConnectTimeout));
    defaults.serverAliveInterval = int(config->value(SettingKeys::sshServerAliveInterval));
    defaults.controlPersist = int(config->value(SettingKeys::sshConnectionGrace));
    if (defaults.controlPersist > 0)
        defaults.controlFolder = shared->folder();
    return defaults;
}

TerminalSession *TerminalLauncher::createSession(const SSHSession &destination) const
{
    // New terminals open at the zoom last chosen, in their own look from the start: a scheme
    // set twice would paint the screen twice.
    return new TerminalSession(TerminalProfile::forSession(config, destination),
                               int(config->value(SettingKeys::zoomLevel)));
}

TerminalSession *TerminalLauncher::createSession() const
{
    return createSession(SSHSession());
}

TerminalSession *TerminalLauncher::startLocal(const QString &program, const QString &directory) const
{
    TerminalSession *session = createSession();
    logIfWanted(session, SSHSession());
    session->startLocal(program.isEmpty() ? config->shellProgram() : program, directory);
    return session;
}

TerminalSession *TerminalLauncher::startSsh(const SSHSession &destination) const
{
    TerminalSession *session = createSession(destination);
    runSsh(session, destination, false);
    return session;
}

void TerminalLauncher::runSsh(TerminalSession *session, const SSHSession &destination, bool furtherPane,
                              const QString &remoteFolder) const
{
    const SSHLaunch launch = launchFor(session->terminal(), destination, furtherPane, remoteFolder);
    logIfWanted(session, destination);
    session->startSsh(destination, launch);
    // The ports are the pane's: they close with it, whoever else rides the master.
    if (!launch.cancelForwards.isEmpty())
        connect(session, &QObject::destroyed, this,
                [program = launch.program, cancel = launch.cancelForwards] {
                    QProcess::startDetached(program, cancel);
                });
}

SSHLaunch TerminalLauncher::launchFor(QTermWidget *terminal, const SSHSession &destination, bool furtherPane,
                                      const QString &remoteFolder) const
{
    SSHLaunchDefaults defaults = sshDefaults();
    defaults.withoutForwards = furtherPane;
    defaults.remoteFolder = remoteFolder;
    SSHLaunch launch = sshLaunch(destination, defaults, SSHConfig::clientConfig());
    // ssh asks for passwords and passphrases through Kelvora, which may answer from the keyring.
    if (askpass)
        launch.environment += askpass(terminal, destination);
    return launch;
}

SSHLaunch TerminalLauncher::transferLaunch(const TerminalSession *source) const
{
    SSHSession destination = source->sshSession();
    const SSHSession stored = storedSession(destination.id);
    if (!stored.id.isEmpty())
        destination = stored;
    // No startup command: a transfer runs sftp, not a login shell.
    destination.startupCommand.clear();
    return launchFor(source->terminal(), destination, true);
}

void TerminalLauncher::logIfWanted(TerminalSession *session, const SSHSession &destination) const
{
    if (destination.logOutput || config->value(SettingKeys::logTerminalOutput))
        session->startLogging(config->value(SettingKeys::logTimeStamps));
}

SSHSession TerminalLauncher::storedSession(const QString &id) const
{
    return id.isEmpty() || !sessionStore ? SSHSession() : sessionStore->session(id);
}

TerminalSession *TerminalLauncher::startLike(const TerminalSession *source) const
{
    TerminalSession *added = nullptr;
    if (source->isSsh()) {
        // A saved session runs as the store has it now; a typed one as it was typed.
        SSHSession destination = source->sshSession();
        const SSHSession stored = storedSession(destination.id);
        if (!stored.id.isEmpty())
            destination = stored;
        added = createSession(destination);
        added->setZoom(source->zoom());
        // A split or duplicate goes on where its source's shell said it is.
        runSsh(added, destination, true, source->remoteFolder());
    } else {
        added = createSession();
        added->setZoom(source->zoom());
        logIfWanted(added, SSHSession());
        added->startLocal(source->localProgram().isEmpty() ? config->shellProgram() : source->localProgram(),
                          source->workingDirectory());
    }
    return added;
}

TerminalSession *TerminalLauncher::startPane(const WorkspaceState::Pane &pane, bool furtherPane) const
{
    // Only an id travels in the file: what ssh runs, and how its terminal looks, always come
    // from the store.
    if (!pane.sshSessionId.isEmpty()) {
        const SSHSession stored = storedSession(pane.sshSessionId);
        if (!stored.id.isEmpty()) {
            TerminalSession *session = createSession(stored);
            runSsh(session, stored, furtherPane);
            return session;
        }
        // The user would otherwise take the shell for the server.
        TerminalSession *session = createSession();
        logIfWanted(session, SSHSession());
        session->startLocal(
            config->shellProgram(), pane.cwd,
            QStringLiteral("The saved SSH session of this pane was deleted; this is a local shell."));
        return session;
    } else if (!pane.quickConnect.host.isEmpty()) {
        SSHSession typed;
        typed.host = pane.quickConnect.host;
        typed.port = pane.quickConnect.port;
        typed.username = pane.quickConnect.username;
        return startSsh(typed);
    }
    return startLocal(QString(), pane.cwd);
}

void TerminalLauncher::applyProfile(TerminalSession *session) const
{
    session->setProfile(TerminalProfile::forSession(config, session->sshSession()));
}
