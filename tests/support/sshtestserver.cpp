// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshtestserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUuid>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include "testdeadline.h"

namespace {

const char sshdProgram[] = "/usr/sbin/sshd";

bool writeText(const QString &path, const QByteArray &content, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// Blocks until the program ends or the deadline passes. error must point at a string and is
// written only on failure.
bool runTool(const QString &program, const QStringList &args, QString *error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(scaledTimeout(60000)) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error =
            program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// The probe closes on return, so the port is free but not reserved; start() retries for that
// reason.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

SSHTestServer::SSHTestServer()
{
    sshd.setProcessChannelMode(QProcess::SeparateChannels);
    // waitForReadyRead() watches the current read channel, and launch() waits for sshd's log on
    // standard error.
    sshd.setReadChannel(QProcess::StandardError);
    QObject::connect(&sshd, &QProcess::readyReadStandardError, &sshd,
                     [this] { log += sshd.readAllStandardError(); });
}

SSHTestServer::~SSHTestServer()
{
    stop();
}

QString SSHTestServer::filePath(const QString &name) const
{
    return dir.filePath(name);
}

QString SSHTestServer::userName() const
{
    const passwd *entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString SSHTestServer::userKeyPath() const
{
    return filePath(QStringLiteral("user_key"));
}

QString SSHTestServer::clientConfigPath() const
{
    return filePath(QStringLiteral("ssh_config"));
}

QString SSHTestServer::knownHostsPath() const
{
    return filePath(QStringLiteral("known_hosts"));
}

QString SSHTestServer::remoteHome() const
{
    return dir.filePath(QStringLiteral("remote-home"));
}

QString SSHTestServer::wrapperDir() const
{
    return filePath(QStringLiteral("bin"));
}

QString SSHTestServer::scratchDir() const
{
    return filePath(QStringLiteral("scratch"));
}

QString SSHTestServer::pathWithWrapper() const
{
    // Once PATH has been changed it already holds the wrapper's folder, so the saved value is used
    // to avoid adding it twice.
    const QByteArray path = pathChanged ? oldPath : qgetenv("PATH");
    return wrapperDir() + QLatin1Char(':') + QString::fromLocal8Bit(path);
}

void SSHTestServer::usePathWithWrapper()
{
    // A second call would save the changed PATH as the old one, and stop() could then not restore
    // it.
    if (pathChanged)
        return;
    const QString path = pathWithWrapper();
    oldPath = qgetenv("PATH");
    pathChanged = true;
    qputenv("PATH", path.toLocal8Bit());
}

bool SSHTestServer::prepareFiles()
{
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary directory");
        return false;
    }
    // Found before the wrapper can shadow it.
    const QString realSsh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
    if (realSsh.isEmpty() || !QFileInfo::exists(QLatin1String(sshdProgram))) {
        error = QStringLiteral("ssh or sshd is not installed");
        return false;
    }
    QDir().mkpath(wrapperDir());
    QDir().mkpath(scratchDir());
    QDir().mkpath(dir.filePath(QStringLiteral("remote-home")));
    if (getuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd")); // sshd's privilege separation folder

    const QString hostKey = filePath(QStringLiteral("host_key"));
    if (!runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-C"), QStringLiteral("kelvora-test-host"), QStringLiteral("-f"),
                  hostKey},
                 &error) ||
        !runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-C"), QStringLiteral("kelvora-test-user"), QStringLiteral("-f"),
                  userKeyPath()},
                 &error))
        return false;

    QFile userPub(userKeyPath() + QStringLiteral(".pub"));
    if (!userPub.open(QIODevice::ReadOnly) ||
        !writeText(filePath(QStringLiteral("authorized_keys")), userPub.readAll(),
                   QFile::ReadOwner | QFile::WriteOwner)) {
        error = QStringLiteral("cannot write authorized_keys");
        return false;
    }

