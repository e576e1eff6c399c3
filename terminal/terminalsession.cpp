// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalsession.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QUrl>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/hostkeychange.h"
#include "ssh/sshlaunch.h"
#include "terminal/outputpacer.h"
#include "system/processinfo.h"
#include "terminal/programguard.h"
#include "terminal/sessionlog.h"
#include "terminal/terminalsetup.h"
#include "settings/isolatedtext.h"
#include "ui/layoutnow.h"

namespace {

// A local program that fails later than this was used, and its pane closes as usual; one that
// fails sooner never ran properly, and its pane stays to say why.
constexpr qint64 earlyFailureMs = 1000;

// What a program prints this soon after it started or its terminal changed size is its answer
// to that (a first prompt, a redraw), not news for someone looking elsewhere.
constexpr qint64 settleMs = 1500;

// How much of what ssh prints first is kept: its refusals are a screen at most.
constexpr int earlyOutputLimit = 16384;

qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// A label over the terminal, outside any layout, that keeps the size of its text: the window's
// style sheet (its padding and font) reaches it only once it is polished in the window, after
// the text was set, and a size taken before that cuts the text off.
class NoticeLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QLabel::event(event);
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::ContentsRectChange:
            adjustSize();
            break;
        default:
            break;
        }
        return handled;
    }
};

} // namespace

TerminalSession::TerminalSession(const TerminalProfile &profile, int zoom, QObject *parent)
    : QObject(parent), look(profile), zoomSteps(qBound(Settings::minimumZoom, zoom, Settings::maximumZoom))
{
    frame = new PaneFrame;
    frame->setObjectName(QStringLiteral("terminalPane"));
    term = OutputPacer::createTerminal(frame);
    term->setObjectName(QStringLiteral("terminal"));
    frame->setChild(term);
    // The terminal builds its find bar, eight widgets, hidden until Find. Inside the window
    // each would take the style sheet's per-widget data when the tab is first shown, about a
    // tenth of a tab's memory, for a bar most tabs never open. Until toggleFindBar() brings it
    // back, it waits outside the window, hidden and never shown, where the sheet cannot reach.
    if (auto *bar = term->findChild<QWidget *>(QStringLiteral("SearchBar"), Qt::FindDirectChildrenOnly)) {
        bar->setParent(nullptr);
        shelvedFindBar = bar;
        findEdit = bar->findChild<QLineEdit *>(QStringLiteral("searchTextEdit"));
        if (findEdit) {
            findEditObject = findEdit;
            findEdit->installEventFilter(this);
        }
    }
    applyProfile(term, look, zoomSteps);
    // A paste goes to the program as copied, last newline too. The library gives this switch
    // no fixed start, so left alone it differed from one terminal of the process to the next.
    term->setTrimPastedTrailingNewlines(false);
    term->setScrollBarPosition(QTermWidget::ScrollBarRight);
    // Dropped variables are also removed by the command the program starts with.
    term->setEnvironment(terminalEnvironment(QProcess::systemEnvironment()));
    // This library emits finished() only with auto-close on; the widget never closes itself.
    term->setAutoClose(true);
    term->setFlowControlEnabled(true);

    connect(term, &QTermWidget::finished, this, &TerminalSession::finished);
    connect(term, &QTermWidget::titleChanged, this, [this] { emit programTitleChanged(programTitle()); });
    connect(term, &QTermWidget::urlActivated, this, [this](const QUrl &url, bool) { openLink(url); });
    connect(term, &QTermWidget::profileChanged, this, &TerminalSession::onGuardReport);
    connect(term, &QTermWidget::receivedData, this, &TerminalSession::onReceived);
    connect(term, &QTermWidget::bell, this, &TerminalSession::bellRang);
    connect(term, &QTermWidget::receivedData, this, [this](const QString &data) {
        screenModes.feed(data);
        if (ssh && remote.feed(data))
            emit remoteFolderChanged(remote.folder());
    });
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
    if (watched == findEditObject) {
        if (event->type() == QEvent::PaletteChange && !restylingFindEdit)
            markFindResult();
    } else if (event->type() == QEvent::FocusIn) {
        emit focusReceived();
    } else if (event->type() == QEvent::Resize) {
        resizedMs = monotonicMs();
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        preparePaste();
    }
    return QObject::eventFilter(watched, event);
}

