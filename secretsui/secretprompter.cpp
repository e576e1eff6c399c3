// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "secretsui/secretprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUuid>

#include <qtermwidget.h>

#include "secrets/askpassprompt.h"
#include "secrets/askpassserver.h"
#include "secrets/keyring.h"
#include "secretsui/passworddialog.h"
#include "system/processinfo.h"
#include "settings/isolatedtext.h"

namespace {

// How long a notice over a terminal stays.
constexpr int noticeMs = 12000;

} // namespace

SecretPrompter::SecretPrompter(QObject *parent)
    : QObject(parent), helper(QCoreApplication::applicationDirPath() + QStringLiteral("/kelvora-askpass")),
      server(new AskpassServer(this)), secrets(new Keyring(this))
{
    connect(server, &AskpassServer::requestReceived, this, &SecretPrompter::onRequest);
}

SecretPrompter::~SecretPrompter() = default;

QStringList SecretPrompter::environmentFor(QTermWidget *terminal, const QString &sessionId,
                                           const QString &name)
{
    if (!QFileInfo(helper).isExecutable() || !server->listen())
        return {};
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    tabs.insert(token, Tab{terminal, sessionId, name});
    connect(terminal, &QObject::destroyed, this, [this, token] {
        tabs.remove(token);
        for (auto it = conversations.begin(); it != conversations.end();) {
            if (it.key().startsWith(token))
                it = conversations.erase(it);
            else
                ++it;
        }
    });
    // ssh 8.4 and later: the helper is used even without a display, for every question.
    return {QStringLiteral("SSH_ASKPASS=") + helper, QStringLiteral("SSH_ASKPASS_REQUIRE=force"),
            QStringLiteral("KELVORA_ASKPASS_SOCKET=") + server->socketPath(),
            QStringLiteral("KELVORA_ASKPASS_TOKEN=") + token};
}

void SecretPrompter::forgetSession(const QString &sessionId)
{
    if (!sessionId.isEmpty())
        secrets->clear(Keyring::sessionAttributes(sessionId));
}

void SecretPrompter::onRequest(quint64 id, const QString &token, const QString &prompt, qint64 peerPid)
{
    const auto tab = tabs.constFind(token);
    if (tab == tabs.constEnd() || !tab->terminal) {
        server->cancel(id);
        return;
    }
    const AskpassPrompt asked = classifyPrompt(prompt);
    if (!asked.isSecret()) {
        server->askInTerminal(id, asked.kind == AskpassPrompt::Confirmation);
        return;
    }
    const qint64 ssh = ProcessInfo::parentPid(peerPid);
    QMap<QString, QString> attributes;
    QString label;
    if (asked.kind == AskpassPrompt::Passphrase) {
        // ssh words the path as it was given; a relative one is relative to where ssh runs.
        QString keyFile = asked.keyFile;
        if (QFileInfo(keyFile).isRelative())
            keyFile = ProcessInfo::workingDirectory(ssh) + QLatin1Char('/') + keyFile;
        attributes = Keyring::keyFileAttributes(QDir::cleanPath(keyFile));
        label = QStringLiteral("Kelvora: passphrase of %1").arg(isolatedText(QDir::cleanPath(keyFile)));
    } else if (!tab->sessionId.isEmpty() && ProcessInfo::parentPid(ssh) == tab->terminal->getShellPID()) {
        // Only the tab's own ssh gets the session's password, never one for a jump host.
        attributes = Keyring::sessionAttributes(tab->sessionId);
        label = QStringLiteral("Kelvora: password of %1").arg(isolatedText(tab->name));
    }
    if (attributes.isEmpty()) {
        server->askInTerminal(id, false);
        return;
    }
    const QString key = token + QLatin1Char('/') + QString::number(ssh) + QLatin1Char('/') +
                        attributes.value(QStringLiteral("key-file"), QStringLiteral("password"));
    Conversation &conversation = conversations[key];
    if (conversation.cancelled) {
        // The user said no once; ssh asking again for the same thing gets no again.
        server->cancel(id);
        return;
    }
    if (conversation.answers > 0) {
        askUser(id, key, *tab, prompt, attributes, label);
        return;
    }
    QPointer<SecretPrompter> self(this);
    const Tab current = *tab;
    secrets->lookup(attributes, [=](Keyring::Status status, const QByteArray &secret) {
        if (!self)
            return;
        auto it = conversations.find(key);
        if (it == conversations.end() || !current.terminal) {
            server->cancel(id);
            return;
        }
        if (status == Keyring::Status::Unavailable) {
            server->askInTerminal(id, false);
            return;
        }
        it->keyringAvailable = true;
        if (status == Keyring::Status::Found) {
            ++it->answers;
            it->fromKeyring = true;
            server->answer(id, secret);
            return;
        }
        askUser(id, key, current, prompt, attributes, label);
    });
}

