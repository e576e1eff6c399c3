// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalsession.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QUrl>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "terminal/programguard.h"
#include "terminal/terminalsetup.h"

namespace {

// A local program that fails later than this was used, and its pane closes as usual; one that
// fails sooner never ran properly, and its pane stays to say why.
constexpr qint64 earlyFailureMs = 1000;

qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

} // namespace

TerminalSession::TerminalSession(const TerminalProfile &profile, int zoom, QObject *parent)
    : QObject(parent), look(profile), zoomSteps(qBound(Settings::minimumZoom, zoom, Settings::maximumZoom))
{
    frame = new PaneFrame;
    frame->setObjectName(QStringLiteral("terminalPane"));
    term = new QTermWidget(0, frame);
    term->setObjectName(QStringLiteral("terminal"));
    frame->setChild(term);
    // The terminal builds its find bar, eight widgets, hidden until Find. Inside the window
    // each would take the style sheet's per-widget data when the tab is first shown, about a
    // tenth of a tab's memory, for a bar most tabs never open. Until toggleFindBar() brings it
    // back, it waits outside the window, hidden and never shown, where the sheet cannot reach.
    if (auto *bar = term->findChild<QWidget *>(QStringLiteral("SearchBar"), Qt::FindDirectChildrenOnly)) {
        bar->setParent(nullptr);
        shelvedFindBar = bar;
    }
    applyProfile(term, look, zoomSteps);
    term->setScrollBarPosition(QTermWidget::ScrollBarRight);
    // Dropped variables are also removed by the command the program starts with.
    term->setEnvironment(terminalEnvironment(QProcess::systemEnvironment()));
    // This library emits finished() only with auto-close on; the widget never closes itself.
    term->setAutoClose(true);
    term->setFlowControlEnabled(true);

    connect(term, &QTermWidget::finished, this, &TerminalSession::finished);
    connect(term, &QTermWidget::titleChanged, this, [this] { emit programTitleChanged(programTitle()); });
    connect(term, &QTermWidget::urlActivated, this,
            [](const QUrl &url, bool) { QDesktopServices::openUrl(url); });
    connect(term, &QTermWidget::profileChanged, this, &TerminalSession::onGuardReport);
    // Keys and clicks land on the terminal's inner display, its focus proxy.
    if (QWidget *display = term->focusProxy())
        display->installEventFilter(this);
}

TerminalSession::~TerminalSession()
{
    // The frame takes the terminal with it; a find bar never brought back goes on its own.
    if (frame)
        disconnect(term, nullptr, this, nullptr);
    delete frame;
    delete shelvedFindBar;
}

bool TerminalSession::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        emit focusReceived();
    return QObject::eventFilter(watched, event);
}

void TerminalSession::startLocal(const QString &localProgram, const QString &folder)
{
    ssh = false;
    program = localProgram;
    directory = folder;
    if (!folder.isEmpty())
        term->setWorkingDirectory(folder);
    token = ProgramGuard::newToken();
    startGuarded(ProgramGuard::localArguments(token, program));
}

void TerminalSession::startSsh(const SSHSession &destination, const QString &defaultIdentityFile)
{
    ssh = true;
    session = destination;
    // The remote command travels only inside the argument vector; nothing is typed into the
    // terminal, and no shell ever parses the session's fields.
    token = ProgramGuard::newToken();
    startGuarded(
        ProgramGuard::sshArguments(token, session.displayName(), session.sshArguments(defaultIdentityFile)));
}

void TerminalSession::startGuarded(const QStringList &guardArgs)
{
    startedMs = monotonicMs();
    const QStringList command = terminalCommand(QStringLiteral("/bin/sh"), guardArgs);
    term->setShellProgram(command.first());
    term->setArgs(command.mid(1));
    term->startShellProgram();
    setState(State::Running);
}

void TerminalSession::onGuardReport(const QString &text)
{
    const ProgramGuard::Report report = ProgramGuard::parseReport(text, token);
    if (report.kind == ProgramGuard::Report::Retrying) {
        setState(State::Reconnecting);
    } else if (report.kind == ProgramGuard::Report::Ended) {
        // A shell that was used and then left with a failing last command closes as always.
        if (!ssh && monotonicMs() - startedMs >= earlyFailureMs) {
            emit finished();
            return;
        }
        status = report.exitStatus;
        setState(State::Ended);
    }
}

void TerminalSession::setState(State state)
{
    if (state == current)
        return;
    current = state;
    emit stateChanged(state);
}

bool TerminalSession::reconnect()
{
    if (!ssh || current != State::Ended)
        return false;
    // The guard waits for a line; any line runs the same ssh vector again.
    term->sendText(QStringLiteral("\r"));
    return true;
}

QString TerminalSession::programTitle() const
{
    return frame ? term->title() : QString();
}

void TerminalSession::setZoom(int steps)
{
    zoomSteps = qBound(Settings::minimumZoom, steps, Settings::maximumZoom);
    applyProfile(term, look, zoomSteps, &look);
}

void TerminalSession::setProfile(const TerminalProfile &profile)
{
    const TerminalProfile previous = look;
    look = profile;
    applyProfile(term, look, zoomSteps, &previous);
}

QString TerminalSession::workingDirectory() const
{
    return frame ? ProgramGuard::workingDirectory(term) : directory;
}

bool TerminalSession::isBusy() const
{
    return frame && current != State::NotStarted && ProgramGuard::isBusy(term, ssh);
}

void TerminalSession::toggleFindBar()
{
    if (QWidget *bar = shelvedFindBar) {
        shelvedFindBar = nullptr;
        // Back below the screen, where the terminal put it.
        bar->setParent(term);
        if (auto *column = qobject_cast<QBoxLayout *>(term->layout()))
            column->addWidget(bar);
    }
    term->toggleShowSearchBar();
}
