// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "closeconfirmation.h"

#include <QMessageBox>

#include "settings/settings.h"
#include "terminal/terminalsession.h"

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

} // namespace CloseConfirmation
