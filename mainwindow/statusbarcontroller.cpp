// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "statusbarcontroller.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <qtermwidget.h>

#include "ssh/sshroute.h"
#include "ssh/sshsessionstore.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "settings/isolatedtext.h"

StatusBarController::StatusBarController(SessionTabManager *tabs, SSHSessionStore *store, QStatusBar *bar)
    : QObject(bar), tabs(tabs), store(store)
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

bool StatusBarController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedDisplay && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &StatusBarController::showSize, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void StatusBarController::showSize()
{
    const TerminalSession *session = tabs->currentSession();
    if (!session)
        return;
    QTermWidget *term = session->terminal();
    sizeLabel->setText(QStringLiteral("%1x%2").arg(term->screenColumnsCount()).arg(term->screenLinesCount()));
}

void StatusBarController::refresh()
{
    const TerminalSession *session = tabs->currentSession();
    if (!session) {
        for (QLabel *label : {sshLabel, sizeLabel, shellLabel, cwdLabel})
            label->clear();
        return;
    }
    QTermWidget *term = session->terminal();
    // The terminal's screen takes its size from its display, after the display's own resize.
    QWidget *display = term->focusProxy();
    if (display != watchedDisplay) {
        if (watchedDisplay)
            watchedDisplay->removeEventFilter(this);
        watchedDisplay = display;
        if (display)
            display->installEventFilter(this);
    }
    // An SSH terminal carries the session it was opened for: typed ones have no stored record,
    // and a stored one may be deleted while its tab is open.
    SSHSession ssh;
    if (session->isSsh()) {
        const QString sessionId = session->sshSession().id;
        ssh = sessionId.isEmpty() ? SSHSession() : store->session(sessionId);
        if (ssh.id.isEmpty())
            ssh = session->sshSession();
        sshLabel->setText(
            QStringLiteral("SSH: %1").arg(isolatedText(ssh.displayName() + SSHRoute::viaText(ssh))));
    } else {
        sshLabel->clear();
    }
    showSize();
    if (session->isSsh()) {
        // The far end, not the local shell and folder ssh happens to run in.
        SSHSession address = ssh;
        address.name.clear();
        shellLabel->setText(QStringLiteral("ssh"));
        cwdLabel->setText(isolatedText(address.displayName()));
        return;
    }
    shellLabel->setText(isolatedText(session->foregroundProgram()));
    cwdLabel->setText(isolatedText(session->workingDirectory()));
}
