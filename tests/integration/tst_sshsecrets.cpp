// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <qtermwidget.h>

#include "secrets/askpassserver.h"
#include "secretsui/passworddialog.h"
#include "secretsui/secretprompter.h"
#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "support/keyringtestbus.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"

// Key passphrases and session passwords asked by a real ssh in a real tab, answered through the
// askpass helper: from the terminal without a keyring, then from a real gnome-keyring on a
// private session bus. Passwords go to a real sshd that checks them (root only).
// The functions run in this order: the first one must see no bus at all.
class TestSSHSecrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void withoutKeyringAsksInTerminal();
    void storedPassphraseIsUsed();
    void dialogRemembersPassphrase();
    void refusedStoredPassphraseAsksAgain();
    void hostKeyQuestionStaysWithUser();
    void sessionPassword_data();
    void sessionPassword();
    void passwordReachesSplitAndReconnect();
    void deletedSessionLosesItsPassword();
    void panesAskOneAtATime();
    void panesRideOnePasswordLogin();
    void nothingKeptForAGoneSession();

private:
    // A copy of the server's user key, encrypted with `passphrase`.
    QString encryptedKey(const QString &name, const QByteArray &passphrase);
    // Writes the client configuration the ssh wrapper uses from now on: the server's own, but
    // allowed to ask, and with `extra` settings ahead of it.
    void useClientConfig(const QByteArray &extra = QByteArray());
    QTermWidget *openTab(const QString &key, const QString &marker, const QString &id = QString());
    // A "password" session of the password server, running `command` once logged in.
    TerminalSession *openPasswordTab(const QString &id, const QString &command);
    QStringList keyAttributes(const QString &key) const
    {
        return {"application", "kelvora", "key-file", key};
    }
    QString why() const { return QString::fromLocal8Bit(server.serverLog().right(2000)); }

    TestHome home;
    SSHTestServer server;
    // Takes a password, where the machine lets the test have such a server.
    SSHTestServer passwordServer;
    QString passwordUnavailable;
    QByteArray pathBefore;
    QTemporaryDir runtime;
    QScopedPointer<KeyringTestBus> keyring;
    QScopedPointer<Settings> settings;
    QScopedPointer<SecretPrompter> prompter;
    QScopedPointer<SessionTabManager> tabs;
    QByteArray passphrase = "correct horse";
    int dialogCount = 0;
};

void TestSSHSecrets::initTestCase()
{
    // No session bus anywhere: neither named nor in the runtime folder, nor a display.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    server.setClientConfigHasIdentity(false);
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const QString bin = server.scratchDir() + "/bin";
    QVERIFY(QDir().mkpath(bin));
    writeScript(bin + "/ssh",
                "exec /usr/bin/ssh -F \"" + server.scratchDir().toLocal8Bit() + "/config\" \"$@\"\n");
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    pathBefore = qgetenv("PATH");
    useClientConfig();
    passwordUnavailable = SSHTestServer::passwordLoginUnavailable();
    if (passwordUnavailable.isEmpty()) {
        passwordServer.setClientConfigHasIdentity(false);
        passwordServer.setPasswordLogin(true);
        QVERIFY2(passwordServer.start(), qPrintable(passwordServer.errorText()));
    }
    settings.reset(new Settings);
    prompter.reset(new SecretPrompter);
    prompter->setHelperProgram(QStringLiteral(KELVORA_ASKPASS));
    tabs.reset(new SessionTabManager(settings.data(), nullptr));
    tabs->launcher()->setAskpassEnvironment(
        [prompter = prompter.data()](QTermWidget *terminal, const SSHSession &destination) {
            return prompter->environmentFor(terminal, destination);
        });
    connect(prompter.data(), &SecretPrompter::dialogOpened, this, [this] { ++dialogCount; });
}

void TestSSHSecrets::cleanup()
{
    tabs->closeAllTabs();
    qputenv("PATH", pathBefore);
}

