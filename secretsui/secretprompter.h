// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class AskpassServer;
class Keyring;
class PasswordDialog;
class QTermWidget;
class SSHSessionStore;
struct SSHSession;

// Answers what ssh asks in the tabs it is given: a password or a key's passphrase comes from
// the keyring when one is stored, else from a dialog that offers to remember it. Any other
// question, and every question when there is no keyring, is asked in the terminal as ssh
// words it. A refused answer is never sent again by itself: the next ask is the user's.
// One dialog is up at a time (restored tabs ask one after the other), and its answer also goes
// to the others waiting for the same secret. Cancel stops the login: ssh gets no answer.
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
    // helper or the socket is missing. A typed connection has no id, and no password is kept.
    QStringList environmentFor(QTermWidget *terminal, const SSHSession &destination);

    // Where saved sessions are, so that nothing is kept for one that is gone; the keyring's
    // items of sessions no longer there are removed once it is first used.
    void setSessionStore(SSHSessionStore *store) { sessionStore = store; }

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
        QMap<QString, QString> identity; // whom the password is for
    };
    // A question waiting for the dialog.
    struct Ask
    {
        quint64 id;
        QString key;
        Tab tab;
        QString prompt;
        QMap<QString, QString> attributes;
        QString label;
        qint64 ssh;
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
    // Takes the next waiting question: from the keyring, else from the user.
    void showNext();
    void lookUp(const Ask &ask);
    void askUser(const Ask &ask);
    void onDialogFinished(PasswordDialog *dialog, const Ask &ask, int result);
    // Stores an answer, saying so in its terminal when the keyring refuses it.
    void keep(const Ask &ask, const QByteArray &secret);
    // Says `text` over the terminal for a while.
    static void showNotice(QTermWidget *terminal, const QString &text);
    bool sessionExists(const QString &id) const;
    // Once per run: the keyring's session passwords whose session is gone.
    void sweepGoneSessions();

    QString helper;
    AskpassServer *server;
    Keyring *secrets;
    SSHSessionStore *sessionStore = nullptr;
    QHash<QString, Tab> tabs;
    QHash<QString, Conversation> conversations;
    QVector<Ask> waiting;
    // A question is being answered (the keyring looked in, or a dialog up).
    bool busy = false;
    bool swept = false;
};
