// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "groupcommandrun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include "ssh/cappedoutput.h"

// Runs a queue of processes through a limited number of slots, driven by Qt's event loop. start()
// fills the slots through startNext(); a process that ends or fails to start comes back through
// onJobEnded(), which stores its result and calls startNext() again. `next` divides the hosts
// already taken from those still waiting, and `running` counts occupied slots. finished() goes out
// when no slot is occupied and no host waits, with `done` keeping it to one emission. cancel()
// empties the queue and kills what runs, and those results still arrive through onJobEnded().
struct GroupCommandRun::Job
{
    Host host;
    Result result;
    QProcess *process = nullptr;
    QTimer *deadline = nullptr;
    QElapsedTimer clock;
    CappedOutput output;
    bool timedOut = false;
};

// Zero or negative settings are raised to 1, so a `parallel` of 0 still runs one host at a time
// and a timeout of 0 becomes 1000 ms.
GroupCommandRun::GroupCommandRun(const QVector<Host> &hosts, int parallel, int timeoutSeconds,
                                 QObject *parent)
    : QObject(parent), parallel(qMax(1, parallel)), timeoutMs(qMax(1, timeoutSeconds) * 1000)
{
    for (const Host &host : hosts) {
        auto job = std::make_unique<Job>();
        job->host = host;
        job->result.name = host.name;
        jobs.push_back(std::move(job));
    }
}

GroupCommandRun::~GroupCommandRun()
{
    // Nothing is reported from here on; the processes go with this object.
    for (const auto &job : jobs) {
        // The callbacks refer to entries of `jobs`, which is gone by the time the QObject base
        // deletes the child processes, so they are cut off first.
        if (job->process)
            disconnect(job->process, nullptr, this, nullptr);
    }
}

const GroupCommandRun::Result &GroupCommandRun::result(int index) const
{
    return jobs.at(size_t(index))->result;
}

const GroupCommandRun::Host &GroupCommandRun::host(int index) const
{
    return jobs.at(size_t(index))->host;
}

bool GroupCommandRun::isFinished() const
{
    return done;
}

void GroupCommandRun::start()
{
    if (jobs.empty()) {
        done = true;
        emit finished();
        return;
    }
    startNext();
}

void GroupCommandRun::startNext()
{
    while (!cancelled && running < parallel && next < count()) {
        const int index = next++;
        // The callbacks below may keep this reference: each Job has its own heap allocation and
        // `jobs` does not change after construction.
        Job &job = *jobs.at(size_t(index));
        job.process = new QProcess(this);
        job.process->setProcessChannelMode(QProcess::MergedChannels);
        // Nothing for the remote command to read, and nothing for ssh to ask on.
        job.process->setStandardInputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : job.host.launch.environment) {
            const int equals = entry.indexOf(QLatin1Char('='));
            // Entries without a name are skipped; "A=b=c" sets A to "b=c", as only the first
            // equals sign splits.
            if (equals > 0)
                environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        job.process->setProcessEnvironment(environment);
        connect(job.process, &QProcess::readyRead, this,
                [&job] { job.output.append(job.process->readAll()); });
        connect(job.process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                [this, index](int, QProcess::ExitStatus status) {
                    onJobEnded(index, status == QProcess::CrashExit);
                });
        connect(job.process, &QProcess::errorOccurred, this, [this, index](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                onJobEnded(index, true);
        });
        job.deadline = new QTimer(this);
        job.deadline->setSingleShot(true);
        connect(job.deadline, &QTimer::timeout, this, [&job] {
            job.timedOut = true;
            job.process->kill();
        });
        // Status and count are set before the process starts, because onJobEnded() ignores a job
        // that is not Running and decrements the count.
        job.result.status = Status::Running;
        ++running;
        job.clock.start();
        job.deadline->start(timeoutMs);
        job.process->start(job.host.launch.program, job.host.launch.arguments);
        emit hostChanged(index);
    }
}