QString TestSSHSecrets::encryptedKey(const QString &name, const QByteArray &secret)
{
    const QString path = server.scratchDir() + "/" + name;
    QFile::remove(path);
    if (!QFile::copy(server.userKeyPath(), path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QProcess keygen;
    keygen.start("ssh-keygen", {"-q", "-p", "-P", "", "-N", QString::fromUtf8(secret), "-f", path});
    return keygen.waitForFinished(scaledTimeout(30000)) && keygen.exitCode() == 0 ? path : QString();
}

void TestSSHSecrets::useClientConfig(const QByteArray &extra)
{
    QByteArray config = readFile(server.clientConfigPath());
    config.replace("BatchMode yes", "BatchMode no");
    QFile file(server.scratchDir() + "/config");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(extra + config);
}

QTermWidget *TestSSHSecrets::openTab(const QString &key, const QString &marker, const QString &id)
{
    SSHSession session;
    session.id = id;
    session.host = server.host();
    session.port = server.port();
    session.username = server.userName();
    session.identityFile = key;
    // The tab closes once the command ran (ssh ends well).
    session.startupCommand = "touch " + marker;
    return tabs->openSshTab(session, QString())->terminal();
}

void TestSSHSecrets::withoutKeyringAsksInTerminal()
{
    // With a display but no bus, the D-Bus libraries would start one through dbus-launch; a
    // stand-in records whether anything tried.
    const QString launched = server.scratchDir() + "/dbus-launch-ran";
    const QString stubs = server.scratchDir() + "/stubs";
    QVERIFY(QDir().mkpath(stubs));
    writeScript(stubs + "/dbus-launch", "touch '" + launched.toLocal8Bit() + "'\nexit 1\n");
    qputenv("PATH", QFile::encodeName(stubs) + ':' + pathBefore);
    qputenv("DISPLAY", ":99");
    const QString key = encryptedKey("key-terminal", passphrase);
    QVERIFY(!key.isEmpty());
    const int dialogsBefore = dialogCount;
    const QString marker = server.scratchDir() + "/terminal-ran";
    // The terminal's log sees the prompt but never what is typed at it.
    settings->setValue(SettingKeys::logTerminalOutput, true);
    QTermWidget *terminal = openTab(key, marker);
    settings->setValue(SettingKeys::logTerminalOutput, false);
    const QString log = tabs->currentSession()->logFilePath();
    QVERIFY(!log.isEmpty());
    // ssh's own words, in the terminal, as without Kelvora.
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(terminal).contains("Enter passphrase for key '" + key + "':"),
                             scaledTimeout(60000));
    terminal->sendText(QString::fromUtf8(passphrase) + "\r");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    QVERIFY(readFile(log).contains("Enter passphrase for key"));
    QVERIFY(!readFile(log).contains(passphrase));
    QCOMPARE(dialogCount, dialogsBefore);
    qunsetenv("DISPLAY");
    QVERIFY2(!QFileInfo::exists(launched), "a session bus was launched");
}

void TestSSHSecrets::storedPassphraseIsUsed()
{
    keyring.reset(new KeyringTestBus);
    QVERIFY2(keyring->start(), qPrintable(keyring->errorText()));
    const QString key = encryptedKey("key-stored", passphrase);
    QVERIFY(keyring->store(keyAttributes(key), passphrase));

    const int dialogsBefore = dialogCount;
    const QString marker = server.scratchDir() + "/stored-ran";
    openTab(key, marker);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    QCOMPARE(dialogCount, dialogsBefore);
}

void TestSSHSecrets::dialogRemembersPassphrase()
{
    QVERIFY(keyring);
    const QString key = encryptedKey("key-remember", passphrase);
    QList<bool> rememberShown;
    const auto answering =
        connect(prompter.data(), &SecretPrompter::dialogOpened, this, [&](PasswordDialog *dialog) {
            auto *check = dialog->findChild<QCheckBox *>("rememberCheck");
            rememberShown << (check->isVisibleTo(dialog) && !check->isChecked() &&
                              !dialog->findChild<QLabel *>("refusedLabel"));
            check->setChecked(true);
            dialog->findChild<QLineEdit *>("secretEdit")->setText(QString::fromUtf8(passphrase));
            dialog->accept();
        });
    const QString marker = server.scratchDir() + "/remember-ran";
    openTab(key, marker);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    disconnect(answering);
    QCOMPARE(rememberShown, QList<bool>{true});
    // Where anyone can find it.
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(keyAttributes(key)), passphrase, scaledTimeout(30000));
}