    const QByteArray record = filePath(QStringLiteral("recorded_args")).toLocal8Bit();
    // A call such as ssh -p 22 host is stored as A-p, A22, Ahost and E, each ended by a NUL. The A
    // prefix keeps an empty argument, or one that is just E, apart from the end mark, and the $#
    // test is there because printf would print its format once even without arguments. exec
    // replaces the shell, so the caller deals with ssh's own process and exit status.
    const QByteArray wrapper = "#!/bin/bash\n"
                               "# Records its arguments, then runs the real ssh with the test's config. The\n"
                               "# commands sent to shared connections (-O) are no connection of their own.\n"
                               "if [[ \" $* \" != *' -O '* ]]; then\n"
                               "  { if [ $# -gt 0 ]; then printf 'A%s\\0' \"$@\"; fi; printf 'E\\0'; } >> '" +
                               record + "'\nfi\nexec '" + realSsh.toLocal8Bit() + "' -F '" +
                               clientConfigPath().toLocal8Bit() + "' \"$@\"\n";
    if (!writeText(wrapperDir() + QStringLiteral("/ssh"), wrapper,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        error = QStringLiteral("cannot write the ssh wrapper");
        return false;
    }
    return true;
}

QString SSHTestServer::passwordLoginUnavailable()
{
    // sshd checks a password against the shadow file, which only root can read.
    if (getuid() != 0)
        return QStringLiteral("password login needs a test run as root: sshd checks passwords only as root");
    // Runs the program true in a new mount namespace as a trial, since being root is not enough
    // where a container withholds that right.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")});
    if (!probe.waitForFinished(scaledTimeout(30000)) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return QStringLiteral(
                   "password login needs a private mount namespace, and unshare --mount failed: ") +
               QString::fromLocal8Bit(probe.readAllStandardError());
    return QString();
}

// Makes the password and a one-line shadow file, which launch() lays over /etc/shadow for sshd
// alone. It writes into the folder that prepareFiles() has checked.
bool SSHTestServer::preparePassword()
{
    const QString unavailable = passwordLoginUnavailable();
    if (!unavailable.isEmpty()) {
        error = unavailable;
        return false;
    }
    // New for every server, so no password of the tests is ever known beforehand.
    loginPassword = QUuid::createUuid().toByteArray(QUuid::Id128).left(20);
    QProcess hash;
    hash.start(QStringLiteral("openssl"),
               {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("-stdin")});
    // The password goes through standard input, so it does not show in the process list.
    hash.write(loginPassword + '\n');
    hash.closeWriteChannel();
    if (!hash.waitForFinished(scaledTimeout(30000)) || hash.exitCode() != 0) {
        error =
            QStringLiteral("openssl passwd failed: ") + QString::fromLocal8Bit(hash.readAllStandardError());
        return false;
    }
    // Only the test's user, with no ageing: an empty "last changed" asks for no change.
    const QByteArray entry =
        userName().toLocal8Bit() + ':' + hash.readAllStandardOutput().trimmed() + "::0:99999:7:::\n";
    if (!writeText(filePath(QStringLiteral("shadow")), entry, QFile::ReadOwner | QFile::WriteOwner)) {
        error = QStringLiteral("cannot write the shadow file");
        return false;
    }
    return true;
}

// Rewrites the configurations on each call, as the port is part of sshd_config and known_hosts. On
// failure the reason is in error and listenPort stays as it was.
bool SSHTestServer::launch(quint16 candidatePort)
{
    const QByteArray d = dir.path().toLocal8Bit();
    const QByteArray authentication = passwordLogin
                                          ? "PermitRootLogin yes\nPasswordAuthentication yes\n"
                                          : "PermitRootLogin prohibit-password\nPasswordAuthentication no\n";
    // serverOptions comes first because sshd keeps the first value it reads for most keywords, so
    // a test can override a line below. StrictModes no stops sshd from refusing authorized_keys
    // over the owner or mode of the folders above it.
    const QByteArray serverConfig = serverOptions +
                                    "ListenAddress 127.0.0.1:" + QByteArray::number(candidatePort) +
                                    "\n"
                                    "HostKey " +
                                    d + "/host_key\nPidFile " + d + "/sshd.pid\nAuthorizedKeysFile " + d +
                                    "/authorized_keys\n"
                                    "AllowUsers " +
                                    userName().toLocal8Bit() + "\n" + authentication +
                                    "PubkeyAuthentication yes\n"
                                    "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                    "PrintMotd no\nPrintLastLog no\nX11Forwarding no\n"
                                    // The login runs with a home of its own, so none of the
                                    // machine's startup files (which may wait on locks of
                                    // their own) runs at each test login.
                                    "SetEnv HOME=" +
                                    d +
                                    "/remote-home\n"
                                    "AllowTcpForwarding local\nAllowAgentForwarding no\nLogLevel INFO\n"
                                    // File transfers, without a program of the machine's, from
                                    // the same home the shells get.
                                    "Subsystem sftp internal-sftp -d " +
                                    d + "/remote-home\n";
    QByteArray known;
    QFile hostPub(filePath(QStringLiteral("host_key.pub")));
    if (hostPub.open(QIODevice::ReadOnly)) {
        const QByteArray key = hostPub.readAll().trimmed();
        const QByteArray port = QByteArray::number(candidatePort);
        known = "[127.0.0.1]:" + port + ' ' + key + "\n[localhost]:" + port + ' ' + key + '\n';
    }
    // Keeps the machine's global known hosts and the user's agent out of the test. Options on the
    // command line still win over these, as ssh takes the first value it finds.
    QByteArray clientConfig =
        "Host *\n"
        "  UserKnownHostsFile " +
        d + "/known_hosts\n" +
        "  GlobalKnownHostsFile /dev/null\n"
        "  StrictHostKeyChecking yes\n  CheckHostIP no\n  UpdateHostKeys no\n"
        "  HashKnownHosts no\n  IdentityAgent none\n  IdentitiesOnly yes\n"
        "  ConnectTimeout 30\n  ControlMaster no\n  ControlPath none\n  LogLevel ERROR\n";
    // Without a password to give, the client must never wait for a question.
    clientConfig += passwordLogin ? "  BatchMode no\n  PasswordAuthentication yes\n"
                                  : "  BatchMode yes\n  PasswordAuthentication no\n";
    if (configIdentity)
        clientConfig += "  IdentityFile " + userKeyPath().toLocal8Bit() + '\n';
    if (!writeText(filePath(QStringLiteral("sshd_config")), serverConfig) ||
        !writeText(knownHostsPath(), known) ||
        !writeText(clientConfigPath(), clientConfig, QFile::ReadOwner | QFile::WriteOwner)) {
        error = QStringLiteral("cannot write the configurations");
        return false;
    }

    // A restart uses the same port, so the announcement of the earlier run would otherwise match
    // at once.
    log.clear();
    // sshd has to be started by its absolute path because it executes itself again for
    // connections. -D keeps it in the foreground as this object's child, and -e sends the log to
    // standard error, where the wait below reads it.
    const QStringList sshdArgs{QLatin1String(sshdProgram), QStringLiteral("-D"), QStringLiteral("-e"),
                               QStringLiteral("-f"), filePath(QStringLiteral("sshd_config"))};
    // In the shell line $0 is the shadow file, the first word after the script, and $@ is the sshd
    // command that follows it.
    if (passwordLogin) {
        // The shadow file is laid over the system's in sshd's own mount namespace only; unshare
        // and the shell exec, so the process stopped later is sshd itself.
        sshd.start(QStringLiteral("unshare"),
                   QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                               QStringLiteral("private"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                               QStringLiteral("mount --bind \"$0\" /etc/shadow && exec \"$@\""),
                               filePath(QStringLiteral("shadow"))} +
                       sshdArgs);
    } else {
        sshd.start(sshdArgs.first(), sshdArgs.mid(1));
    }
    if (!sshd.waitForStarted(scaledTimeout(30000))) {
        error = QStringLiteral("sshd did not start: ") + sshd.errorString();
        return false;
    }
    // sshd announces its socket on stderr; wait for that line or for its exit.
    const QByteArray ready = "Server listening on 127.0.0.1 port " + QByteArray::number(candidatePort);
    QElapsedTimer clock;
    clock.start();
    while (!log.contains(ready)) {
        if (sshd.state() == QProcess::NotRunning || clock.elapsed() > scaledTimeout(60000)) {
            error = QStringLiteral("sshd did not listen: ") + QString::fromLocal8Bit(log);
            // Waits for the end so that a next attempt can start the same QProcess again.
            sshd.kill();
            sshd.waitForFinished(scaledTimeout(10000));
            return false;
        }
        // The short wait brings the loop back about once a second to check for an exit and for the
        // deadline.
        sshd.waitForReadyRead(1000);
        log += sshd.readAllStandardError();
    }
    // Set only once sshd listens, so restart() refuses to run before a first success.
    listenPort = candidatePort;
    return true;
}

bool SSHTestServer::start()
{
    if (!prepareFiles() || (passwordLogin && !preparePassword()))
        return false;
    // The free port may be taken again before sshd binds it; try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (launch(freePort()))
            return true;
    }
    return false;
}

// Keeps the port, so sessions and known_hosts entries made for it stay valid. Call stop() first: a
// QProcess does not start again while its process still runs.
bool SSHTestServer::restart()
{
    return listenPort != 0 && launch(listenPort);
}

// The files and the port are kept for restart(), but PATH is put back, so usePathWithWrapper() has
// to be called again after a restart.
void SSHTestServer::stop()
{
    if (sshd.state() != QProcess::NotRunning) {
        sshd.terminate();
        if (!sshd.waitForFinished(scaledTimeout(10000))) {
            sshd.kill();
            sshd.waitForFinished(scaledTimeout(10000));
        }
    }
    if (pathChanged) {
        qputenv("PATH", oldPath);
        pathChanged = false;
    }
}

QList<QStringList> SSHTestServer::recordedCalls() const
{
    QFile file(filePath(QStringLiteral("recorded_args")));
    QList<QStringList> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    QStringList current;
    // Each argument is written as "A<text>\0", the end of a call as "E\0".
    const QList<QByteArray> items = file.readAll().split('\0');
    // The empty piece after the final NUL matches neither branch, and arguments without an end
    // mark yet are left out.
    for (const QByteArray &item : items) {
        if (item.startsWith('A')) {
            current << QString::fromLocal8Bit(item.mid(1));
        } else if (item == "E") {
            calls << current;
            current.clear();
        }
    }
    return calls;
}

QStringList SSHTestServer::recordedArgs() const
{
    const QList<QStringList> calls = recordedCalls();
    return calls.isEmpty() ? QStringList() : calls.last();
}

QStringList SSHTestServer::withoutSharing(QStringList args)
{
    // Goes backwards so that a removal shifts only positions already passed. For -o
    // ControlMaster=auto -p 22 host, the pair goes at i = 0 and -p 22 host is left.
    for (int i = args.size() - 2; i >= 0; --i) {
        if (args.at(i) == QLatin1String("-o") && args.at(i + 1).startsWith(QLatin1String("Control"))) {
            args.removeAt(i + 1);
            args.removeAt(i);
        }
    }
    return args;
}
