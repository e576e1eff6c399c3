// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "filetransfer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ssh/sftpcommand.h"

namespace {

// Copies one file or folder to or from a server by running sftp with batches of commands on its
// standard input. start() copies to a part name beside the target, and a rename then puts the copy
// in place. Each batch is one step, and onFinished() picks what follows from the step and the exit
// code: an upload whose rename fails checks for an existing target and asks through
// replaceRequested(), and replace() carries on. A timer runs poll() for the progress. A copy that
// fails or is cancelled goes through cleanUp(), and finish() sets the end state.
constexpr int pollMs = 250;
// What is kept of sftp's output: its echo of the batch and the server's last words.
constexpr int keptOutput = 64 * 1024;

void keepTail(QByteArray &buffer, const QByteArray &more)
{
    buffer += more;
    if (buffer.size() > keptOutput)
        buffer.remove(0, buffer.size() - keptOutput);
}

// Adds up the sizes of the regular files under a path; a path that does not exist counts as 0,
// which poll() meets before the part appears. The iterator gives a folder before what is in it,
// and cleanUp() relies on that order in entries.
qint64 treeSize(const QString &path, QStringList *entries = nullptr)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return info.size();
    qint64 sum = 0;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(path);
    while (it.hasNext()) {
        it.next();
        if (entries)
            entries->append(base.relativeFilePath(it.filePath()));
        if (it.fileInfo().isFile())
            sum += it.fileInfo().size();
    }
    return sum;
}

// The last part of a path, which may end in a slash.
QString lastPart(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The local path is made absolute because start() links to it from a temporary folder, where a
// relative target would lead elsewhere.
FileTransfer::FileTransfer(Direction direction, const QString &localPath, const QString &remotePath,
                           const QStringList &sftpArguments, const QStringList &environment, QObject *parent)
    : QObject(parent), way(direction), local(QFileInfo(localPath).absoluteFilePath()),
      remote(sftpRelativeSafe(remotePath)), connection(sftpArguments), extraEnvironment(environment)
{
    qRegisterMetaType<FileTransfer::State>();
    ticker.setInterval(pollMs);
    connect(&ticker, &QTimer::timeout, this, &FileTransfer::poll);
}

FileTransfer::~FileTransfer()
{
    if (sftp) {
        // Disconnected first, so that the kill does not call onFinished() on an object being
        // destroyed.
        sftp->disconnect(this);
        sftp->kill();
        sftp->waitForFinished(1000);
    }
}

QString FileTransfer::name() const
{
    return lastPart(way == Direction::Upload ? remote : local);
}

// The part stays in the target's own folder, so the final rename need not cross file systems:
// "/srv/logs/" becomes "/srv/.logs" plus the suffix.
QString FileTransfer::partName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return trimmed.left(slash + 1) + QLatin1Char('.') + trimmed.mid(slash + 1) +
           QStringLiteral(".kelvora-part");
}

// Gives -1 while the speed or the total is unknown, else rounds to whole seconds: 1000 bytes left
// at 400 a second are 2.5, which gives 3.
int FileTransfer::secondsLeft() const
{
    if (rate <= 0 || total < 0)
        return -1;
    return int(std::max<qint64>(0, total - done) / rate + 0.5);
}

