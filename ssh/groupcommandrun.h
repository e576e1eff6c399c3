// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

#include "ssh/sshlaunch.h"

// One command carried out on many hosts at once: an ssh per host (see sshCommandLaunch), at
// most `parallel` of them running, each ended when it runs longer than the timeout. What each
// printed is kept in bounded memory. Nothing is ever asked of the user.
class GroupCommandRun : public QObject
{
    Q_OBJECT
public:
    enum class Status { Waiting, Running, Succeeded, Failed, NeedsLogin, Unreachable, TimedOut, Cancelled };

    struct Host
    {
        QString name;
        SSHLaunch launch;
    };

    struct Result
    {
        QString name;
        Status status = Status::Waiting;
        int exitCode = 0;
        qint64 durationMs = 0;
        QString output;
        bool outputCut = false;
    };

    GroupCommandRun(const QVector<Host> &hosts, int parallel, int timeoutSeconds, QObject *parent = nullptr);
    ~GroupCommandRun() override;

    void start();
    // Ends what runs and starts nothing more.
    void cancel();
    bool isFinished() const;

    int count() const { return int(jobs.size()); }
    const Result &result(int index) const;
    const Host &host(int index) const;

    // What a finished ssh says about the host: its exit status, whether it was killed, whether
    // that was for running too long, and what it printed (ssh's own messages included).
    static Status classify(int exitCode, bool crashed, bool timedOut, const QString &output);
    // "exit 3", "needs a login", ... as the results list shows it.
    static QString statusText(const Result &result);
    // Whether the host's result is anything but a clean exit; those are listed first and run again.
    static bool isFailure(Status status);

signals:
    void hostChanged(int index);
    void finished();

private:
    struct Job;
    void startNext();
    void onJobEnded(int index, bool crashed);

    std::vector<std::unique_ptr<Job>> jobs;
    int parallel;
    int timeoutMs;
    int next = 0;
    int running = 0;
    bool cancelled = false;
    bool done = false;
};
