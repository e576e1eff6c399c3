// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Window geometry and the closing of the window.
#include "mainwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <qtermwidget.h>

#include "mainwindow/windowplacement.h"
#include "settings/settings.h"
#include "ssh/sshsidebarpanel.h"
#include "terminal/sessiontabmanager.h"

namespace {

// Strict decoding: a damaged text gives nothing rather than a few stray bytes.
QByteArray fromBase64Text(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

void MainWindow::restoreWindowState()
{
    const QString geometry = settings->value(QStringLiteral("window_geometry")).toString();
    const QString state = settings->value(QStringLiteral("window_state")).toString();
    if (!geometry.isEmpty()) {
        // Qt reads a truncated blob as zeros and would shrink the window to a speck.
        const QRect before = this->geometry();
        const QSize smallest = minimumSizeHint();
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (restoreGeometry(fromBase64Text(geometry))) {
            if (width() < smallest.width() || height() < smallest.height())
                setGeometry(before);
            // Damage or a hand edit can ask for millions of pixels; no more than all screens.
            else if (screen && (width() > screen->virtualGeometry().width() ||
                                height() > screen->virtualGeometry().height()))
                resize(size().boundedTo(screen->virtualGeometry().size()));
        }
    }
    if (!state.isEmpty())
        restoreState(fromBase64Text(state), 0);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect placed = placedOnScreen(this->geometry(), screen->availableGeometry());
        if (placed.topLeft() != this->geometry().topLeft())
            move(placed.topLeft());
    }
}

void MainWindow::saveWindowState()
{
    settings->setValue(QStringLiteral("window_geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    settings->setValue(QStringLiteral("window_state"), QString::fromLatin1(saveState(0).toBase64()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Everything worth keeping is written first, so it is saved even when the user then
    // decides to keep the window open.
    if (sidebar)
        sidebar->saveExpandedState(); // the sidebar's open groups
    if (settings->value(QStringLiteral("auto_save_session"), true).toBool())
        workspaceStore.save(tabManager->workspaceState());
    saveWindowState();

    if (settings->value(QStringLiteral("confirm_close_running"), true).toBool()) {
        int terminals = 0;
        for (int i = 0; i < tabManager->count(); ++i) {
            if (qobject_cast<QTermWidget *>(tabManager->widget(i)))
                ++terminals;
        }
        if (terminals > 0) {
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Confirm Exit"),
                QStringLiteral("There are %1 active terminal(s). Close anyway?").arg(terminals),
                QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                event->ignore();
                return;
            }
        }
    }

    tabManager->closeAllTabs();
    event->accept();
    emit closed();
}
