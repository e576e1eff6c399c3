// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Uploads one file through Kelvora's transfer code and prints how long it took and how the
// process's resident memory grew meanwhile, for bench/upload_throughput.sh.
//   upload_driver <local file> <remote path> <ssh arguments, destination last...>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

#include "ssh/filetransfer.h"
#include "ssh/sftpcommand.h"
#include "ssh/sshlaunch.h"

namespace {

// Takes the number from a line such as "VmRSS:   5120 kB": the label is cut off, the padding
// trimmed, and the first word, 5120, is the result. Returns -1 when the file or the line is not
// there.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    // Exit codes: 2 for wrong usage, 1 for a failed transfer, 0 when done.
    if (args.size() < 3) {
        out << "usage: upload_driver <local file> <remote path> <ssh arguments...>\n";
        return 2;
    }
    SSHLaunch launch;
    launch.arguments = args.mid(2);
    FileTransfer transfer(FileTransfer::Direction::Upload, args.at(0), args.at(1),
                          sftpConnectionArguments(launch), {});
    const qint64 before = residentKiB();
    qint64 peak = before;
    int updates = 0;
    // Memory is sampled only when progress is reported, so a peak between two reports is not seen.
    QObject::connect(&transfer, &FileTransfer::progressed, &app, [&] {
        peak = std::max(peak, residentKiB());
        ++updates;
    });
    QObject::connect(&transfer, &FileTransfer::stateChanged, &app, [&] {
        if (transfer.isFinished())
            app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    transfer.start();
    // A transfer that ended within start() has already called quit(), which does nothing before
    // exec(); entering the loop then would wait forever.
    if (!transfer.isFinished())
        app.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // A last sample covers the end, and a transfer that reported no progress at all.
    peak = std::max(peak, residentKiB());
    if (transfer.state() != FileTransfer::State::Done) {
        out << "failed: " << transfer.errorText() << '\n';
        return 1;
    }
    out << "seconds=" << seconds << " rss_start_kib=" << before << " rss_peak_kib=" << peak
        << " progress_updates=" << updates << '\n';
    return 0;
}
