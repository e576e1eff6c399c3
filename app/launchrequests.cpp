// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "app/launchrequests.h"

#include <QDir>
#include <QGuiApplication>

#include <qtermwidget.h>

#include "startup/commandline.h"
#include "app/x11activation.h"
#include "mainwindow/mainwindow.h"
#include "ui/noticebox.h"
#include "ssh/sshlaunchtargets.h"
#include "ssh/sshsessionstore.h"
#include "terminal/sessiontabmanager.h"

LaunchRequests::LaunchRequests(MainWindow *window)
    : window(window), errors(new NoticeBox(window, QMessageBox::Critical, QStringLiteral("Kelvora"),
                                           QStringLiteral("launchErrorBox")))
{
}

InstanceReply LaunchRequests::handle(const InstanceRequest &request)
{
    CommandLine commandLine;
    InstanceReply reply;
    if (!commandLine.parser().parse(QStringList(QStringLiteral("kelvora")) + request.arguments)) {
        reply.message = commandLine.parser().errorText();
        showError(reply.message, request.activationToken);
        return reply;
    }
    const QStringList names = commandLine.sessionNames();
    const SSHLaunchTargets targets =
        resolveLaunchTargets(names.isEmpty() ? QVector<SSHSession>() : SSHSessionStore(QString()).sessions(),
                             names, commandLine.addresses());
    if (!targets.error.isEmpty()) {
        reply.message = targets.error;
        showError(reply.message, request.activationToken);
        return reply;
    }

    SessionTabManager *tabs = window->tabs();
    if (targets.sessions.isEmpty() || commandLine.localAsked()) {
        // The new tab starts where the launch was made, and a relative -d is taken from there.
        QString directory = request.directory;
        if (!commandLine.directory().isEmpty())
            directory = directory.isEmpty() ? commandLine.directory()
                                            : QDir(directory).absoluteFilePath(commandLine.directory());
        tabs->newTerminalTab(commandLine.shell(), directory);
    }
    for (const SSHSession &session : targets.sessions)
        tabs->openSshTab(session, QString());
    bringToFront(request.activationToken);
    reply.accepted = true;
    return reply;
}

void LaunchRequests::bringToFront(const QByteArray &activationToken)
{
    const QString platform = QGuiApplication::platformName();
    // While the splash still shows, the window comes up when start-up is done; the launch's
    // busy cursor ends now all the same.
    if (!window->isVisible()) {
        if (platform == QLatin1String("xcb"))
            X11Activation::activate(0, activationToken);
        return;
    }
    QWidget *widget = window;
    if (widget->isMinimized())
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    window->raise();
    // A Wayland compositor lets a window take the focus with the token of the launch the
    // user made; the platform reads it from the environment as it asks for activation.
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    if (wayland && !activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window->activateWindow();
    if (wayland)
        qunsetenv("XDG_ACTIVATION_TOKEN");
    else if (platform == QLatin1String("xcb"))
        X11Activation::activate(window->winId(), activationToken);
    if (QTermWidget *terminal = window->tabs()->currentTerminal())
        terminal->setFocus(Qt::OtherFocusReason);
}

void LaunchRequests::showError(const QString &message, const QByteArray &activationToken)
{
    bringToFront(activationToken);
    errors->show(message);
}
