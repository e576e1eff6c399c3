// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The authentication options a session's argument vector carries, against a real sshd that
// allows two attempts (MaxAuthTries 2) while a real ssh-agent offers three keys it does not
// know: as on a desk with a well-stocked agent, the keys would use up every attempt first.
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsession.h"
#include "support/sshtestserver.h"
#include "support/testdeadline.h"

// Runs a real ssh with the arguments sshLaunch() builds and sorts the result into a password
// prompt, a login or a refusal for too many attempts. initTestCase() prepares what the rows share:
// the server, an agent holding unknown keys, an askpass script and a client configuration. Each
// row then builds a session, may take options out again, and judges by ssh's output and the
// prompts the script wrote down. Rows with options removed show that those options make the
// difference.
class TestSSHAuth : public QObject
{
    Q_OBJECT

private:
    SSHTestServer server;
    QProcess agent;
    QString agentSocket;
    QString askpass;
    QString clientConfig;

    QString scratch(const QString &name) const { return server.scratchDir() + QLatin1Char('/') + name; }

    // Runs a program to its end and returns true only if it finished in time, without crashing,
    // and with exit code 0. `output` receives stdout and stderr together in either case, so
    // callers can show it on failure.
    static bool run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                    QString *output)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        // With its input closed, a program that reads stdin sees the end of file instead of
        // waiting until the timeout.
        process.closeWriteChannel();
        const bool done = process.waitForFinished(scaledTimeout(60000));
        *output = QString::fromLocal8Bit(process.readAll());
        return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // The client as a user runs it: agent on, password prompts allowed (answered by a
    // stand-in that records each prompt and gives a wrong password), no file of the user's.
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SSH_AUTH_SOCK"), agentSocket);
        env.insert(QStringLiteral("SSH_ASKPASS"), askpass);
        // "force" makes ssh call the askpass program even when there is a terminal or no display,
        // so removing DISPLAY does not stop the prompts from being recorded.
        env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    // The startup command prints the text that the "login" outcome looks for and then ends, so ssh
    // returns by itself.
    SSHSession session(const QString &method, const QString &identityFile) const
    {
        SSHSession result;
        result.host = server.host();
        result.port = server.port();
        result.username = server.userName();
        result.authMethod = method;
        result.identityFile = identityFile;
        result.startupCommand = QStringLiteral("echo logged-in");
        return result;
    }

