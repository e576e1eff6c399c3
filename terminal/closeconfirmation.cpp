// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "closeconfirmation.h"

#include <QMessageBox>

#include "settings/settings.h"
#include "terminal/terminalsession.h"
#include "settings/isolatedtext.h"

namespace CloseConfirmation {

QString question(int running)
{
    return QStringLiteral("There are %1 active terminal(s). Close anyway?").arg(running);
}

int busyCount(const QList<TerminalSession *> &sessions)
{
    int busy = 0;
    for (const TerminalSession *session : sessions) {
        if (session && session->isBusy())
            ++busy;
    }
    return busy;
}

bool mayClose(QWidget *parent, const Settings *settings, const QList<TerminalSession *> &sessions)
{
    if (!settings->value(SettingKeys::confirmCloseRunning))
        return true;
    const int busy = busyCount(sessions);
    if (busy == 0)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm Close"), question(busy),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("confirmCloseBox"));
    return box.exec() == QMessageBox::Yes;
}

bool mayCloseWindow(QWidget *window, const Settings *settings, int busyTabs)
{
    // Idle prompts close without a word; tabs where a command runs or a connection is up count.
    if (busyTabs <= 0 || !settings->value(SettingKeys::confirmCloseRunning))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm Exit"), question(busyTabs),
                    QMessageBox::Yes | QMessageBox::No, window);
    box.setObjectName(QStringLiteral("confirmExitBox"));
    return box.exec() == QMessageBox::Yes;
}

bool answerWindowQuestion(QWidget *window)
{
    auto *box =
        window->findChild<QMessageBox *>(QStringLiteral("confirmExitBox"), Qt::FindDirectChildrenOnly);
    if (box)
        box->done(QMessageBox::Yes);
    return box != nullptr;
}

bool mayReconnect(QWidget *parent, const Settings *settings, const TerminalSession *session)
{
    if (!session->isBusy() || !settings->value(SettingKeys::confirmCloseRunning))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Reconnect"),
                    QStringLiteral("Close the running connection to %1 and connect again?")
                        .arg(isolatedText(session->sshSession().displayName())),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("reconnectQuestion"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace CloseConfirmation
