// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "statusbarcontroller.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionstore.h"
#include "terminal/programguard.h"
#include "terminal/sessiontabmanager.h"

StatusBarController::StatusBarController(Settings *settings, SessionTabManager *tabs, SSHSessionStore *store,
                                         QStatusBar *bar)
    : QObject(bar), settings(settings), tabs(tabs), store(store)
{
    const struct
    {
        QLabel **label;
        const char *name;
        int minimumWidth;
    } fields[] = {
        {&sshLabel, "sshLabel", 100},
        {&sizeLabel, "sizeLabel", 80},
        {&shellLabel, "shellLabel", 80},
        {&cwdLabel, "cwdLabel", 200},
    };
    for (const auto &field : fields) {
        auto *label = new QLabel;
        label->setObjectName(QString::fromLatin1(field.name));
        label->setMinimumWidth(field.minimumWidth);
        // Session names, folders and the like are shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        bar->addPermanentWidget(label, 0);
        *field.label = label;
    }
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("statusTimer"));
    connect(timer, &QTimer::timeout, this, &StatusBarController::update);
    timer->start(2000);
}

void StatusBarController::update()
{
    QTermWidget *term = tabs->currentTerminal();
    if (!term) {
        for (QLabel *label : {sshLabel, sizeLabel, shellLabel, cwdLabel})
            label->clear();
        return;
    }
    const QString sessionId = term->property("sshSessionId").toString();
    // An SSH tab carries the session it was opened for: typed ones have no stored record, and a
    // stored one may be deleted while its tab is open.
    const QVariant carried = term->property("sshSession");
    SSHSession session = sessionId.isEmpty() ? SSHSession() : store->session(sessionId);
    if (session.id.isEmpty())
        session = carried.value<SSHSession>();
    if (sessionId.isEmpty() && !carried.isValid())
        sshLabel->clear();
    else
        sshLabel->setText(QStringLiteral("SSH: %1").arg(session.displayName() + SSHRoute::viaText(session)));
    sizeLabel->setText(QStringLiteral("%1x%2").arg(term->screenColumnsCount()).arg(term->screenLinesCount()));
    if (carried.isValid()) {
        // The far end, not the local shell and folder ssh happens to run in.
        SSHSession address = session;
        address.name.clear();
        shellLabel->setText(QStringLiteral("ssh"));
        cwdLabel->setText(address.displayName());
        return;
    }
    const QString shell = settings->shellProgram();
    shellLabel->setText(shell.mid(shell.lastIndexOf(QLatin1Char('/')) + 1));
    cwdLabel->setText(ProgramGuard::workingDirectory(term));
}
