// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/sessionlog.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

#include <qtermwidget.h>

#include "system/privatefolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString SessionLog::logsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kelvora/logs");
}

// Makes one folder name out of `name`, character by character: " web/1 " gives "web_1", and ".."
// gives "_.". Different names may end up the same, as "a/b" and "a_b" do; their logs then share a
// folder, and start() still gives each its own file.
QString SessionLog::folderName(const QString &name)
{
    QString result;
    for (const QChar c : name.trimmed()) {
        const bool unfit = c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                           c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                           c.category() == QChar::Separator_Line ||
                           c.category() == QChar::Separator_Paragraph;
        result.append(unfit ? QLatin1Char('_') : c);
    }
    result = result.left(100);
    // A name of dots alone would climb out of the logs folder or hide the folder.
    if (result.startsWith(QLatin1Char('.')))
        result.replace(0, 1, QLatin1Char('_'));
    return result.isEmpty() ? QStringLiteral("local") : result;
}

// `error` may be null. The log it returns is a child of `terminal` and goes with it, so the caller
// need not delete it.
SessionLog *SessionLog::start(QTermWidget *terminal, const QString &name, bool timeStamps, QString *error)
{
    const QString logs = logsFolder();
    const QString folder = logs + QLatin1Char('/') + folderName(name);
    QString problem;
    // The data folder and Kelvora's in it may be there already, open as the user keeps them;
    // the logs are for this user alone.
    QDir().mkpath(QFileInfo(logs).path());
    // The outer folder comes first, as the second is made inside it.
    if (!PrivateFolder::make(logs, &problem) || !PrivateFolder::make(folder, &problem)) {
        if (error)
            *error = problem;
        return nullptr;
    }
    const QString stem = folder + QLatin1Char('/') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Two panes of a session may start in the same second: the later one gets a number.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString path =
            attempt == 1 ? stem + QStringLiteral(".log") : stem + QStringLiteral("-%1.log").arg(attempt);
        // O_EXCL makes the open fail when the name is taken, so a log is never written into an
        // existing file, and the check and the creation are one step. O_CLOEXEC keeps the
        // descriptor from programs started later.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        // The new object owns the descriptor from here on; stop() closes it.
        if (fd >= 0)
            return new SessionLog(terminal, fd, path, timeStamps);
        // Only a taken name is worth another number. For a stem ending in 12-00-00 the tries are
        // 12-00-00.log, 12-00-00-2.log and so on up to 100.
        if (errno != EEXIST) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(path, errorText(errno));
            return nullptr;
        }
    }
    if (error)
        *error = QStringLiteral("too many logs in %1 this second").arg(folder);
    return nullptr;
}

SessionLog::SessionLog(QTermWidget *terminal, int fd, const QString &path, bool timeStamps)
    : QObject(terminal), terminal(terminal), fd(fd), path(path), text(timeStamps)
{
    setObjectName(QStringLiteral("sessionLog"));
    // The output as it comes, bytes as Latin-1.
    connect(terminal, &QTermWidget::receivedData, this, &SessionLog::write);

    mark = new QLabel(QStringLiteral("\u25CF LOG"), terminal);
    mark->setObjectName(QStringLiteral("logMark"));
    mark->setToolTip(QStringLiteral("The output goes to %1").arg(path));
    mark->setAccessibleName(QStringLiteral("Logging output"));
    // Clicks and selections go through the mark to the terminal under it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c0392b; border-radius: 3px;"
                                       " padding: 0 4px; font-weight: bold; }"));
    // The size has to be settled first, since placeMark() reckons the position from the mark's
    // width.
    mark->adjustSize();
    terminal->installEventFilter(this);
    placeMark();
    mark->show();
}

// The mark belongs to the terminal, not to the log, so it would stay behind if only the log were
// deleted. It goes after stop(), which still hides it.
SessionLog::~SessionLog()
{
    stop();
    delete mark;
}

// Can be called again, as the destructor does after a failed write: `fd` is -1 by then and nothing
// is closed twice. `path` stays, so filePath() still names the closed file.
void SessionLog::stop()
{
    disconnect(terminal, nullptr, this, nullptr);
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    mark->hide();
}

bool SessionLog::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only looked at, then passed on, so the terminal still handles its own resize.
    if (watched == terminal && event->type() == QEvent::Resize)
        placeMark();
    return QObject::eventFilter(watched, event);
}

void SessionLog::placeMark()
{
    // Top right, clear of the scroll bar.
    const int margin = terminal->getMargin() + 6;
    // In a terminal 800 wide with a margin of 4, `margin` is 10 and a mark 50 wide goes to x = 800
    // - 50 - 10 - 16 = 724, y = 10.
    mark->move(terminal->width() - mark->width() - margin - 16, margin);
    mark->raise();
}

void SessionLog::write(const QString &chunk)
{
    if (fd < 0)
        return;
    const QByteArray plain = text.feed(chunk.toLatin1());
    int done = 0;
    // One call may take only part of the bytes; the loop goes on from `done` until all are out. A
    // call broken off by a signal is simply made again.
    while (done < plain.size()) {
        const ssize_t n = ::write(fd, plain.constData() + done, size_t(plain.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The reason is read before stop(), as closing the file can change errno. A result of
            // 0 sets no errno, so a full disk is given as the reason.
            const QString error = errorText(n < 0 ? errno : ENOSPC);
            // Stopping comes before the signals, so whoever hears of the failure finds the log
            // already closed.
            stop();
            const QString message = QStringLiteral("cannot write %1: %2").arg(path, error);
            emit failed(message);
            emit reporter()->failed(message);
            return;
        }
        done += int(n);
    }
}

// Made on first use and shared by every log, so a listener connects once and need not know of each
// log as it starts.
SessionLogReporter *SessionLog::reporter()
{
    static SessionLogReporter instance;
    return &instance;
}
