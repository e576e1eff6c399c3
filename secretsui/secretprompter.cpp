// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "secretsui/secretprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUuid>

#include <memory>

#include <qtermwidget.h>

#include "secrets/askpassprompt.h"
#include "secrets/askpassserver.h"
#include "secrets/keyring.h"
#include "secretsui/passworddialog.h"
#include "settings/jsonfile.h"
#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "system/processinfo.h"
#include "terminal/programguard.h"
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

QStringList SecretPrompter::environmentFor(QTermWidget *terminal, const SSHSession &destination)
{
    if (!QFileInfo(helper).isExecutable() || !server->listen())
        return {};
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    tabs.insert(token,
                Tab{terminal, destination.id, destination.displayName(),
                    Keyring::identityAttributes(destination.username, destination.host, destination.port)});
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

bool SecretPrompter::sessionExists(const QString &id) const
{
    return !sessionStore || !sessionStore->session(id).id.isEmpty();
}

void SecretPrompter::sweepGoneSessions()
{
    // Only against a list read whole: a file that could not be read names no session, and
    // would otherwise take every password with it.
    if (swept || !sessionStore || JsonFile::read(sessionStore->filePath()).status != JsonFile::Status::Ok)
        return;
    swept = true;
    QPointer<SecretPrompter> self(this);
    secrets->values({{QStringLiteral("application"), QStringLiteral("kelvora")}},
                    QStringLiteral("session-id"), [self](const QStringList &ids) {
                        if (!self)
                            return;
                        for (const QString &id : ids) {
                            if (!self->sessionExists(id))
                                self->forgetSession(id);
                        }
                    });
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
        const QMap<QString, QString> &who = tab->identity;
        label = QStringLiteral("Kelvora: password of %1 (%2@%3:%4)")
                    .arg(isolatedText(tab->name), isolatedText(who.value(QStringLiteral("user"))),
                         isolatedText(who.value(QStringLiteral("host"))), who.value(QStringLiteral("port")));
    }
    if (attributes.isEmpty()) {
        server->askInTerminal(id, false);
        return;
    }
    const QString key = token + QLatin1Char('/') + QString::number(ssh) + QLatin1Char('/') +
                        attributes.value(QStringLiteral("key-file"), QStringLiteral("password"));
    Conversation &conversation = conversations[key];
    const Ask ask{id, key, *tab, prompt, attributes, label, ssh};
    if (conversation.cancelled) {
        // The user said no once; ssh asking again for the same thing gets no again.
        server->cancel(id);
        return;
    }
    // One question at a time, the keyring's answer included: restored tabs would otherwise
    // all ask at once, and a key's passphrase typed once serves the others still waiting.
    waiting.append(ask);
    showNext();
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

void SecretPrompter::showNext()
{
    while (!busy && !waiting.isEmpty()) {
        const Ask ask = waiting.takeFirst();
        auto it = conversations.constFind(ask.key);
        if (!ask.tab.terminal || it == conversations.constEnd()) {
            server->cancel(ask.id);
            continue;
        }
        busy = true;
        // Once an answer went, the next ask is the user's.
        if (it->answers > 0)
            askUser(ask);
        else
            lookUp(ask);
    }
}

void SecretPrompter::lookUp(const Ask &ask)
{
    sweepGoneSessions();
    QPointer<SecretPrompter> self(this);
    const auto found = [self, ask](Keyring::Status status, const QByteArray &secret) {
        if (!self)
            return;
        auto it = self->conversations.find(ask.key);
        if (it == self->conversations.end() || !ask.tab.terminal) {
            self->server->cancel(ask.id);
        } else if (status == Keyring::Status::Unavailable) {
            self->server->askInTerminal(ask.id, false);
        } else if (status == Keyring::Status::Found) {
            it->keyringAvailable = true;
            ++it->answers;
            it->fromKeyring = true;
            self->server->answer(ask.id, secret);
        } else {
            it->keyringAvailable = true;
            self->askUser(ask);
            return;
        }
        self->busy = false;
        self->showNext();
    };
    // A session's password only for whom it was stored: an imported file may reuse an id.
    if (ask.attributes.contains(QStringLiteral("session-id")))
        secrets->lookupFor(ask.attributes, ask.tab.identity, found);
    else
        secrets->lookup(ask.attributes, found);
}

void SecretPrompter::askUser(const Ask &ask)
{
    const Conversation conversation = conversations.value(ask.key);
    PasswordDialog::Keep keep = PasswordDialog::Keep::Hidden;
    // Nothing is kept for a session that was deleted while its tab is open.
    const bool keepable = !ask.attributes.contains(QStringLiteral("session-id")) ||
                          sessionExists(ask.attributes.value(QStringLiteral("session-id")));
    if (conversation.keyringAvailable && keepable)
        keep = conversation.fromKeyring ? PasswordDialog::Keep::Update : PasswordDialog::Keep::Remember;
    const QString target = ask.attributes.contains(QStringLiteral("key-file"))
                               ? QFileInfo(ask.attributes.value(QStringLiteral("key-file"))).fileName()
                               : isolatedText(ask.tab.name);
    auto *dialog =
        new PasswordDialog(target, ask.prompt, conversation.answers > 0, keep, ask.tab.terminal->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A tab closed meanwhile takes its question along.
    connect(ask.tab.terminal, &QObject::destroyed, dialog, &QDialog::reject);
    connect(dialog, &QDialog::finished, this,
            [this, dialog, ask](int result) { onDialogFinished(dialog, ask, result); });
    dialog->open();
    emit dialogOpened(dialog);
}

void SecretPrompter::onDialogFinished(PasswordDialog *dialog, const Ask &ask, int result)
{
    busy = false;
    auto it = conversations.find(ask.key);
    if (result != QDialog::Accepted || it == conversations.end()) {
        if (it != conversations.end())
            it->cancelled = true;
        // ssh goes before it hears anything: an empty answer would still be tried on the server.
        if (ask.tab.terminal)
            ProgramGuard::cancelLogin(ask.tab.terminal, ask.ssh);
        server->cancel(ask.id);
        QTimer::singleShot(0, this, &SecretPrompter::showNext);
        return;
    }
    QByteArray secret = dialog->secret();
    ++it->answers;
    it->fromKeyring = false;
    if (dialog->keepInKeyring()) {
        keep(ask, secret);
        // What is stored now is what the next refusal would be about.
        it->fromKeyring = true;
    }
    server->answer(ask.id, secret);
    // The others waiting for the same key or session get the same answer, asked once.
    for (int i = 0; i < waiting.size();) {
        const Ask &other = waiting.at(i);
        auto conversation = conversations.find(other.key);
        if (other.attributes != ask.attributes || conversation == conversations.end() ||
            !other.tab.terminal || conversation->answers > 0) {
            ++i;
            continue;
        }
        ++conversation->answers;
        conversation->fromKeyring = it->fromKeyring;
        server->answer(other.id, secret);
        waiting.removeAt(i);
    }
    wipe(secret);
    QTimer::singleShot(0, this, &SecretPrompter::showNext);
}

void SecretPrompter::keep(const Ask &ask, const QByteArray &secret)
{
    const QString sessionId = ask.attributes.value(QStringLiteral("session-id"));
    // The desktop may refuse (its "new keyring" question cancelled, a locked keyring): the user
    // learns it where the secret was typed, not at the next connect.
    QPointer<SecretPrompter> self(this);
    const QPointer<QTermWidget> terminal = ask.tab.terminal;
    const QString key = ask.key;
    const bool passphrase = ask.attributes.contains(QStringLiteral("key-file"));
    const auto stored = [self, terminal, key, passphrase](bool ok) {
        if (ok || !self)
            return;
        auto failed = self->conversations.find(key);
        if (failed != self->conversations.end())
            failed->fromKeyring = false;
        if (terminal)
            showNotice(terminal,
                       QStringLiteral("The %1 could not be saved in the keyring; it will be asked "
                                      "again next time.")
                           .arg(passphrase ? QStringLiteral("passphrase") : QStringLiteral("password")));
    };
    if (sessionId.isEmpty()) {
        secrets->store(ask.attributes, ask.label, secret, stored);
        return;
    }
    if (!sessionExists(sessionId))
        return;
    // The session's item, whoever it was for before, gives way to one for whom it is now.
    QMap<QString, QString> attributes = ask.attributes;
    for (auto it = ask.tab.identity.cbegin(); it != ask.tab.identity.cend(); ++it)
        attributes.insert(it.key(), it.value());
    auto copy = std::make_shared<QByteArray>(secret.constData(), secret.size());
    const QString label = ask.label;
    secrets->clear(ask.attributes, [self, attributes, label, copy, stored](bool) {
        if (self && self->sessionExists(attributes.value(QStringLiteral("session-id"))))
            self->secrets->store(attributes, label, *copy, stored);
        wipe(*copy);
    });
}
