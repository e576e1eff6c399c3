// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// One file or folder copied to or from a server by sftp, in batch mode: nothing of a name is
// read by a shell. The copy is written under a hidden temporary name beside its target
// (".name.kelvora-part") and renamed when whole, so a failed or cancelled transfer never
// leaves a file that looks complete; a target that exists is replaced only after replace().
class FileTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Direction { Upload, Download };
    enum class State { Waiting, Running, AskingToReplace, Done, Failed, Cancelled };
    Q_ENUM(Direction)
    Q_ENUM(State)

    // `localPath` is the file or folder sent, or the one a download makes; `remotePath` the one
    // an upload makes (relative paths: from the login folder), or the one downloaded.
    // `sftpArguments` are sftp's connection options with the destination last
    // (sftpConnectionArguments), `environment` extra "NAME=value" entries for it.
    FileTransfer(Direction direction, const QString &localPath, const QString &remotePath,
                 const QStringList &sftpArguments, const QStringList &environment, QObject *parent = nullptr);
    ~FileTransfer() override;

    Direction direction() const { return way; }
    QString localPath() const { return local; }
    QString remotePath() const { return remote; }
    // The name the transfer is known by: the last part of its target.
    QString name() const;
    State state() const { return current; }
    bool isFinished() const
    {
        return current == State::Done || current == State::Failed || current == State::Cancelled;
    }
    // Why it failed, in sftp's and the server's words.
    QString errorText() const { return error; }

    // Bytes copied so far and in all (total -1: not known yet).
    qint64 bytesDone() const { return done; }
    qint64 bytesTotal() const { return total; }
    // Bytes per second over the last seconds; 0 until measured.
    double speed() const { return rate; }
    // Seconds left at that speed; -1 when not known.
    int secondsLeft() const;

    // Sets out. A download's target that exists must have been agreed to with replace(true) first.
    void start();
    // Stops the copy and removes what it wrote under the temporary name.
    void cancel();
    // The answer to replaceRequested(): whether the existing target goes.
    void replace(bool yes);
    // For a download whose local target exists: the user agreed before it started.
    void setReplaceAgreed(bool yes) { replaceAgreed = yes; }

    // The hidden name a target is written under until it is whole.
    static QString partName(const QString &path);

signals:
    void stateChanged(FileTransfer::State state);
    void progressed();
    // The target exists (an upload found it when renaming): ask, then call replace().
    void replaceRequested();

private:
    enum class Step { None, Copy, Check, Rename, Cleanup };

    void runBatch(Step step, const QStringList &lines);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void poll();
    void fail(const QString &text);
    void cleanUp(State then);
    void finish(State state);
    void setState(State state);
    QString uploadSource() const;
    QString remotePart() const { return partName(remote); }
    QString localPart() const { return partName(local); }
    // The server's words from sftp's output, without its echo of the batch.
    QString serverWords() const;
    qint64 readPosition() const;
    bool finishDownload();

    Direction way;
    QString local;
    QString remote;
    QStringList connection;
    QStringList extraEnvironment;
    State current = State::Waiting;
    Step step = Step::None;
    std::unique_ptr<QProcess> sftp;
    QByteArray output;
    QByteArray errors;
    QString error;
    State afterCleanup = State::Failed;
    bool replaceAgreed = false;
    bool folder = false;
    // A link to the local source under a plain name, so sftp never reads the user's name.
    std::unique_ptr<QTemporaryDir> links;
    QStringList folderEntries;

    qint64 done = 0;
    qint64 total = -1;
    double rate = 0;
    qint64 finishedFiles = 0;
    QString readingFile;
    qint64 readingSize = 0;
    QTimer ticker;
    QElapsedTimer clock;
    qint64 sampleMs = 0;
    qint64 sampleBytes = 0;
};
