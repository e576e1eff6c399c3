// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Applying changed settings to the window and the open terminals.
#include "mainwindow.h"

#include <qtermwidget.h>

#include "preferences/preferencesdialog.h"
#include "settings/settings.h"
#include "settings/theme.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsetup.h"

namespace {

// Every open tab whose page is a terminal, in tab order.
QList<QTermWidget *> openTerminals(const SessionTabManager *tabs)
{
    QList<QTermWidget *> terminals;
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto *terminal = qobject_cast<QTermWidget *>(tabs->widget(i)))
            terminals << terminal;
    }
    return terminals;
}

Theme currentTheme(const Settings *settings)
{
    return themeForName(settings->value(QStringLiteral("theme"), QStringLiteral("Dark")).toString());
}

} // namespace

void MainWindow::onSettingsChanged(const QString &key, const QVariant &value)
{
    Q_UNUSED(value) // read again from the store, like every other reader
    static const QStringList terminalKeys = {
        QStringLiteral("font_family"),      QStringLiteral("font_size"),
        QStringLiteral("cursor_style"),     QStringLiteral("cursor_blink"),
        QStringLiteral("scrollback_lines"), QStringLiteral("terminal_padding"),
    };
    if (key == QLatin1String("theme")) {
        applyTheme();
    } else if (terminalKeys.contains(key)) {
        // All six are re-applied whichever changed; setting the font drops the terminals' zoom steps.
        for (QTermWidget *terminal : openTerminals(tabManager))
            applyTerminalAppearance(terminal, settings);
    }
}

void MainWindow::applyTheme()
{
    setStyleSheet(themeStyleSheet(currentTheme(settings)));
    applyColorScheme();
}

void MainWindow::applyColorScheme()
{
    const QString scheme = currentTheme(settings).colorScheme;
    for (QTermWidget *terminal : openTerminals(tabManager))
        terminal->setColorScheme(scheme);
}

void MainWindow::showPreferences()
{
    PreferencesDialog dialog(settings, this);
    dialog.exec();
}
