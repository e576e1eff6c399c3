// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class AskpassServer;
class Keyring;
class PasswordDialog;
class QTermWidget;

// Answers what ssh asks in the tabs it is given: a password or a key's passphrase comes from
// the keyring when one is stored, else from a dialog that offers to remember it. Any other
// question, and every question when there is no keyring, is asked in the terminal as ssh
// words it. A refused answer is never sent again by itself: the next ask is the user's.
class SecretPrompter : public QObject
{
    Q_OBJECT
public:
    explicit SecretPrompter(QObject *parent = nullptr);
    ~SecretPrompter() override;

    // The askpass helper; by default kelvora-askpass beside the program.
    void setHelperProgram(const QString &path) { helper = path; }

    // The variables that make the ssh of `terminal` ask through this prompter; to be added to
    // its environment before it starts. Empty (ssh asks in the terminal by itself) when the
    // helper or the socket is missing. `sessionId` is empty for a typed connection.
    QStringList environmentFor(QTermWidget *terminal, const QString &sessionId, const QString &name);

    // Removes a deleted session's password from the keyring.
    void forgetSession(const QString &sessionId);

    Keyring *keyring() const { return secrets; }

signals:
    // A dialog is up, for one ask of ssh (tests answer it through this).
    void dialogOpened(PasswordDialog *dialog);

private:
    struct Tab
    {
        QPointer<QTermWidget> terminal;
        QString sessionId;
        QString name;
    };
    // One kind of secret asked by one ssh process.
    struct Conversation
    {
        int answers = 0;
        bool fromKeyring = false;
        bool cancelled = false;
        bool keyringAvailable = false;
    };

    void onRequest(quint64 id, const QString &token, const QString &prompt, qint64 peerPid);
    // Stores an answer of the conversation `key`, saying so in its terminal when that fails.
    void storeAnswer(const QString &key, const QMap<QString, QString> &attributes, const QString &label,
                     const QByteArray &secret);
    // Says `text` over the terminal for a while.
    static void showNotice(QTermWidget *terminal, const QString &text);
    void askUser(quint64 id, const QString &key, const Tab &tab, const QString &prompt,
                 const QMap<QString, QString> &attributes, const QString &label);

    QString helper;
    AskpassServer *server;
    Keyring *secrets;
    QHash<QString, Tab> tabs;
    QHash<QString, Conversation> conversations;
};