void TestSSHSecrets::refusedStoredPassphraseAsksAgain()
{
    QVERIFY(keyring);
    const QString key = encryptedKey("key-refused", passphrase);
    QVERIFY(keyring->store(keyAttributes(key), "an old passphrase"));
    QStringList asked;
    const auto answering =
        connect(prompter.data(), &SecretPrompter::dialogOpened, this, [&](PasswordDialog *dialog) {
            auto *check = dialog->findChild<QCheckBox *>("rememberCheck");
            asked << QStringLiteral("refused=%1 update=%2")
                         .arg(dialog->findChild<QLabel *>("refusedLabel") != nullptr)
                         .arg(check->isVisibleTo(dialog) && check->isChecked());
            dialog->findChild<QLineEdit *>("secretEdit")->setText(QString::fromUtf8(passphrase));
            dialog->accept();
        });
    const QString marker = server.scratchDir() + "/refused-ran";
    openTab(key, marker);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    disconnect(answering);
    // The stored one went once; the next ask was the user's, offering to replace it.
    QCOMPARE(asked, QStringList{"refused=1 update=1"});
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(keyAttributes(key)), passphrase, scaledTimeout(30000));
}

void TestSSHSecrets::hostKeyQuestionStaysWithUser()
{
    QVERIFY(keyring);
    // An unknown host: ssh asks whether to trust its key, and only the user may say yes.
    const QString known = server.scratchDir() + "/known_hosts_empty";
    QFile::remove(known);
    useClientConfig("Host *\n  StrictHostKeyChecking ask\n  UserKnownHostsFile " + known.toLocal8Bit() +
                    "\n");
    const QString key = encryptedKey("key-hostkey", passphrase);
    QVERIFY(keyring->store(keyAttributes(key), passphrase));
    const int dialogsBefore = dialogCount;
    const QString marker = server.scratchDir() + "/hostkey-ran";
    QTermWidget *terminal = openTab(key, marker);
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(terminal).contains("Are you sure you want to continue connecting"),
                             scaledTimeout(60000));
    QVERIFY(!QFileInfo::exists(marker));
    terminal->sendText("yes\r");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    QCOMPARE(dialogCount, dialogsBefore);
    QVERIFY(readFile(known).contains("127.0.0.1"));
    useClientConfig();
}

void TestSSHSecrets::sessionPassword_data()
{
    QTest::addColumn<QByteArray>("stored"); // "right" stands for the server's password
    QTest::addColumn<QString>("storedFor"); // "": without user, host and port; "this", "other"
    QTest::addColumn<QString>("user");      // what the dialogs get: "right", or "cancel"
    QTest::addColumn<QString>("dialogs");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("keptAfter");
    QTest::newRow("stored") << QByteArray("right") << ""
                            << ""
                            << "" << true << QByteArray("right");
    QTest::newRow("stored for this host") << QByteArray("right") << "this"
                                          << ""
                                          << "" << true << QByteArray("right");
    // An imported file may reuse an id: a password stored for another host never goes here.
    QTest::newRow("stored for another host")
        << QByteArray("right") << "other"
        << "right"
        << "refused=0 keep=Remember checked=0" << true << QByteArray("right");
    QTest::newRow("stored one refused") << QByteArray("stale") << ""
                                        << "right"
                                        << "refused=1 keep=Update checked=1" << true << QByteArray("right");
    QTest::newRow("none stored, remembered")
        << QByteArray() << ""
        << "right"
        << "refused=0 keep=Remember checked=0" << true << QByteArray("right");
    QTest::newRow("none stored, cancelled") << QByteArray() << ""
                                            << "cancel"
                                            << "refused=0 keep=Remember checked=0" << false << QByteArray();
}

