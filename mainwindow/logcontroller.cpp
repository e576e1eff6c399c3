// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "mainwindow/logcontroller.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "system/privatefolder.h"
#include "terminal/sessionlog.h"
#include "ui/noticebox.h"

LogController::LogController(QWidget *window)
    : QObject(window), window(window),
      notice(new NoticeBox(window, QMessageBox::Warning, QStringLiteral("Session Log"),
                           QStringLiteral("logNotice")))
{
    // Shown later, never from inside the write that failed; one box for a flood of panes.
    connect(SessionLog::reporter(), &SessionLogReporter::failed, notice, &NoticeBox::show,
            Qt::QueuedConnection);
}

void LogController::openLogFolder()
{
    const QString folder = SessionLog::logsFolder();
    QDir().mkpath(QFileInfo(folder).path());
    QString problem;
    if (!PrivateFolder::make(folder, &problem)) {
        notice->show(QStringLiteral("The log folder cannot be opened: %1.").arg(problem));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
