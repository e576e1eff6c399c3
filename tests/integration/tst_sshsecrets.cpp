// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <qtermwidget.h>

#include "secrets/passworddialog.h"
#include "secrets/secretprompter.h"
#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "support/keyringtestbus.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"

// Key passphrases asked by a real ssh in a real tab, answered through the askpass helper: from
// the terminal without a keyring, then from a real gnome-keyring on a private session bus.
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
    void deletedSessionLosesItsPassword();

private:
    // A copy of the server's user key, encrypted with `passphrase`.
    QString encryptedKey(const QString &name, const QByteArray &passphrase);
    // Writes the client configuration the ssh wrapper uses from now on: the server's own, but
    // allowed to ask, and with `extra` settings ahead of it.
    void useClientConfig(const QByteArray &extra = QByteArray());
    QTermWidget *openTab(const QString &key, const QString &marker, const QString &id = QString());
    QStringList keyAttributes(const QString &key) const
    {
        return {"application", "kelvora", "key-file", key};
    }
    QString why() const { return QString::fromLocal8Bit(server.serverLog().right(2000)); }

    TestHome home;
    SSHTestServer server;
    QTemporaryDir runtime;
    QScopedPointer<KeyringTestBus> keyring;
    QScopedPointer<Settings> settings;
    QScopedPointer<SecretPrompter> prompter;
    QScopedPointer<SessionTabManager> tabs;
    QByteArray passphrase = "correct horse";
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
    useClientConfig();
    settings.reset(new Settings);
    prompter.reset(new SecretPrompter);
    prompter->setHelperProgram(QStringLiteral(KELVORA_ASKPASS));
    tabs.reset(new SessionTabManager(settings.data(), nullptr));
    tabs->setSecretPrompter(prompter.data());
}

void TestSSHSecrets::cleanup()
{
    tabs->closeAllTabs();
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
    return keygen.waitForFinished(30000) && keygen.exitCode() == 0 ? path : QString();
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
    session.startupCommand = "touch " + marker;
    return tabs->openSshTab(session, QString());
}

void TestSSHSecrets::withoutKeyringAsksInTerminal()
{
    const QString key = encryptedKey("key-terminal", passphrase);
    QVERIFY(!key.isEmpty());
    QSignalSpy dialogs(prompter.data(), &SecretPrompter::dialogOpened);
    const QString marker = server.scratchDir() + "/terminal-ran";
    QTermWidget *terminal = openTab(key, marker);
    // ssh's own words, in the terminal, as without Kelvora.
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(terminal).contains("Enter passphrase for key '" + key + "':"),
                             60000);
    terminal->sendText(QString::fromUtf8(passphrase) + "\r");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    QVERIFY(!terminalText(terminal).contains(QString::fromUtf8(passphrase)));
    QCOMPARE(dialogs.count(), 0);
}

void TestSSHSecrets::storedPassphraseIsUsed()
{
    keyring.reset(new KeyringTestBus);
    QVERIFY2(keyring->start(), qPrintable(keyring->errorText()));
    const QString key = encryptedKey("key-stored", passphrase);
    QVERIFY(keyring->store(keyAttributes(key), passphrase));

    QSignalSpy dialogs(prompter.data(), &SecretPrompter::dialogOpened);
    const QString marker = server.scratchDir() + "/stored-ran";
    QTermWidget *terminal = openTab(key, marker);
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    QCOMPARE(dialogs.count(), 0);
    QVERIFY(!terminalText(terminal).contains("Enter passphrase"));
}

void TestSSHSecrets::dialogRemembersPassphrase()
{
    QVERIFY(keyring);
    const QString key = encryptedKey("key-remember", passphrase);
    QList<bool> rememberShown;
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
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    disconnect(prompter.data(), &SecretPrompter::dialogOpened, this, nullptr);
    QCOMPARE(rememberShown, QList<bool>{true});
    // Where anyone can find it.
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(keyAttributes(key)), passphrase, 30000);
}

void TestSSHSecrets::refusedStoredPassphraseAsksAgain()
{
    QVERIFY(keyring);
    const QString key = encryptedKey("key-refused", passphrase);
    QVERIFY(keyring->store(keyAttributes(key), "an old passphrase"));
    QStringList asked;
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
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    disconnect(prompter.data(), &SecretPrompter::dialogOpened, this, nullptr);
    // The stored one went once; the next ask was the user's, offering to replace it.
    QCOMPARE(asked, QStringList{"refused=1 update=1"});
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(keyAttributes(key)), passphrase, 30000);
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
    QSignalSpy dialogs(prompter.data(), &SecretPrompter::dialogOpened);
    const QString marker = server.scratchDir() + "/hostkey-ran";
    QTermWidget *terminal = openTab(key, marker);
    QTRY_VERIFY_WITH_TIMEOUT(terminalText(terminal).contains("Are you sure you want to continue connecting"),
                             60000);
    QVERIFY(!QFileInfo::exists(marker));
    terminal->sendText("yes\r");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker), qPrintable(why()), 60000);
    QCOMPARE(dialogs.count(), 0);
    QVERIFY(readFile(known).contains("127.0.0.1"));
    useClientConfig();
}

void TestSSHSecrets::deletedSessionLosesItsPassword()
{
    QVERIFY(keyring);
    const QStringList gone{"application", "kelvora", "session-id", "s-gone"};
    const QStringList kept{"application", "kelvora", "session-id", "s-kept"};
    QVERIFY(keyring->store(gone, "pw1"));
    QVERIFY(keyring->store(kept, "pw2"));
    prompter->forgetSession("s-gone");
    QTRY_COMPARE_WITH_TIMEOUT(keyring->lookup(gone), QByteArray(), 30000);
    QCOMPARE(keyring->lookup(kept), QByteArray("pw2"));
}

QTEST_MAIN(TestSSHSecrets)
#include "tst_sshsecrets.moc"
