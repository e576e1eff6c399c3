// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/sessiontabmanager.h"

#include <QFont>

#include <qtermwidget.h>

#include "settings/settings.h"

void SessionTabManager::configureTerminal(QTermWidget *terminal)
{
    QFont font(settings->value(QStringLiteral("font_family"), QStringLiteral("Monospace")).toString());
    font.setPointSize(settings->value(QStringLiteral("font_size"), 11).toInt());
    terminal->setTerminalFont(font);
}