void TerminalSession::markFindResult()
{
    // The terminal tells a search that found nothing only by giving the field a palette of its
    // own red, and clears it with the default palette; the window's style sheet paints over
    // palettes, so the mark goes on as a property the sheet shows in the theme's colours.
    const bool none = findEdit->testAttribute(Qt::WA_SetPalette) &&
                      findEdit->palette().color(QPalette::Base) == QColor(255, 128, 128);
    if (findEdit->property("noMatch").toBool() == none)
        return;
    findEdit->setProperty("noMatch", none);
    findEdit->setAccessibleDescription(none ? QStringLiteral("No match") : QString());
    findEdit->setToolTip(none ? QStringLiteral("No match") : QString());
    restylingFindEdit = true;
    findEdit->style()->unpolish(findEdit);
    findEdit->style()->polish(findEdit);
    restylingFindEdit = false;
    findEdit->update();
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

void TerminalSession::startLocal(const QString &localProgram, const QString &folder, const QString &notice)
{
    ssh = false;
    program = localProgram;
    directory = folder;
    if (!folder.isEmpty())
        term->setWorkingDirectory(folder);
    token = ProgramGuard::newToken();
    startGuarded(ProgramGuard::localArguments(token, program, notice));
}

void TerminalSession::startSsh(const SSHSession &destination, const SSHLaunch &launch)
{
    ssh = true;
    session = destination;
    // Until the new shell says where it is.
    const bool hadFolder = !remote.folder().isEmpty();
    remote.clear();
    if (hadFolder)
        emit remoteFolderChanged(QString());
    if (!launch.environment.isEmpty())
        term->setEnvironment(terminalEnvironment(QProcess::systemEnvironment()) + launch.environment);
    // Nothing is typed into the terminal: the remote command travels inside the vector.
    token = ProgramGuard::newToken();
    earlyOutput.clear();
    connect(term, &QTermWidget::receivedData, this, &TerminalSession::onConnectingOutput,
            Qt::UniqueConnection);
    showConnecting();
    startGuarded(ProgramGuard::sshArguments(token, session.displayName(), launch.program, launch.arguments,
                                            !session.startupCommand.isEmpty()));
}

void TerminalSession::showConnecting()
{
    if (!connectingNotice) {
        connectingNotice = new NoticeLabel(term);
        connectingNotice->setObjectName(QStringLiteral("connectingNotice"));
        connectingNotice->setTextFormat(Qt::PlainText);
        connectingNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString host = session.host.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + session.host + QLatin1Char(']')
                             : session.host;
    connectingNotice->setText(QStringLiteral("Connecting to %1 (%2:%3)\u2026")
                                  .arg(isolatedText(session.displayName()), isolatedText(host))
                                  .arg(session.port > 0 ? session.port : 22));
    connectingNotice->adjustSize();
    const int margin = term->getMargin() + 6;
    connectingNotice->move(margin, margin);
    connectingNotice->raise();
    connectingNotice->show();
}

void TerminalSession::onConnectingOutput(const QString &text)
{
    // What ssh says first is kept, to read a refusal out of; the session's own output is not.
    if (earlyOutput.size() < earlyOutputLimit)
        earlyOutput += text.left(earlyOutputLimit - earlyOutput.size());
    if (!connectingNotice || connectingNotice->isHidden())
        return;
    // The guard's own reports are no word from ssh, nor is the echo of the Enter that retries.
    static const QRegularExpression report(QStringLiteral("\x1b\\]50;kelvora-guard:[^\x07]*\x07"));
    if (!QString(text).remove(report).trimmed().isEmpty())
        connectingNotice->hide();
}

void TerminalSession::startGuarded(const QStringList &guardArgs)
{
    startedMs = monotonicMs();
    const QStringList command = terminalCommand(QStringLiteral("/bin/sh"), guardArgs);
    term->setShellProgram(command.first());
    term->setArgs(command.mid(1));
    // A new pane is placed (in its tab, beside the pane it splits) right after it is made. Its
    // program starts once it is, at the size it is shown at: what a program prints at a guessed
    // width is cut, not rewrapped, when the real width arrives.
    if (!frame->parentWidget())
        QTimer::singleShot(0, this, &TerminalSession::startProgram);
    else
        startProgram();
    setState(State::Running);
}

void TerminalSession::startProgram()
{
    if (!frame)
        return;
    layOutNow(frame);
    term->startShellProgram();
}

void TerminalSession::onGuardReport(const QString &text)
{
    const ProgramGuard::Report report = ProgramGuard::parseReport(text, token);
    if (report.kind == ProgramGuard::Report::Retrying) {
        earlyOutput.clear();
        setState(State::Reconnecting);
        showConnecting();
    } else if (report.kind == ProgramGuard::Report::Ended) {
        if (connectingNotice)
            connectingNotice->hide();
        // A shell that was used and then left with a failing last command closes as always.
        if (!ssh && monotonicMs() - startedMs >= earlyFailureMs) {
            emit finished();
            return;
        }
        status = report.exitStatus;
        setState(State::Ended);
        // After the rest of the chunk that held the report, ssh's words included.
        if (ssh && status == 255)
            QTimer::singleShot(0, this, &TerminalSession::checkHostKey);
    }
}

void TerminalSession::checkHostKey()
{
    const HostKeyChange change = HostKeyChange::fromSshOutput(earlyOutput);
    if (current != State::Ended || !change.isValid() || !frame)
        return;
    auto *question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Host Key Changed"),
                                     QStringLiteral("%1 (%2) now identifies itself with another key:\n%3")
                                         .arg(session.displayName(), change.host, change.fingerprint),
                                     QMessageBox::Cancel, frame->window());
    question->setObjectName(QStringLiteral("hostKeyChangedQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setInformativeText(
        QStringLiteral("This is expected after the server was reinstalled or given new keys. It is also "
                       "what someone intercepting the connection would look like. Remove the old key only "
                       "if you know why it changed, best after checking the fingerprint with the server's "
                       "administrator."));
    QPushButton *replace =
        question->addButton(QStringLiteral("Remove Old Key and Reconnect"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replaceHostKeyButton"));
    question->setDefaultButton(QMessageBox::Cancel);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::buttonClicked, this, [this, replace, change](QAbstractButton *button) {
        if (button != replace || current != State::Ended)
            return;
        // The entry ssh named, and nothing else; ssh-keygen keeps a copy as known_hosts.old.
        QProcess::execute(QStringLiteral("ssh-keygen"),
                          {QStringLiteral("-f"), change.knownHosts, QStringLiteral("-R"), change.host});
        reconnect();
    });
    question->open();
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
        // The guard starts ssh again as soon as it has ended.
        return ProgramGuard::restartProgram(term);
    }
    // The guard waits for a line; any line runs the same ssh vector again.
    term->sendText(QStringLiteral("\r"));
    return true;
}

void TerminalSession::openLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ssh")) {
        emit sshLinkActivated(url.toString(QUrl::FullyEncoded));
        return;
    }
    // Output is anyone's text: other schemes would hand it to whatever the desktop runs for
    // them (file:, smb:, a program's own scheme).
    static const QStringList web{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                 QStringLiteral("mailto")};
    if (web.contains(scheme))
        QDesktopServices::openUrl(url);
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

QString TerminalSession::foregroundProgram() const
{
    if (!frame || current == State::NotStarted)
        return QString();
    if (ssh)
        return QStringLiteral("ssh");
    return ProgramGuard::foregroundProgram(term);
}

void TerminalSession::setAccessibleName(const QString &name, const QString &description)
{
    if (!frame)
        return;
    QWidget *display = term->focusProxy() ? term->focusProxy() : term;
    if (display->accessibleName() != name)
        display->setAccessibleName(name);
    if (display->accessibleDescription() != description)
        display->setAccessibleDescription(description);
}

bool TerminalSession::isBusy() const
{
    return frame && current != State::NotStarted && ProgramGuard::isBusy(term, ssh);
}

bool TerminalSession::pastesBracketed() const
{
    // The library wraps text only while the program has bracketed pastes on; it tells no
    // other way from outside.
    if (!frame)
        return false;
    QString probe = QStringLiteral("x");
    term->bracketText(probe);
    return probe != QLatin1String("x");
}

void TerminalSession::preparePaste()
{
    if (frame)
        term->setConfirmMultilinePaste(look.confirmMultilinePaste && !pastesBracketed());
}

void TerminalSession::paste()
{
    if (!frame)
        return;
    preparePaste();
    term->pasteClipboard();
}

void TerminalSession::pasteText(const QString &text, bool enter)
{
    if (!frame)
        return;
    QString typed = text;
    typed.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // Whether it runs is the caller's choice, not that of a last newline in the text.
    while (typed.endsWith(QLatin1Char('\r')))
        typed.chop(1);
    // Through the terminal's display, as its own paste goes: that is where a broadcasting tab
    // hears the keys it hands on.
    QWidget *display = term->focusProxy() ? term->focusProxy() : term;
    if (!typed.isEmpty()) {
        term->bracketText(typed);
        QKeyEvent paste(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(display, &paste);
    }
    if (enter) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(display, &key);
    }
}

bool TerminalSession::startLogging(bool timeStamps)
{
    if (!frame || log)
        return bool(log);
    // A session's logs go under its name; local terminals share one folder.
    const QString name = !ssh                      ? QStringLiteral("local")
                         : !session.name.isEmpty() ? session.name
                                                   : session.displayName();
    QString error;
    log = SessionLog::start(term, name, timeStamps, &error);
    if (!log) {
        emit SessionLog::reporter()->failed(
            QStringLiteral("The output of \u201C%1\u201D is not logged: %2.").arg(isolatedText(name), error));
        return false;
    }
    connect(log, &SessionLog::failed, this, &TerminalSession::stopLogging);
    emit loggingChanged(true);
    return true;
}

void TerminalSession::stopLogging()
{
    if (!log)
        return;
    // Called from the log's own failure too, so it goes once that has returned.
    log->stop();
    log->deleteLater();
    log = nullptr;
    emit loggingChanged(false);
}

bool TerminalSession::isLogging() const
{
    return log;
}

QString TerminalSession::logFilePath() const
{
    return log ? log->filePath() : QString();
}

QString TerminalSession::busyWith() const
{
    if (!frame || current == State::NotStarted)
        return QString();
    const qint64 process = ProgramGuard::busyProcess(term, ssh);
    if (process <= 0)
        return QString();
    if (ssh)
        return QStringLiteral("ssh to %1").arg(session.displayName());
    const QString name = QFileInfo(ProcessInfo::executable(process)).fileName();
    return name.isEmpty() ? QStringLiteral("a program") : name;
}

void TerminalSession::labelFindButtons(QWidget *bar)
{
    // The library labels them "X", "<", ">" and "..."; icons of the desktop's theme (the
    // style's own where it has none) and tooltips say what they do.
    const struct
    {
        const char *name;
        const char *icon;
        QStyle::StandardPixmap fallback;
        const char *tip;
    } buttons[] = {
        {"closeButton", "window-close", QStyle::SP_DialogCloseButton, "Close the find bar"},
        {"findPreviousButton", "go-up", QStyle::SP_ArrowUp, "Find the previous match"},
        {"findNextButton", "go-down", QStyle::SP_ArrowDown, "Find the next match"},
        {"optionsButton", "configure", QStyle::SP_FileDialogDetailedView,
         "Options: match case, regular expression, highlight all"},
    };
    for (const auto &each : buttons) {
        auto *button = bar->findChild<QToolButton *>(QLatin1String(each.name));
        if (!button)
            continue;
        button->setIcon(
            QIcon::fromTheme(QLatin1String(each.icon), bar->style()->standardIcon(each.fallback)));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setToolTip(QString::fromLatin1(each.tip));
        button->setAccessibleName(QString::fromLatin1(each.tip));
    }
}

void TerminalSession::toggleFindBar()
{
    if (QWidget *bar = shelvedFindBar) {
        shelvedFindBar = nullptr;
        labelFindButtons(bar);
        // Back below the screen, where the terminal put it.
        bar->setParent(term);
        if (auto *column = qobject_cast<QBoxLayout *>(term->layout()))
            column->addWidget(bar);
    }
    term->toggleShowSearchBar();
}