void TestSSHSecrets::sessionPassword()
{
    QVERIFY(keyring);
    if (!passwordUnavailable.isEmpty())
        QSKIP(qPrintable(passwordUnavailable));
    QFETCH(QByteArray, stored);
    QFETCH(QString, storedFor);
    QFETCH(QString, user);
    QFETCH(QString, dialogs);
    QFETCH(bool, loggedIn);
    QFETCH(QByteArray, keptAfter);
    auto real = [this](const QByteArray &value) {
        return value == "right" ? passwordServer.password() : value;
    };
    const QString id = QStringLiteral("s-pw-%1").arg(QTest::currentDataTag()).replace(' ', '-');
    const QStringList attributes{"application", "kelvora", "session-id", id};
    const QStringList identity{"user", passwordServer.userName(),
                               "host", passwordServer.host(),
                               "port", QString::number(passwordServer.port())};
    const QStringList elsewhere{"user", passwordServer.userName(), "host", "other.example", "port", "22"};
    if (!stored.isEmpty())
        QVERIFY(keyring->store(attributes + (storedFor == "this"    ? identity
                                             : storedFor == "other" ? elsewhere
                                                                    : QStringList()),
                               real(stored)));
    const int failuresBefore = passwordServer.serverLog().count("Failed password");

    QStringList seen;
    const auto answering =
        connect(prompter.data(), &SecretPrompter::dialogOpened, this, [&](PasswordDialog *dialog) {
            auto *check = dialog->findChild<QCheckBox *>("rememberCheck");
            const QString keep = !check->isVisibleTo(dialog)        ? "Hidden"
                                 : check->text().contains("Update") ? "Update"
                                                                    : "Remember";
            seen << QStringLiteral("refused=%1 keep=%2 checked=%3")
                        .arg(dialog->findChild<QLabel *>("refusedLabel") != nullptr)
                        .arg(keep)
                        .arg(check->isChecked());
            if (user == "cancel") {
                dialog->reject();
                return;
            }
            check->setChecked(true);
            dialog->findChild<QLineEdit *>("secretEdit")->setText(QString::fromUtf8(real(user.toUtf8())));
            dialog->accept();
        });
    const QString marker = passwordServer.scratchDir() + "/" + id;
    const QPointer<TerminalSession> session = openPasswordTab(id, "touch " + marker);
    // A login runs the command and closes the pane; a refused one leaves the pane failed.
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker) || (session && session->isFailed()),
                              qPrintable(QString::fromLocal8Bit(passwordServer.serverLog().right(2000))),
                              scaledTimeout(60000));
    disconnect(answering);
    QCOMPARE(QFileInfo::exists(marker), loggedIn);
    QCOMPARE(seen.join('|'), dialogs);
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(attributes), real(keptAfter), scaledTimeout(30000));
    if (user == "right") {
        // Kept for whom it logs in, and for no one else.
        QCOMPARE(keyring->lookup(attributes + identity), real("right"));
        QCOMPARE(keyring->lookup(attributes + elsewhere), QByteArray());
    }
    if (user == "cancel") {
        // ssh stopped without an answer: nothing more reached the server.
        QTRY_VERIFY_WITH_TIMEOUT(
            terminalText(session->terminal()).contains("Login cancelled. Press Enter to try again"),
            scaledTimeout(20000));
        QCOMPARE(passwordServer.serverLog().count("Failed password"), failuresBefore);
    }
}

