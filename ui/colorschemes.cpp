// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "colorschemes.h"

#include <QCoreApplication>
#include <QDir>

#include <qtermwidget.h>

#include "buildconfig.h"

// Lists a directory fixed at build time, then two found from the running program's location, and
// registers the first that exists. Without any, nothing is registered or reported. The
// QCoreApplication must exist first.
QStringList colorSchemeDirectoryCandidates()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return {QStringLiteral(KELVORA_INSTALL_DIR "/colorschemes"), appDir + QStringLiteral("/../colorschemes"),
            appDir + QStringLiteral("/colorschemes")};
}

void registerColorSchemeDirectory()
{
    for (const QString &dir : colorSchemeDirectoryCandidates()) {
        if (QDir(dir).exists()) {
            QTermWidget::addCustomColorSchemeDir(dir);
            return;
        }
    }
}
