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

// What a program prints this soon after it started or its terminal changed size is its answer
// to that (a first prompt, a redraw), not news for someone looking elsewhere.
constexpr qint64 settleMs = 1500;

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
    connect(term, &QTermWidget::receivedData, this, &TerminalSession::onReceived);
    connect(term, &QTermWidget::bell, this, &TerminalSession::bellRang);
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
    else if (event->type() == QEvent::Resize)
        resizedMs = monotonicMs();
    return QObject::eventFilter(watched, event);
}

void TerminalSession::setWatchingActivity(bool on)
{
    watchingActivity = on;
}

// The output as it came (bytes as Latin-1). A chunk may end inside an escape sequence, so where
// the scan stands is kept between chunks; the scan only runs while someone is watching.
void TerminalSession::onReceived(const QString &data)
{
    enum { Text, Escape, ControlSequence, String, StringEscape };
    if (!watchingActivity) {
        escapeState = Text;
        return;
    }
    bool printed = false;
    for (const QChar c : data) {
        const ushort u = c.unicode();
        switch (escapeState) {
        case Text:
            if (u == 0x1b)
                escapeState = Escape;
            else if (u >= 0x20 && u != 0x7f && (u < 0x80 || u >= 0xa0))
                printed = true;
            break;
        case Escape:
            if (u == '[')
                escapeState = ControlSequence;
            else if (u == ']' || u == 'P' || u == '_' || u == '^' || u == 'X')
                escapeState = String; // a title, or another string up to BEL or ESC backslash
            else if (u < 0x20 || u > 0x2f)
                escapeState = Text; // a two-character sequence; 0x20-0x2f are its middle bytes
            break;
        case ControlSequence:
            if (u >= 0x40 && u <= 0x7e)
                escapeState = Text;
            break;
        case String:
            if (u == 0x07)
                escapeState = Text;
            else if (u == 0x1b)
                escapeState = StringEscape;
            break;
        case StringEscape:
            escapeState = u == '\\' ? Text : String;
            break;
        }
    }
    const qint64 now = monotonicMs();
    if (printed && now - startedMs >= settleMs && now - resizedMs >= settleMs) {
        watchingActivity = false;
        emit activitySeen();
    }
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
    } else if (report.kind == ProgramGuard::Report::Ended && restarting) {
        restarting = false;
        term->sendText(QStringLiteral("\r"));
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
    if (!ssh || !frame || current == State::NotStarted)
        return false;
    if (current != State::Ended) {
        // The guard reports the end of the connection; the report then starts it again.
        restarting = ProgramGuard::stopProgram(term);
        return restarting;
    }
    // The guard waits for a line; any line runs the same ssh vector again.
    term->sendText(QStringLiteral("\r"));
    return true;
}

QString TerminalSession::displayTitle() const
{
    const QString fromProgram = ssh ? QString() : programTitle().trimmed();
    return fromProgram.isEmpty() ? ownTitle : fromProgram;
}

QString TerminalSession::programTitle() const
{
    // Until the program sets one, the terminal answers with a name of its own.
    return frame && term->isTitleChanged() ? term->title() : QString();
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