void TestSSHSecrets::passwordReachesSplitAndReconnect()
{
    QVERIFY(keyring);
    if (!passwordUnavailable.isEmpty())
        QSKIP(qPrintable(passwordUnavailable));
    const QString id = QStringLiteral("s-pw-panes");
    QVERIFY(keyring->store({"application", "kelvora", "session-id", id}, passwordServer.password()));
    const QString logins = passwordServer.scratchDir() + "/logins";
    QVERIFY(QDir().mkpath(logins));
    auto loginCount = [&] { return QDir(logins).entryList(QDir::Files).size(); };
    const int dialogsBefore = dialogCount;
    const int callsBefore = passwordServer.recordedCalls().size();

    // Each login leaves a file, then drops its own connection (ssh ends with 255), so the pane
    // stays to be reconnected.
    TerminalSession *first =
        openPasswordTab(id, "mktemp -p " + logins + " login.XXXXXX >/dev/null; kill -TERM $PPID; sleep 30");
    QTRY_VERIFY_WITH_TIMEOUT(first->isFailed(), scaledTimeout(60000));
    QCOMPARE(loginCount(), 1);
    TerminalSession *split = tabs->splitCurrent(Qt::Horizontal);
    QVERIFY(split);
    QTRY_VERIFY_WITH_TIMEOUT(split->isFailed(), scaledTimeout(60000));
    QCOMPARE(loginCount(), 2);
    QVERIFY(first->reconnect());
    QTRY_COMPARE_WITH_TIMEOUT(loginCount(), 3, scaledTimeout(60000));
    QCOMPARE(dialogCount, dialogsBefore);

    // Every ssh went by password alone, offering no key.
    const QList<QStringList> calls = passwordServer.recordedCalls().mid(callsBefore);
    QCOMPARE(calls.size(), 3);
    for (const QStringList &args : calls) {
        const QString joined = args.join(' ');
        QVERIFY2(joined.contains("-o PreferredAuthentications=keyboard-interactive,password "
                                 "-o PubkeyAuthentication=no"),
                 qPrintable(joined));
        QVERIFY2(!args.contains("-i"), qPrintable(joined));
    }
}

TerminalSession *TestSSHSecrets::openPasswordTab(const QString &id, const QString &command)
{
    SSHSession session;
    session.id = id;
    session.host = passwordServer.host();
    session.port = passwordServer.port();
    session.username = passwordServer.userName();
    session.authMethod = "password";
    session.startupCommand = command;
    // The server's own wrapper, for this tab and the panes split from it (cleanup() puts PATH
    // back): it records what ssh is given, and its client may ask.
    qputenv("PATH", QFile::encodeName(passwordServer.wrapperDir()) + ':' + pathBefore);
    return tabs->openSshTab(session, QString());
}
void TestSSHSecrets::deletedSessionLosesItsPassword()
{
    QVERIFY(keyring);
    const QStringList gone{"application", "kelvora", "session-id", "s-gone"};
    const QStringList kept{"application", "kelvora", "session-id", "s-kept"};
    QVERIFY(keyring->store(gone, "pw1"));
    QVERIFY(keyring->store(kept, "pw2"));
    prompter->forgetSession("s-gone");
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(gone), QByteArray(), scaledTimeout(30000));
    QCOMPARE(keyring->lookup(kept), QByteArray("pw2"));
}

// Several panes that need the same key's passphrase at once (as restored tabs do): one dialog
// at a time, and its answer serves them all.
void TestSSHSecrets::panesAskOneAtATime()
{
    QVERIFY(keyring);
    const QString key = encryptedKey("key-panes", passphrase);
    int open = 0;
    int mostOpen = 0;
    QList<QPointer<PasswordDialog>> dialogs;
    const auto counting =
        connect(prompter.data(), &SecretPrompter::dialogOpened, this, [&](PasswordDialog *dialog) {
            dialogs << dialog;
            mostOpen = qMax(mostOpen, ++open);
            connect(dialog, &QDialog::finished, this, [&] { --open; });
        });
    const QStringList markers{server.scratchDir() + "/panes-1", server.scratchDir() + "/panes-2",
                              server.scratchDir() + "/panes-3"};
    // All three have asked, and the prompter has each question: a helper that is running may
    // not have sent its question yet, and one sent after the answer is a new question.
    auto *askpass = prompter->findChild<AskpassServer *>();
    QVERIFY(askpass);
    QSignalSpy asked(askpass, &AskpassServer::requestReceived);
    for (const QString &marker : markers)
        openTab(key, marker);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.isEmpty(), scaledTimeout(60000));
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 3, scaledTimeout(60000));
    dialogs.first()->findChild<QLineEdit *>("secretEdit")->setText(QString::fromUtf8(passphrase));
    dialogs.first()->accept();
    for (const QString &marker : markers)
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    disconnect(counting);
    QCOMPARE(mostOpen, 1);
    QCOMPARE(dialogs.size(), 1);
}