// Runs once, from Waiting. What fails before the first batch goes straight to finish(), as nothing
// has been copied that needs removing.
void FileTransfer::start()
{
    if (current != State::Waiting)
        return;
    setState(State::Running);
    // An upload's local name never reaches a batch line (see below); every other path does.
    const QStringList inBatch = way == Direction::Upload ? QStringList{remote} : QStringList{remote, local};
    for (const QString &path : inBatch) {
        if (!sftpCanCarry(path)) {
            error = QStringLiteral("\u201C%1\u201D has a line break in its name, which sftp cannot be given.")
                        .arg(lastPart(path).replace(QLatin1Char('\n'), QStringLiteral("\u21B5")));
            finish(State::Failed);
            return;
        }
    }
    if (way == Direction::Upload) {
        const QFileInfo info(local);
        if (!info.exists()) {
            error = QStringLiteral("%1: no such file or folder").arg(local);
            finish(State::Failed);
            return;
        }
        folder = info.isDir();
        total = treeSize(local, folder ? &folderEntries : nullptr);
        // sftp expands the source as a pattern; a link under a plain name keeps the user's
        // name (newlines included) out of the batch altogether.
        links =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelvora-transfer-XXXXXX"));
        if (!links->isValid() || !QFile::link(local, uploadSource())) {
            error = QStringLiteral("Cannot prepare the upload in %1").arg(QDir::tempPath());
            finish(State::Failed);
            return;
        }
        // A batch stops at the first command that fails, so the rename is reached only when the
        // whole copy has succeeded.
        runBatch(Step::Copy,
                 {QStringLiteral("put %1 %2 %3")
                      .arg(folder ? QStringLiteral("-r") : QString(), sftpPattern(uploadSource()),
                           sftpLiteral(remotePart())),
                  // The old form of rename (-l) refuses a target that exists.
                  QStringLiteral("rename -l %1 %2").arg(sftpLiteral(remotePart()), sftpLiteral(remote))});
    } else {
        if (QFileInfo::exists(local) && !replaceAgreed) {
            error = QStringLiteral("%1 exists").arg(local);
            finish(State::Failed);
            return;
        }
        QFile::remove(localPart());
        // The listing gives the size for the progress; the download goes on without it.
        runBatch(Step::Copy,
                 {QStringLiteral("-ls -ln %1").arg(sftpPattern(remote)),
                  QStringLiteral("get -r %1 %2").arg(sftpPattern(remote), sftpLiteral(localPart()))});
    }
}

QString FileTransfer::uploadSource() const
{
    return links ? links->path() + QStringLiteral("/item") : QString();
}

// Each batch gets a fresh process and empty buffers, so a message still needed must be saved in
// error before the call.
void FileTransfer::runBatch(Step next, const QStringList &lines)
{
    if (sftp) {
        // This may run from the old process's own signal: it goes once that returns.
        sftp->disconnect(this);
        sftp.release()->deleteLater();
    }
    step = next;
    output.clear();
    errors.clear();
    sftp = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : extraEnvironment) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    sftp->setProcessEnvironment(env);
    QStringList args;
    // Batch mode turns ssh's questions off; where Kelvora can answer them (a password, a
    // passphrase) they stay on: ssh takes the first value it is given.
    if (!extraEnvironment.isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("BatchMode=no");
    args << QStringLiteral("-b") << QStringLiteral("-") << connection;
    connect(sftp.get(), &QProcess::readyReadStandardOutput, this,
            [this] { keepTail(output, sftp->readAllStandardOutput()); });
    connect(sftp.get(), &QProcess::readyReadStandardError, this,
            [this] { keepTail(errors, sftp->readAllStandardError()); });
    connect(sftp.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &FileTransfer::onFinished);
    // A process that fails to start emits no finished(), so the step is ended from here. Other
    // errors are left alone: after a crash finished() comes as well, and the step would end twice.
    connect(sftp.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError problem) {
        if (problem == QProcess::FailedToStart)
            onFinished(-1, QProcess::CrashExit);
    });
    sftp->start(QStringLiteral("sftp"), args);
    // QProcess holds the lines until the process has started, and closing the channel afterwards
    // gives sftp the end of the batch.
    sftp->write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    sftp->closeWriteChannel();
    if (next == Step::Copy) {
        clock.start();
        sampleMs = 0;
        sampleBytes = 0;
        ticker.start();
    }
}

QString FileTransfer::serverWords() const
{
    QString words = QString::fromUtf8(errors).trimmed();
    if (sftp && sftp->error() == QProcess::FailedToStart)
        return QStringLiteral("sftp could not be started: %1").arg(sftp->errorString());
    return words.isEmpty() ? QStringLiteral("sftp ended without saying why") : words;
}