void GroupCommandRun::onJobEnded(int index, bool crashed)
{
    Job &job = *jobs.at(size_t(index));
    // A job is closed once; a later report for it must not free a second slot.
    if (job.result.status != Status::Running)
        return;
    job.deadline->stop();
    // Output still buffered has to be taken before the process is let go.
    job.output.append(job.process->readAll());
    if (job.process->error() == QProcess::FailedToStart)
        job.output.append(job.process->errorString().toUtf8());
    job.result.durationMs = job.clock.elapsed();
    job.result.exitCode = crashed ? -1 : job.process->exitCode();
    job.result.output = job.output.text();
    job.result.outputCut = job.output.isCut();
    // Cancellation outranks the exit status, so a killed process is not listed as Failed.
    job.result.status = cancelled ? Status::Cancelled
                                  : classify(job.result.exitCode, crashed, job.timedOut, job.result.output);
    // This runs inside a signal of the process itself, so deletion waits for the event loop; the
    // null pointer keeps cancel() and the destructor away from it.
    job.process->deleteLater();
    job.process = nullptr;
    --running;
    emit hostChanged(index);
    startNext();
    // Tested after the refill, so `running` is 0 here only if startNext() found nothing to start
    // or what it started has already ended.
    if (running == 0 && (cancelled || next >= count()) && !done) {
        done = true;
        emit finished();
    }
}

void GroupCommandRun::cancel()
{
    if (done)
        return;
    cancelled = true;
    for (int i = next; i < count(); ++i) {
        jobs.at(size_t(i))->result.status = Status::Cancelled;
        emit hostChanged(i);
    }
    // With the queue marked as used up, neither startNext() nor the end test in onJobEnded() sees
    // waiting hosts.
    next = count();
    for (const auto &job : jobs) {
        if (job->process)
            job->process->kill();
    }
    // Covers a cancel with no process running; otherwise the last killed one emits finished() from
    // onJobEnded().
    if (running == 0 && !done) {
        done = true;
        emit finished();
    }
}

GroupCommandRun::Status GroupCommandRun::classify(int exitCode, bool crashed, bool timedOut,
                                                  const QString &output)
{
    // Comes before the crash test because the deadline kills the process, which then also counts
    // as crashed.
    if (timedOut)
        return Status::TimedOut;
    if (crashed)
        return Status::Failed;
    if (exitCode == 0)
        return Status::Succeeded;
    // 255 is ssh's own failure; what it printed last says which. Batch mode turns every
    // question for a password or passphrase into this refusal.
    if (exitCode == 255) {
        // The opening bracket belongs to ssh's list of login methods; a remote command's plain
        // "Permission denied" does not match.
        if (output.contains(QLatin1String("Permission denied (")))
            return Status::NeedsLogin;
        static const char *const unreachable[] = {
            "Connection refused",     "Connection timed out",       "No route to host",
            "Network is unreachable", "Could not resolve hostname", "Name or service not known",
            "Connection closed by",   "Connection reset by",        "banner exchange"};
        for (const char *words : unreachable) {
            if (output.contains(QLatin1String(words)))
                return Status::Unreachable;
        }
    }
    return Status::Failed;
}

QString GroupCommandRun::statusText(const Result &result)
{
    switch (result.status) {
    case Status::Waiting:
        return QStringLiteral("waiting");
    case Status::Running:
        return QStringLiteral("running");
    case Status::Succeeded:
        return QStringLiteral("exit 0");
    case Status::Failed:
        // onJobEnded() stores -1 for a crash or failed start, which has no exit code worth
        // showing.
        return result.exitCode < 0 ? QStringLiteral("failed")
                                   : QStringLiteral("exit %1").arg(result.exitCode);
    case Status::NeedsLogin:
        return QStringLiteral("needs a login");
    case Status::Unreachable:
        return QStringLiteral("unreachable");
    case Status::TimedOut:
        return QStringLiteral("timed out");
    case Status::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QString();
}

bool GroupCommandRun::isFailure(Status status)
{
    return status != Status::Succeeded && status != Status::Waiting && status != Status::Running;
}