// The panes of a password session ride the first one's login: one question, one login.
void TestSSHSecrets::panesRideOnePasswordLogin()
{
    if (!passwordUnavailable.isEmpty())
        QSKIP(qPrintable(passwordUnavailable));
    const int dialogsBefore = dialogCount;
    const int loginsBefore = passwordServer.serverLog().count("Accepted ");
    const auto answering =
        connect(prompter.data(), &SecretPrompter::dialogOpened, this, [this](PasswordDialog *dialog) {
            dialog->findChild<QLineEdit *>("secretEdit")
                ->setText(QString::fromUtf8(passwordServer.password()));
            dialog->accept();
        });
    TerminalSession *pane = openPasswordTab("s-pw-shared", QString());
    for (int i = 1; i <= 3; ++i) {
        if (i > 1)
            pane = tabs->splitCurrent(i == 2 ? Qt::Horizontal : Qt::Vertical);
        QVERIFY(pane);
        const QString marker = passwordServer.scratchDir() + QStringLiteral("/shared-%1").arg(i);
        pane->terminal()->sendText(QStringLiteral("echo ok > %1\r").arg(marker));
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker),
                                  passwordServer.serverLog().right(2000).constData(), scaledTimeout(60000));
    }
    disconnect(answering);
    QCOMPARE(dialogCount, dialogsBefore + 1);
    QCOMPARE(passwordServer.serverLog().count("Accepted "), loginsBefore + 1);
}

// A session deleted while its tab is open: its password is not kept, and the keyring's items
// of sessions that are gone are cleaned up once the keyring is first used.
void TestSSHSecrets::nothingKeptForAGoneSession()
{
    QVERIFY(keyring);
    if (!passwordUnavailable.isEmpty())
        QSKIP(qPrintable(passwordUnavailable));
    SSHSessionStore store(home.path() + "/gone-store.json");
    SSHSession kept;
    kept.host = "kept.example";
    const QString keptId = store.addSession(kept);
    const QStringList stale{"application", "kelvora", "session-id", "s-stale"};
    const QStringList keptItem{"application", "kelvora", "session-id", keptId};
    QVERIFY(keyring->store(stale, "old"));
    QVERIFY(keyring->store(keptItem, "keep me"));
    prompter->setSessionStore(&store);
    // The sweep answers when the keyring's search does, which may be after the login: the
    // store stays set until its work is seen.
    const auto storeGone = qScopeGuard([this] { prompter->setSessionStore(nullptr); });

    QStringList seen;
    const auto answering =
        connect(prompter.data(), &SecretPrompter::dialogOpened, this, [&](PasswordDialog *dialog) {
            auto *check = dialog->findChild<QCheckBox *>("rememberCheck");
            seen << QStringLiteral("remember shown=%1").arg(check->isVisibleTo(dialog));
            check->setChecked(true);
            dialog->findChild<QLineEdit *>("secretEdit")
                ->setText(QString::fromUtf8(passwordServer.password()));
            dialog->accept();
        });
    const QString marker = passwordServer.scratchDir() + "/gone-ran";
    openPasswordTab("s-deleted", "touch " + marker);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), scaledTimeout(60000));
    disconnect(answering);
    QCOMPARE(seen, QStringList{"remember shown=0"});
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(stale), QByteArray(), scaledTimeout(30000));
    QCOMPARE(keyring->lookup({"application", "kelvora", "session-id", "s-deleted"}), QByteArray());
    QCOMPARE(keyring->lookup(keptItem), QByteArray("keep me"));
}

QTEST_MAIN(TestSSHSecrets)
#include "tst_sshsecrets.moc"