void FileTransfer::onFinished(int exitCode, QProcess::ExitStatus status)
{
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    if (sftp) {
        keepTail(output, sftp->readAllStandardOutput());
        keepTail(errors, sftp->readAllStandardError());
    }
    const Step was = step;
    // Reset before the switch, because some cases call runBatch(), which sets the next step.
    step = Step::None;
    ticker.stop();
    switch (was) {
    case Step::Copy: {
        if (ok) {
            // A short copy may end before the timer has fired, so the progress is read once more.
            poll();
            if (way == Direction::Download && !finishDownload())
                return;
            // The process is gone, so an upload's last position can no longer be read; a total
            // still below zero leaves done unchanged.
            done = std::max<qint64>(done, total);
            finish(State::Done);
            return;
        }
        // sftp echoes each batch line before it runs it: the last one is the one that failed.
        const QList<QByteArray> lines = output.split('\n');
        const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                       [](const QByteArray &line) { return line.startsWith("sftp> "); });
        if (way == Direction::Upload && last != lines.rend() && last->startsWith("sftp> rename ")) {
            // Copied whole; the rename refuses a target that exists, so look whether one does
            // (df takes its path as it is, where ls would expand it, and fails on none).
            error = serverWords();
            runBatch(Step::Check, {QStringLiteral("df %1").arg(sftpLiteral(remote))});
            return;
        }
        fail(serverWords());
        return;
    }
    case Step::Check:
        if (ok) {
            // The part stays on the server while the user decides; replace() or cancel() goes on
            // from here.
            setState(State::AskingToReplace);
            emit replaceRequested();
        } else {
            cleanUp(State::Failed);
        }
        return;
    case Step::Rename:
        if (ok) {
            done = std::max<qint64>(done, total);
            finish(State::Done);
        } else {
            fail(serverWords());
        }
        return;
    case Step::Cleanup:
        // The exit code is ignored: the result was settled before the cleaning began.
        finish(afterCleanup);
        return;
    case Step::None:
        return;
    }
}

