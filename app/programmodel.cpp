// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "programmodel.h"

#include <QTimer>

// Owns the stores and the update checker, lends them out by pointer, and delays the first update
// check.
ProgramModel::ProgramModel(Settings *settings, const QString &version)
    : settings(settings), version(version), sessionStore(QString()), updateChecker(settings, version)
{
    updateChecker.setObjectName(QStringLiteral("updateChecker"));
}

MainWindow::Model ProgramModel::windowModel()
{
    // These pointers lead into this object, so they hold only while it lives.
    return {settings, &sessionStore, &updateChecker, &workspaceStore, version};
}

void ProgramModel::scheduleUpdateCheck()
{
    // Fires once, 3 seconds on, from the event loop; destroying the checker first cancels it.
    QTimer::singleShot(3000, &updateChecker, &UpdateChecker::checkIfDue);
}
