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
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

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
    connect(timer, &QTimer::timeout, this, &StatusBarController::refresh);
    timer->start(2000);
}

void StatusBarController::refresh()
{
    const TerminalSession *session = tabs->currentSession();
    if (!session) {
        for (QLabel *label : {sshLabel, sizeLabel, shellLabel, cwdLabel})
            label->clear();
        return;
    }
    const QString sessionId = session->isSsh() ? session->sshSession().id : QString();
    if (sessionId.isEmpty()) {
        sshLabel->clear();
    } else {
        // A session deleted while its tab is open gives an empty record, hence an empty name.
        const SSHSession stored = store->session(sessionId);
        sshLabel->setText(QStringLiteral("SSH: %1").arg(stored.displayName() + SSHRoute::viaText(stored)));
    }
    QTermWidget *term = session->terminal();
    sizeLabel->setText(QStringLiteral("%1x%2").arg(term->screenColumnsCount()).arg(term->screenLinesCount()));
    const QString shell = settings->shellProgram();
    shellLabel->setText(shell.mid(shell.lastIndexOf(QLatin1Char('/')) + 1));
    cwdLabel->setText(session->workingDirectory());
}