// On false, fail() has already set the end state, so the caller must not call finish().
bool FileTransfer::finishDownload()
{
    const QByteArray from = QFile::encodeName(localPart());
    const QByteArray to = QFile::encodeName(local);
    // A target that appeared while copying is not ours to replace unasked.
    if (!replaceAgreed && QFileInfo::exists(local)) {
        fail(QStringLiteral("%1 appeared while downloading; the download is not kept").arg(local));
        return false;
    }
    // QFile::rename() refuses an existing target; the C function replaces a file in one step on
    // Linux, as an agreed replacement needs.
    if (std::rename(from.constData(), to.constData()) != 0) {
        fail(QStringLiteral("Cannot rename the download to %1: %2")
                 .arg(local, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    return true;
}

void FileTransfer::replace(bool yes)
{
    if (current != State::AskingToReplace)
        return;
    if (!yes) {
        error.clear();
        cleanUp(State::Cancelled);
        return;
    }
    setState(State::Running);
    error.clear();
    // sftp's plain rename replaces the target in one step where the server can (posix-rename).
    runBatch(Step::Rename,
             {QStringLiteral("rename %1 %2").arg(sftpLiteral(remotePart()), sftpLiteral(remote))});
}

void FileTransfer::cancel()
{
    if (isFinished() || step == Step::Cleanup)
        return;
    if (sftp) {
        // Disconnected so the killed process does not count as a failed copy, then waited for, so
        // that it no longer writes to the part while cleanUp() removes it.
        sftp->disconnect(this);
        sftp->kill();
        sftp->waitForFinished(3000);
    }
    step = Step::None;
    ticker.stop();
    if (current == State::Waiting) {
        finish(State::Cancelled);
        return;
    }
    cleanUp(State::Cancelled);
}

void FileTransfer::fail(const QString &text)
{
    error = text;
    cleanUp(State::Failed);
}

// A download is cleaned at once and finishes here; an upload needs another sftp run, so its end
// state waits in afterCleanup until that step ends.
void FileTransfer::cleanUp(State then)
{
    if (way == Direction::Download) {
        const QFileInfo part(localPart());
        // A link to a folder is removed as a link, so the contents of its target stay.
        if (part.isDir() && !part.isSymLink())
            QDir(localPart()).removeRecursively();
        else
            QFile::remove(localPart());
        finish(then);
        return;
    }
    afterCleanup = then;
    // sftp removes no folder with its contents: the entries go one by one, deepest first.
    QStringList lines;
    const QString part = remotePart();
    // Entries "a" and "a/b" were listed in that order, so going backwards removes "a/b", then "a",
    // and last the part itself.
    for (auto it = folderEntries.crbegin(); it != folderEntries.crend(); ++it) {
        const QString path = part + QLatin1Char('/') + *it;
        if (!sftpCanCarry(path))
            continue;
        // The local copy tells which kind an entry is. The leading dash lets the batch go on past
        // a failed line, as entries not yet copied do not exist on the server.
        const bool isDir = QFileInfo(local + QLatin1Char('/') + *it).isDir();
        lines << QStringLiteral("-%1 %2").arg(isDir ? QStringLiteral("rmdir") : QStringLiteral("rm"),
                                              isDir ? sftpLiteral(path) : sftpPattern(path));
    }
    lines << (folder ? QStringLiteral("-rmdir %1").arg(sftpLiteral(part))
                     : QStringLiteral("-rm %1").arg(sftpPattern(part)));
    runBatch(Step::Cleanup, lines);
}

void FileTransfer::finish(State state)
{
    ticker.stop();
    links.reset();
    setState(state);
}

void FileTransfer::setState(State state)
{
    if (current == state)
        return;
    current = state;
    emit stateChanged(state);
}

// Gives the bytes read so far, files already passed included, or -1 when no open file matches.
qint64 FileTransfer::readPosition() const
{
    // sftp reads the file itself; how far it got is its file position, which Linux shows.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(sftp->processId());
    // The /proc links show resolved paths, so the source is resolved too. The slash added for a
    // folder keeps "/data/app2" from matching "/data/app".
    const QString source = QFileInfo(local).canonicalFilePath();
    const QStringList names = QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &fd : names) {
        const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        if (target != source && !(folder && target.startsWith(source + QLatin1Char('/'))))
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(sftp->processId()).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray first = info.readLine();
        if (!first.startsWith("pos:"))
            continue;
        const qint64 pos = first.mid(4).trimmed().toLongLong();
        auto *self = const_cast<FileTransfer *>(this);
        // A new target means the file before it is done and its full size counts: after one of 100
        // bytes, position 20 in the next gives 120.
        if (target != readingFile) {
            self->finishedFiles += readingSize;
            self->readingFile = target;
            self->readingSize = QFileInfo(target).size();
        }
        return finishedFiles + std::min(pos, readingSize);
    }
    return -1;
}

void FileTransfer::poll()
{
    if (!sftp)
        return;
    qint64 now = done;
    if (way == Direction::Upload) {
        const qint64 read = readPosition();
        if (read >= 0)
            now = read;
    } else {
        // For "-rw-r--r-- 1 0 0 5120 ..." field 4 gives 5120. Until that line has come in, total
        // stays below zero and the next poll looks again.
        if (total < 0) {
            // The listing sftp printed first: "-rw-r--r-- 1 0 0 SIZE ..." for a plain file.
            const QList<QByteArray> lines = output.split('\n');
            for (int i = 0; i + 1 < lines.size(); ++i) {
                if (!lines.at(i).startsWith("sftp> -ls "))
                    continue;
                const QList<QByteArray> fields = lines.at(i + 1).simplified().split(' ');
                if (fields.size() > 4 && fields.first().startsWith('-'))
                    total = fields.at(4).toLongLong();
                break;
            }
        }
        now = treeSize(localPart());
    }
    const qint64 elapsed = clock.elapsed();
    // The login before the first byte is no part of the speed.
    if (now == 0)
        sampleMs = elapsed;
    // The speed is measured over at least a second and smoothed: at 1000 a second, a new sample of
    // 2000 gives 0.6 * 1000 + 0.4 * 2000 = 1400. The first sample is taken as it is.
    if (elapsed - sampleMs >= 1000) {
        const double instant = double(now - sampleBytes) * 1000.0 / double(elapsed - sampleMs);
        rate = rate <= 0 ? instant : 0.6 * rate + 0.4 * instant;
        sampleMs = elapsed;
        sampleBytes = now;
    }
    if (now != done) {
        done = now;
        emit progressed();
    }
}
