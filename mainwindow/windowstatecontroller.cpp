// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "windowstatecontroller.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "mainwindow/windowplacement.h"
#include "settings/settings.h"
#include "settings/settingschange.h"

namespace {

// Strict decoding: a damaged text gives nothing rather than a few stray bytes.
QByteArray fromBase64Text(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

WindowStateController::WindowStateController(Settings *settings, QMainWindow *window)
    : QObject(window), settings(settings), window(window)
{
}

void WindowStateController::restore()
{
    const QString geometry = settings->value(SettingKeys::windowGeometry);
    const QString state = settings->value(SettingKeys::windowState);
    if (!geometry.isEmpty()) {
        // Qt reads a truncated blob as zeros and would shrink the window to a speck.
        const QRect before = window->geometry();
        const QSize smallest = window->minimumSizeHint();
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (window->restoreGeometry(fromBase64Text(geometry))) {
            if (window->width() < smallest.width() || window->height() < smallest.height())
                window->setGeometry(before);
            // Damage or a hand edit can ask for millions of pixels; no more than all screens.
            else if (screen && (window->width() > screen->virtualGeometry().width() ||
                                window->height() > screen->virtualGeometry().height()))
                window->resize(window->size().boundedTo(screen->virtualGeometry().size()));
        }
    }
    if (!state.isEmpty())
        window->restoreState(fromBase64Text(state), 0);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect placed = placedOnScreen(window->geometry(), screen->availableGeometry());
        if (placed.topLeft() != window->geometry().topLeft())
            window->move(placed.topLeft());
    }
}

void WindowStateController::save()
{
    // One write of settings.json for both.
    settings->apply(SettingsChange()
                        .set(SettingKeys::windowGeometry, QString::fromLatin1(window->saveGeometry().toBase64()))
                        .set(SettingKeys::windowState, QString::fromLatin1(window->saveState(0).toBase64())));
}