private slots:
    void initTestCase()
    {
        // Set before start() so that sshd comes up with them. Each refused key counts as an
        // attempt, so two of the agent's three keys are enough to reach the limit.
        server.setServerOptions("MaxAuthTries 2\nPasswordAuthentication yes\n");
        QVERIFY2(server.start(), qPrintable(server.errorText()));

        agentSocket = scratch(QStringLiteral("agent.sock"));
        // `-D` keeps the agent in the foreground, so this QProcess is the agent itself and
        // terminate() in cleanupTestCase() reaches it. `-a` puts the socket at a path known in
        // advance.
        agent.start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), agentSocket});
        QVERIFY(agent.waitForStarted(scaledTimeout(10000)));
        // A started process may not have created its socket yet, and ssh-add would fail without
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(agentSocket), scaledTimeout(10000));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SSH_AUTH_SOCK"), agentSocket);
        QString output;
        for (int i = 0; i < 3; ++i) {
            const QString key = scratch(QStringLiteral("stranger%1").arg(i));
            // The empty `-N` value creates the key without a passphrase, so neither ssh-keygen nor
            // ssh-add stops to ask for one.
            QVERIFY2(run(QStringLiteral("ssh-keygen"),
                         {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                          QStringLiteral("-N"), QString(), QStringLiteral("-f"), key},
                         env, &output),
                     qPrintable(output));
            QVERIFY2(run(QStringLiteral("ssh-add"), {QStringLiteral("-q"), key}, env, &output),
                     qPrintable(output));
        }

        askpass = scratch(QStringLiteral("askpass"));
        QFile script(askpass);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // ssh passes the prompt as the first argument and reads the answer from stdout. The script
        // appends the prompt to a file and always answers with the same wrong password.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                     scratch(QStringLiteral("prompts")).toLocal8Bit() + "'\necho wrong-password\n");
        // Closed before ssh runs it, since Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        clientConfig = scratch(QStringLiteral("client_config"));
        QFile config(clientConfig);
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The server's key comes from the known hosts file, so no host key question mixes with the
        // recorded prompts. One password prompt is enough for the check. Without connection
        // sharing each row has to authenticate anew and cannot ride on an earlier login.
        config.write("Host *\n  UserKnownHostsFile " + server.knownHostsPath().toLocal8Bit() +
                     "\n  GlobalKnownHostsFile /dev/null\n  StrictHostKeyChecking yes\n"
                     "  NumberOfPasswordPrompts 1\n  ControlMaster no\n  ControlPath none\n");
        config.close();
    }

    void cleanupTestCase()
    {
        agent.terminate();
        // Waits for the exit, so the QProcess is not destroyed while the agent still runs.
        agent.waitForFinished(scaledTimeout(10000));
    }

    void reachesTheServer_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("ownKey");
        // Options taken out of the vector again, to show what the agent's keys do without them.
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("outcome");

        // With public keys off, the agent's keys are not offered and the first attempt is the
        // password. It is wrong, so reaching the prompt is the result, not a login.
        QTest::newRow("password session reaches the prompt")
            << "password" << false << QStringList() << "prompt";
        // Both options go, so ssh offers the agent's keys first and the second refusal ends the
        // connection before any prompt.
        QTest::newRow("password without its options")
            << "password" << false
            << QStringList{"PreferredAuthentications=keyboard-interactive,password",
                           "PubkeyAuthentication=no"}
            << "too many";
        QTest::newRow("key session logs in with its key") << "key" << true << QStringList() << "login";
        // The session's own key is not in the agent, so ssh tries the agent's keys ahead of it and
        // the attempts run out.
        QTest::newRow("key without IdentitiesOnly")
            << "key" << true << QStringList{"IdentitiesOnly=yes"} << "too many";
    }

    void reachesTheServer()
    {
        QFETCH(QString, method);
        QFETCH(bool, ownKey);
        QFETCH(QStringList, dropped);
        QFETCH(QString, outcome);

        // The script appends, so prompts left by an earlier row would be taken for this one's.
        QFile::remove(scratch(QStringLiteral("prompts")));
        QStringList args = sshLaunch(session(method, ownKey ? server.userKeyPath() : QString()),
                                     SSHLaunchDefaults(), SSHConfig(QString()))
                               .arguments;
        // Each option is the value of a `-o` pair, and both parts go: found at index 5, it erases
        // 4 and 5. The check also catches an option that is absent (index -1), so a row cannot
        // pass with nothing removed.
        for (const QString &option : dropped) {
            const int at = args.indexOf(option);
            QVERIFY2(at > 0 && args.at(at - 1) == QLatin1String("-o"), qPrintable(option));
            args.erase(args.begin() + at - 1, args.begin() + at + 1);
        }

        QString output;
        const bool ok = run(QStringLiteral("ssh"), QStringList{QStringLiteral("-F"), clientConfig} + args,
                            clientEnvironment(), &output);
        QFile prompts(scratch(QStringLiteral("prompts")));
        // The file exists only if the script ran, so failing to open it counts as no prompt.
        const QString asked =
            prompts.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(prompts.readAll()) : QString();
        const QString why = args.join(QLatin1Char(' ')) + QStringLiteral("\nssh: ") + output +
                            QStringLiteral("\nprompts: ") + asked + QStringLiteral("\nsshd: ") +
                            QString::fromLocal8Bit(server.serverLog().right(1500));

        // `ok` is left out here, because the wrong password makes ssh fail even when the options
        // work.
        if (outcome == QLatin1String("prompt")) {
            QVERIFY2(asked.contains(server.userName() + QStringLiteral("@127.0.0.1's password:")),
                     qPrintable(why));
            QVERIFY2(!output.contains(QLatin1String("Too many authentication failures")), qPrintable(why));
        } else if (outcome == QLatin1String("login")) {
            QVERIFY2(ok && output.contains(QLatin1String("logged-in")), qPrintable(why));
            // No prompt may appear, or the login would not have been by key alone.
            QVERIFY2(asked.isEmpty(), qPrintable(why));
        } else {
            QVERIFY2(!ok && output.contains(QLatin1String("Too many authentication failures")),
                     qPrintable(why));
            // The refusal has to come before ssh gets as far as asking for a password.
            QVERIFY2(asked.isEmpty(), qPrintable(why));
        }
    }
};

// No widgets are used, so a QCoreApplication will do and no display is needed.
QTEST_GUILESS_MAIN(TestSSHAuth)
#include "tst_sshauth.moc"
