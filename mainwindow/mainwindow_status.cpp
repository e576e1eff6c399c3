// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Status bar fields and window title.
#include "mainwindow.h"

#include <QFileInfo>
#include <QLabel>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionstore.h"
#include "terminal/programguard.h"
#include "terminal/sessiontabmanager.h"

void MainWindow::onTabCountChanged(int count)
{
    // Zero or one tab gives the bare name, two give "Kelvora (2 tabs)". onTitleChanged writes the
    // same window title, so whichever ran last is what shows.
    if (count < 2)
        setWindowTitle(QStringLiteral("Kelvora"));
    else
        setWindowTitle(QStringLiteral("Kelvora (%1 tabs)").arg(count));
}

void MainWindow::onTitleChanged(const QString &title)
{
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("Kelvora - %1").arg(title));
}

void MainWindow::updateStatusBar()
{
    QTermWidget *term = tabManager->currentTerminal();
    // Without a current terminal all four fields are emptied, so none keeps the values of the tab
    // shown before.
    if (!term) {
        sshLabel->clear();
        sizeLabel->clear();
        shellLabel->clear();
        cwdLabel->clear();
        return;
    }
    // A terminal without this property gives an empty string and is treated as having no SSH
    // session.
    const QString sessionId = term->property("sshSessionId").toString();
    if (sessionId.isEmpty()) {
        sshLabel->clear();
    } else {
        // A session deleted while its tab is open gives an empty record, hence an empty name.
        const SSHSession session = sessionStore ? sessionStore->session(sessionId) : SSHSession();
        sshLabel->setText(QStringLiteral("SSH: %1").arg(session.displayName() + SSHRoute::viaText(session)));
    }
    sizeLabel->setText(QStringLiteral("%1x%2").arg(term->screenColumnsCount()).arg(term->screenLinesCount()));
    const QString shell = settings->shellProgram();
    // Keeps what follows the last slash: in "/usr/bin/zsh" that slash is at 8, so mid(9) gives
    // "zsh". Without a slash, -1 + 1 = 0 keeps the whole name.
    shellLabel->setText(shell.mid(shell.lastIndexOf(QLatin1Char('/')) + 1));
    cwdLabel->setText(ProgramGuard::workingDirectory(term));
}