void SecretPrompter::storeAnswer(const QString &key, const QMap<QString, QString> &attributes,
                                 const QString &label, const QByteArray &secret)
{
    // The desktop may refuse (its "new keyring" question cancelled, a locked keyring): the user
    // learns it where the secret was typed, not at the next connect. Conversations are named
    // after their tab's token.
    const QPointer<QTermWidget> terminal = tabs.value(key.section(QLatin1Char('/'), 0, 0)).terminal;
    const bool passphrase = attributes.contains(QStringLiteral("key-file"));
    secrets->store(attributes, label, secret, [this, key, terminal, passphrase](bool ok) {
        if (ok)
            return;
        auto failed = conversations.find(key);
        if (failed != conversations.end())
            failed->fromKeyring = false;
        if (terminal)
            showNotice(terminal,
                       QStringLiteral("The %1 could not be saved in the keyring; it will be asked "
                                      "again next time.")
                           .arg(passphrase ? QStringLiteral("passphrase") : QStringLiteral("password")));
    });
}

void SecretPrompter::showNotice(QTermWidget *terminal, const QString &text)
{
    // Over the terminal's top edge, as the connecting notice; it goes by itself.
    auto *notice = new QLabel(text, terminal);
    notice->setObjectName(QStringLiteral("keyringNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setMaximumWidth(qMax(200, terminal->width() - 24));
    notice->adjustSize();
    notice->move(terminal->getMargin() + 6, terminal->getMargin() + 6);
    notice->show();
    notice->raise();
    QTimer::singleShot(noticeMs, notice, &QObject::deleteLater);
}

void SecretPrompter::askUser(quint64 id, const QString &key, const Tab &tab, const QString &prompt,
                             const QMap<QString, QString> &attributes, const QString &label)
{
    const Conversation conversation = conversations.value(key);
    PasswordDialog::Keep keep = PasswordDialog::Keep::Hidden;
    if (conversation.keyringAvailable)
        keep = conversation.fromKeyring ? PasswordDialog::Keep::Update : PasswordDialog::Keep::Remember;
    const QString target = attributes.contains(QStringLiteral("key-file"))
                               ? QFileInfo(attributes.value(QStringLiteral("key-file"))).fileName()
                               : isolatedText(tab.name);
    auto *dialog = new PasswordDialog(target, prompt, conversation.answers > 0, keep, tab.terminal->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A tab closed meanwhile takes its question along.
    connect(tab.terminal, &QObject::destroyed, dialog, &QDialog::reject);
    connect(dialog, &QDialog::finished, this, [this, dialog, id, key, attributes, label](int result) {
        auto it = conversations.find(key);
        if (result != QDialog::Accepted || it == conversations.end()) {
            if (it != conversations.end())
                it->cancelled = true;
            server->cancel(id);
            return;
        }
        QByteArray secret = dialog->secret();
        ++it->answers;
        it->fromKeyring = false;
        if (dialog->keepInKeyring()) {
            storeAnswer(key, attributes, label, secret);
            // What is stored now is what the next refusal would be about.
            it->fromKeyring = true;
        }
        server->answer(id, secret);
        wipe(secret);
    });
    dialog->open();
    emit dialogOpened(dialog);
}
