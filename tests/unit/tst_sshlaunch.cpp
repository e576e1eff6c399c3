// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ssh/sshcommandlaunch.h"
#include "ssh/sshconfig.h"
#include "ssh/sshextraoptions.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsession.h"

namespace {

// The smallest session the tests build on. With nothing else set, sshLaunch() gives just "u@h", so
// anything further in an expected list comes from what a test adds to the session, the defaults or
// the config.
SSHSession userAtHost()
{
    SSHSession session;
    session.username = QStringLiteral("u");
    session.host = QStringLiteral("h");
    return session;
}

// A session imported for `alias` from the test's ssh_config.
SSHSession imported(const QString &alias)
{
    SSHSession session;
    session.name = alias;
    session.host = QStringLiteral("web.example");
    session.username = QStringLiteral("deploy");
    session.port = 2200;
    session.sshAlias = alias;
    // Taken last, once the connection fields are filled in: this is the state that later edits are
    // measured against. Left unedited, the session launches as plain "web"; a host or user set
    // after this point counts as a change and is passed on top of the alias. Taken earlier, the
    // values above would look like edits themselves.
    session.imported = session.connectValues();
    return session;
}

} // namespace

// What ssh runs for a session: the whole argument vector, from the session, the Preferences'
// defaults and the user's ssh_config together.
class TestSSHLaunch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other test functions. They read the file back by its path,
    // which works because the QFile goes out of scope here and so is flushed and closed.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("config")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // "web" holds the very values that imported() fills in. "fw" adds a forward of its own,
        // and "ownmux" and "ownpath" each set one half of connection sharing. The alias "gone" has
        // to stay absent, since a row below depends on its not being found.
        config.write("Host web\n    HostName web.example\n    User deploy\n    Port 2200\n"
                     "Host fw\n    HostName web.example\n    LocalForward 8080 localhost:80\n"
                     "Host ownmux\n    ControlMaster no\n"
                     "Host ownpath\n    ControlPath ~/.ssh/cm-%C\n");
    }

    // Each row is one session with one set of defaults. The expected list is compared whole and in
    // order, so a change to the order in which sshLaunch() adds its options shows up here too. An
    // empty key or a 0 stands for a default that is not set.
    void arguments_data()
    {
        QTest::addColumn<SSHSession>("session");
        QTest::addColumn<QString>("defaultKey");
        QTest::addColumn<int>("defaultTimeout");
        QTest::addColumn<int>("defaultAlive");
        QTest::addColumn<QStringList>("args");
        // The tilde in a key path has to be expanded before ssh gets it. Building the expected
        // path from the home directory lets those rows hold for whichever account runs the test.
        const QString home = QDir::homePath();
        const QStringList passwordOnly{"-o", "PreferredAuthentications=keyboard-interactive,password", "-o",
                                       "PubkeyAuthentication=no"};

        // Neither a user nor a port was typed, so neither is passed, and ssh settles both itself.
        QTest::newRow("typed host") << sessionForDestination("box") << "" << 0 << 0 << QStringList{"box"};
        // The outer blanks are dropped. The brackets serve only to part the address from the port,
        // so "[::1]:2200" becomes "-p 2200" and a bare "::1" behind the user.
        QTest::newRow("typed user, IPv6 and port") << sessionForDestination(" root@[::1]:2200 ") << "" << 0
                                                   << 0 << QStringList{"-p", "2200", "root@::1"};
        // A typed port of 22 gives no "-p", just as if no port had been typed.
        QTest::newRow("typed default port")
            << sessionForDestination("admin@db:22") << "" << 0 << 0 << QStringList{"admin@db"};
        // The id, group, name, colour and theme are filled in to show that none of them reaches
        // ssh: only host, user and port do.
        SSHSession saved;
        saved.id = "s-0123456789ab";
        saved.groupId = "g-0123456789ab";
        saved.name = "Build";
        saved.color = "#3366cc";
        saved.terminalTheme = "Dark";
        saved.host = "build01";
        saved.username = "deploy";
        saved.port = 2222;
        QTest::newRow("saved session")
            << saved << "" << 0 << 0 << QStringList{"-p", "2222", "deploy@build01"};

        QTest::newRow("alias unchanged") << imported("web") << "" << 0 << 0 << QStringList{"web"};
        // Edited after imported() took its snapshot. The alias stays the destination so that its
        // config block still applies, and the new host therefore goes in as HostName and the new
        // user in front of the alias. The port is unchanged and is not repeated.
        // RemoteCommand=none is there because ssh refuses a command on its command line when the
        // config sets one as well.
        SSHSession changed = imported("web");
        changed.host = "new.example";
        changed.username = "root";
        changed.startupCommand = "uptime";
        changed.localForwards = QStringList{"8080:localhost:80"};
        changed.forwardAgent = true;
        QTest::newRow("alias with changes")
            << changed << "" << 0 << 0
            << QStringList{"-t", "-o", "HostName=new.example", "-L", "8080:localhost:80", "-A"} +
                   QStringList{"-o", "RemoteCommand=none", "root@web", "uptime"};
        // The defaults count as the session's own values, so each goes on top of the alias.
        QTest::newRow("alias with the Preferences' defaults")
            << imported("web") << "~/.ssh/id_default" << 15 << 5
            << QStringList{"-i", home + "/.ssh/id_default", "-o", "ConnectTimeout=15",
                           "-o", "ServerAliveInterval=5",   "web"};
        QTest::newRow("alias gone from the config")
            << imported("gone") << "" << 0 << 0 << QStringList{"-p", "2200", "deploy@web.example"};

        // A key is set both in the session and in the defaults, and neither may show up as "-i"
        // once the method is password.
        SSHSession password = userAtHost();
        password.authMethod = "password";
        password.identityFile = "/k/own";
        QTest::newRow("password offers no key")
            << password << "/k/default" << 0 << 0 << passwordOnly + QStringList{"u@h"};
        SSHSession key = userAtHost();
        key.authMethod = "key";
        QTest::newRow("key, default file")
            << key << "~/.ssh/id_default" << 0 << 0 << QStringList{"-i", home + "/.ssh/id_default", "u@h"};
        // The session's own file beats the default one and brings IdentitiesOnly=yes, which keeps
        // ssh from offering other keys held by an agent. The default file in the row before comes
        // without it, so there the agent's keys remain possible.
        key.identityFile = "/k/own";
        QTest::newRow("key, own file") << key << "/k/default" << 0 << 0
                                       << QStringList{"-i", "/k/own", "-o", "IdentitiesOnly=yes", "u@h"};

        SSHSession route = userAtHost();
        // The hops are joined in order into a single "-J" argument, each keeping its own user and
        // port.
        route.jumpHosts = QStringList{"bastion", "me@inner:2222"};
        QTest::newRow("jump hosts") << route << "" << 0 << 0
                                    << QStringList{"-J", "bastion,me@inner:2222", "u@h"};
        // Reusing the session is fine, since a row stores a copy when it is streamed in. The hops
        // must go, though, or "-J" would turn up in the forwards row as well.
        route.jumpHosts.clear();
        route.localForwards = QStringList{"8080:web:80"};
        route.remoteForwards = QStringList{"9000:localhost:22"};
        route.dynamicForwards = QStringList{"1080"};
        route.forwardAgent = true;
        QTest::newRow("forwards") << route << "" << 0 << 0
                                  << QStringList{"-L", "8080:web:80", "-R", "9000:localhost:22",
                                                 "-D", "1080",        "-A", "u@h"};

        // Each value is chosen on its own: 30 wins over the default 15, and 10 over 5.
        SSHSession timed = userAtHost();
        timed.connectTimeout = 30;
        timed.serverAliveInterval = 10;
        QTest::newRow("session's own timeouts beat the defaults")
            << timed << "" << 15 << 5
            << QStringList{"-o", "ConnectTimeout=30", "-o", "ServerAliveInterval=10", "u@h"};
        QTest::newRow("Preferences' timeouts")
            << userAtHost() << "" << 15 << 5
            << QStringList{"-o", "ConnectTimeout=15", "-o", "ServerAliveInterval=5", "u@h"};
        QTest::newRow("no timeouts") << userAtHost() << "" << 0 << 0 << QStringList{"u@h"};
        // Below zero counts as 0, so no option is passed, and ssh never sees "ConnectTimeout=-1".
        QTest::newRow("negative defaults are none") << userAtHost() << "" << -1 << -7 << QStringList{"u@h"};

        // ssh gives a remote command no terminal unless asked, and something like tmux needs one,
        // hence "-t". The command stays one argument, so "||" is left for the remote shell to
        // read.
        SSHSession command = userAtHost();
        command.startupCommand = "tmux attach || tmux";
        QTest::newRow("startup command")
            << command << "" << 0 << 0 << QStringList{"-t", "u@h", "tmux attach || tmux"};
        // ssh reads options after the destination too; "--" keeps this one an operand.
        command.startupCommand = "-oProxyCommand=x";
        QTest::newRow("startup command starting with -")
            << command << "" << 0 << 0 << QStringList{"-t", "--", "u@h", "-oProxyCommand=x"};

        // Further options are brought into one form, whether typed with a blank or with "=".
        // "compression yes" becomes "Compression=yes", and " SendEnv = LANG LC_* " loses the
        // blanks around its name and value but keeps the one between the two patterns. Trusted X11
        // is "-Y"; Untrusted, used further down, is "-X".
        SSHSession trade = userAtHost();
        trade.x11Forwarding = SSHSession::X11Forwarding::Trusted;
        trade.addKeysToAgent = "confirm";
        trade.extraOptions =
            QStringList{"compression yes", " SendEnv = LANG LC_* ", "StrictHostKeyChecking=accept-new"};
        QTest::newRow("X11, agent and further options") << trade << "" << 0 << 0
                                                        << QStringList{"-Y",
                                                                       "-o",
                                                                       "AddKeysToAgent=confirm",
                                                                       "-o",
                                                                       "Compression=yes",
                                                                       "-o",
                                                                       "SendEnv=LANG LC_*",
                                                                       "-o",
                                                                       "StrictHostKeyChecking=accept-new",
                                                                       "u@h"};
        // A session file from elsewhere must not make ssh run a local program.
        SSHSession smuggled = userAtHost();
        smuggled.x11Forwarding = SSHSession::X11Forwarding::Untrusted;
        // A line break could start a second option, so the value is dropped whole rather than cut
        // down to "yes".
        smuggled.addKeysToAgent = "yes\nProxyCommand=touch /tmp/x";
        // Lines are judged one at a time: those naming a local program, holding a line break,
        // unknown to ssh or covered by a field of the session go, and the last one still gets
        // through.
        smuggled.extraOptions = QStringList{"ProxyCommand=touch /tmp/x",
                                            "LocalCommand touch /tmp/x",
                                            "PermitLocalCommand=yes",
                                            "Compression=yes\nProxyCommand=x",
                                            "NoSuchOption=1",
                                            "Port=2",
                                            "BatchMode=yes"};
        QTest::newRow("refused options left out")
            << smuggled << "" << 0 << 0 << QStringList{"-X", "-o", "BatchMode=yes", "u@h"};
        // These fields are set after the snapshot, so they are added in front of the alias, while
        // host, user and port stay with the config.
        SSHSession aliasTrade = imported("web");
        aliasTrade.x11Forwarding = SSHSession::X11Forwarding::Untrusted;
        aliasTrade.extraOptions = QStringList{"Compression=yes"};
        QTest::newRow("further options through the alias")
            << aliasTrade << "" << 0 << 0 << QStringList{"-X", "-o", "Compression=yes", "web"};
    }

    void arguments()
    {
        QFETCH(SSHSession, session);
        QFETCH(QString, defaultKey);
        QFETCH(int, defaultTimeout);
        QFETCH(int, defaultAlive);
        // The fields a row doesn't set, such as the control folder and the remote folder, keep
        // their defaults, which is why no expected list above holds ControlMaster or a command to
        // change folder.
        SSHLaunchDefaults defaults;
        defaults.identityFile = defaultKey;
        defaults.connectTimeout = defaultTimeout;
        defaults.serverAliveInterval = defaultAlive;
        const SSHLaunch launch =
            sshLaunch(session, defaults, SSHConfig(dir.filePath(QStringLiteral("config"))));
        QCOMPARE(launch.program, QString("ssh"));
        // QTEST compares with the "args" column of the current row, so that column needs no
        // QFETCH.
        QTEST(launch.arguments, "args");
        // A launch adds no environment variables: all it has to say is in the arguments.
        QVERIFY(launch.environment.isEmpty());
    }

    // A further pane of a session leaves the ports to the first: ssh would fail to bind them.
    void furtherPaneHasNoForwards_data()
    {
        QTest::addColumn<SSHSession>("session");
        QTest::addColumn<QStringList>("args");
        // Both forwards give way to one ClearAllForwardings, while "-A" stays, since agent
        // forwarding binds no port.
        SSHSession route = userAtHost();
        route.localForwards = QStringList{"8080:web:80"};
        route.dynamicForwards = QStringList{"1080"};
        route.forwardAgent = true;
        QTest::newRow("by address") << route << QStringList{"-o", "ClearAllForwardings=yes", "-A", "u@h"};
        // Leaving out "-L" would not be enough here, because ssh reads the LocalForward of the
        // "fw" block by itself. ClearAllForwardings clears those from the config too.
        SSHSession alias = imported("fw");
        alias.localForwards = QStringList{"8080:localhost:80"};
        // The snapshot is taken again because the forward was added after imported() made the
        // first one. Without this the session would count as edited.
        alias.imported = alias.connectValues();
        QTest::newRow("through the alias") << alias << QStringList{"-o", "ClearAllForwardings=yes", "fw"};
    }

    void furtherPaneHasNoForwards()
    {
        QFETCH(SSHSession, session);
        SSHLaunchDefaults defaults;
        defaults.withoutForwards = true;
        QTEST(sshLaunch(session, defaults, SSHConfig(dir.filePath(QStringLiteral("config")))).arguments,
              "args");
    }

    // Every launch of a destination rides one master in the private folder, unless sharing is
    // off or the user's configuration multiplexes that host itself.
    void sharedConnection_data()
    {
        // Each row that expects no sharing differs from the first in what forbids it, be it the
        // grace time, the folder or the host's own config.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("grace");
        QTest::addColumn<bool>("shared");
        // The folder's underscore, dot and hyphen are there on purpose: such characters must not
        // turn sharing off.
        QTest::newRow("shared") << "h"
                                << "/run/user/1000/kelvora-ssh-Ab_3x.-" << 60 << true;
        QTest::newRow("grace 0 turns it off") << "h"
                                              << "/run/k" << 0 << false;
        QTest::newRow("no folder") << "h"
                                   << "" << 60 << false;
        // ssh replaces "%C" in a ControlPath with a hash, so the socket would end up somewhere
        // other than the path given.
        QTest::newRow("folder ssh would expand") << "h"
                                                 << "/tmp/a%Cb" << 60 << false;
        QTest::newRow("folder with a space") << "h"
                                             << "/tmp/a b" << 60 << false;
        // The session is not imported, so the config is looked up by the typed host. Even
        // "ControlMaster no" counts as the user's own choice, and so does a ControlPath alone in
        // the next row.
        QTest::newRow("user's ControlMaster") << "ownmux"
                                              << "/run/k" << 60 << false;
        QTest::newRow("user's ControlPath") << "ownpath"
                                            << "/run/k" << 60 << false;
    }

    void sharedConnection()
    {
        QFETCH(QString, host);
        QFETCH(QString, folder);
        QFETCH(int, grace);
        QFETCH(bool, shared);
        SSHSession session = userAtHost();
        session.host = host;
        SSHLaunchDefaults defaults;
        defaults.controlFolder = folder;
        defaults.controlPersist = grace;
        const QStringList args =
            sshLaunch(session, defaults, SSHConfig(dir.filePath(QStringLiteral("config")))).arguments;
        // The path comes from sshControlPath() itself, so this checks that the launch uses that
        // same path, not how it is spelled. A grace of 60 is passed as "60s".
        const QStringList sharing{"-o", "ControlMaster=auto",
                                  "-o", "ControlPath=" + sshControlPath(session, folder),
                                  "-o", "ControlPersist=" + QString::number(grace) + "s"};
        QCOMPARE(args, shared ? sharing + QStringList{"u@" + host} : QStringList{"u@" + host});
        // A socket's path holds ~104 bytes, ssh's temporary suffix included.
        QVERIFY(sshControlPath(session, folder).size() <= folder.size() + 17);
    }

    // A pane's forwards go to the shared master, which may outlive the pane: the launch says
    // how to take them off again, without the pane's command; a further pane has none to take.
    void forwardsLeaveWithTheirPane()
    {
        SSHSession session = userAtHost();
        session.localForwards = QStringList{"8080:web:80"};
        session.startupCommand = "top";
        SSHLaunchDefaults defaults;
        defaults.controlFolder = "/run/k";
        defaults.controlPersist = 60;
        // Made without a file name, so none of the hosts written by initTestCase() play a part.
        const SSHConfig none{QString()};
        const QStringList sharing{"-o", "ControlMaster=auto",
                                  "-o", "ControlPath=" + sshControlPath(session, "/run/k"),
                                  "-o", "ControlPersist=60s"};
        const SSHLaunch first = sshLaunch(session, defaults, none);
        QCOMPARE(first.arguments,
                 (QStringList{"-t"} + sharing + QStringList{"-L", "8080:web:80", "u@h", "top"}));
        // The cancel call needs the same ControlPath to reach the same master, and the same "-L"
        // value to name the forward to remove. "-t" and "top" are left out, or taking a forward
        // off would start the command again.
        QCOMPARE(first.cancelForwards,
                 (QStringList{"-O", "cancel"} + sharing + QStringList{"-L", "8080:web:80", "u@h"}));
        // Three cases leave nothing to cancel: a further pane, sharing turned off, and a session
        // without forwards. Each setting is put back before the next one changes, so that only one
        // reason holds at a time.
        defaults.withoutForwards = true;
        QCOMPARE(sshLaunch(session, defaults, none).cancelForwards, QStringList());
        defaults.withoutForwards = false;
        defaults.controlPersist = 0;
        QCOMPARE(sshLaunch(session, defaults, none).cancelForwards, QStringList());
        session.localForwards.clear();
        defaults.controlPersist = 60;
        QCOMPARE(sshLaunch(session, defaults, none).cancelForwards, QStringList());
    }

    // Panes of one session share a master; another session, or the same one edited to go
    // elsewhere, gets its own.
    void oneMasterPerDestination()
    {
        SSHSession saved = userAtHost();
        saved.id = "s-1";
        const QString path = sshControlPath(saved, "/f");
        // Asking twice must give the same path, or a second pane would miss the master that the
        // first one started.
        QCOMPARE(sshControlPath(saved, "/f"), path);
        // Each copy differs from the saved session in one field: id, port or user. The id alone is
        // enough, so two sessions to the same user and host don't share a master.
        SSHSession other = saved;
        other.id = "s-2";
        SSHSession moved = saved;
        moved.port = 2222;
        SSHSession asRoot = saved;
        asRoot.username = "root";
        for (const SSHSession &s : {other, moved, asRoot})
            QVERIFY(sshControlPath(s, "/f") != path);
        // What travels along does not make another login.
        SSHSession forwarding = saved;
        // Were the forwards or the command part of the path, changing either would cut a pane off
        // from the master already running.
        forwarding.localForwards = QStringList{"8080:web:80"};
        forwarding.startupCommand = "top";
        QCOMPARE(sshControlPath(forwarding, "/f"), path);
    }

    // A split starts in its source's remote folder: the remote shell parses the command, so a
    // real shell checks that it lands exactly there, whatever the folder's name.
    void startsInRemoteFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plain";
        QTest::newRow("space and quotes") << "it's a \"dir\"";
        QTest::newRow("leading dash") << "-n";
        // If any of this reached the shell unquoted, "$(touch x)" would run and leave a file
        // behind, which the test looks for at its end.
        QTest::newRow("expansions") << "$(touch x) `id` $HOME *";
        QTest::newRow("backslash") << "a\\b";
    }

    // No ssh is involved: the last argument is what the remote side would be handed, and running
    // it with "/bin/sh -c" stands in for that.
    void startsInRemoteFolder()
    {
        QFETCH(QString, name);
        const QString folder = dir.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        SSHLaunchDefaults defaults;
        defaults.remoteFolder = folder;
        const QStringList args = sshLaunch(userAtHost(), defaults, SSHConfig(QString())).arguments;
        // The session has no startup command of its own, yet "-t" is expected: the command that
        // changes to the folder goes on to a login shell, which needs a terminal.
        QCOMPARE(args.mid(0, 2), (QStringList{"-t", "u@h"}));
        // As the login shell, a script that says where it was started.
        const QString shell = dir.filePath("where.sh");
        QFile script(shell);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\npwd\n");
        // Closed before it is run: this writes out the buffered text, and Linux refuses to execute
        // a file that is still open for writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        QProcess remote;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The command finishes by starting $SHELL, so pointing that at the script makes it print
        // the folder it was started in. The rest of the environment is kept.
        env.insert("SHELL", shell);
        remote.setProcessEnvironment(env);
        // A stray "touch x" run before the change of folder would land here, where the last check
        // looks for it.
        remote.setWorkingDirectory(dir.path());
        remote.start("/bin/sh", {"-c", args.last()});
        QVERIFY(remote.waitForFinished());
        QCOMPARE(QString::fromUtf8(remote.readAllStandardOutput()).trimmed(), QDir(folder).canonicalPath());
        QVERIFY(!QFileInfo::exists(dir.filePath("x")));
    }

    // A session's own command wins; a folder that could end the command early is not used.
    void remoteFolderLeftOut_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("folder");
        QTest::newRow("own startup command") << "top"
                                             << "/srv";
        QTest::newRow("newline") << ""
                                 << "/srv/a\nreboot";
        QTest::newRow("relative") << ""
                                  << "srv";
    }

    // Only the last argument matters. A folder in use would put a command there, so finding "u@h"
    // in its place shows that no command was added.
    void remoteFolderLeftOut()
    {
        QFETCH(QString, command);
        QFETCH(QString, folder);
        SSHSession session = userAtHost();
        session.startupCommand = command;
        SSHLaunchDefaults defaults;
        defaults.remoteFolder = folder;
        QCOMPARE(sshLaunch(session, defaults, SSHConfig(QString())).arguments.last(),
                 command.isEmpty() ? QString("u@h") : command);
    }

    // A command for many hosts at once: asks nothing, has no terminal, holds no forwards, and
    // reaches ssh as one argument whatever it holds (the remote shell runs it, no local one).
    void commandLaunch_data()
    {
        QTest::addColumn<SSHSession>("session");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("args");
        // "-T" asks for no terminal, and BatchMode=yes makes ssh fail rather than prompt for a
        // password or passphrase.
        const QStringList quiet{"-T", "-o", "BatchMode=yes"};
        QTest::newRow("plain") << userAtHost() << "uptime" << quiet + QStringList{"u@h", "uptime"};
        // "tmux attach" is replaced by the command given, not joined to it. The session's forward
        // brings in ClearAllForwardings, which the plain row doesn't have.
        SSHSession own = userAtHost();
        own.startupCommand = "tmux attach";
        own.localForwards = QStringList{"8080:web:80"};
        QTest::newRow("session's own command and forwards give way")
            << own << "df -h | grep ' /$'; echo $HOSTNAME"
            << quiet +
                   QStringList{"-o", "ClearAllForwardings=yes", "u@h", "df -h | grep ' /$'; echo $HOSTNAME"};
        QTest::newRow("command starting with -")
            << userAtHost() << "-oProxyCommand=x" << quiet + QStringList{"--", "u@h", "-oProxyCommand=x"};
        // The login methods are passed on as for a normal launch, but BatchMode stays in front of
        // them, so a host that wants a password fails instead of waiting.
        SSHSession password = userAtHost();
        password.authMethod = "password";
        QTest::newRow("password session still asks nothing")
            << password << "id"
            << quiet + QStringList{"-o",  "PreferredAuthentications=keyboard-interactive,password",
                                   "-o",  "PubkeyAuthentication=no",
                                   "u@h", "id"};
    }
    void commandLaunch()
    {
        QFETCH(SSHSession, session);
        QFETCH(QString, command);
        QTEST(sshCommandLaunch(session, SSHLaunchDefaults(),
                               SSHConfig(dir.filePath(QStringLiteral("config"))), command)
                  .arguments,
              "args");
    }

    // What the session dialog says of each line of the further options.
    void extraOptionLines_data()
    {
        // "error" is a piece of the expected message, not the whole of it; empty means that the
        // line is accepted.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << "   "
                               << ""
                               << ""
                               << "";
        // Blank lines and comments give an empty name and no error, so they can stay among the
        // options.
        QTest::newRow("comment") << "# later"
                                 << ""
                                 << ""
                                 << "";
        // The name comes back in ssh's own spelling, however it was typed. An unknown name, as in
        // "Compresion" below, is given back unchanged.
        QTest::newRow("ssh's spelling") << "serveralivecountmax=3"
                                        << "ServerAliveCountMax"
                                        << "3"
                                        << "";
        QTest::newRow("blank separator") << "Ciphers  aes256-ctr"
                                         << "Ciphers"
                                         << "aes256-ctr"
                                         << "";
        QTest::newRow("unknown") << "Compresion=yes"
                                 << "Compresion"
                                 << "yes"
                                 << "ssh has no option";
        QTest::newRow("no value") << "Compression="
                                  << "Compression"
                                  << ""
                                  << "needs a value";
        // A refused line is still split into name and value, so a caller must look at the error
        // before using them.
        QTest::newRow("runs a program") << "ProxyCommand=nc %h %p"
                                        << "ProxyCommand"
                                        << "nc %h %p"
                                        << "runs or loads a local program";
        QTest::newRow("known hosts command") << "KnownHostsCommand /bin/x"
                                             << "KnownHostsCommand"
                                             << "/bin/x"
                                             << "runs or loads a local program";
        QTest::newRow("loads a library") << "PKCS11Provider=/x.so"
                                         << "PKCS11Provider"
                                         << "/x.so"
                                         << "runs or loads a local program";
        QTest::newRow("a block") << "Match all"
                                 << "Match"
                                 << "all"
                                 << "not an option";
        QTest::newRow("own field") << "User=root"
                                   << "User"
                                   << "root"
                                   << "has its own field";
        QTest::newRow("control character") << "SendEnv=A\x1b"
                                           << "SendEnv"
                                           << "A\x1b"
                                           << "control character";
    }

    void extraOptionLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        const SSHExtraOptions::Line parsed = SSHExtraOptions::parse(line);
        QTEST(parsed.name, "name");
        QTEST(parsed.value, "value");
        // An empty expectation needs its own branch, because contains() is true for an empty
        // string and would let an unexpected error pass.
        if (error.isEmpty())
            QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        else
            QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
        // The valid line in front must add nothing to the count, so the result is 1 just when the
        // row's own line is at fault.
        QCOMPARE(SSHExtraOptions::problems({"Compression=yes", line}).size(), error.isEmpty() ? 0 : 1);
    }

private:
    // Shared by all the tests and removed with its contents at the end. It holds "config" and
    // "where.sh", and the remote folders are made beside them, so a row's folder name must not
    // clash with those or with "x".
    QTemporaryDir dir;
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestSSHLaunch)
#include "tst_sshlaunch.moc"
