// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "startup/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Carries signals out of the handler into the event loop through a pipe. The handler writes the
// signal's number as one byte; the notifier on the other end wakes readPipe(), which emits
// received() for each byte. The pipe is global because a handler gets nothing but the number, and
// its read end also shows whether an object is already active.
int pipeEnds[2] = {-1, -1};
const int handled[] = {SIGTERM, SIGHUP};

void onSignal(int number)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a close request; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // With a pipe already open, this object stays inactive and its destructor leaves the first
    // one's handlers alone.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handled)
        ::sigaction(number, &action, nullptr);
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier)
        return;
    struct sigaction action = {};
    // The default action returns before the pipe closes, so the handler cannot write to a closed
    // or reused descriptor.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : handled)
        ::sigaction(number, &action, nullptr);
    delete notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[64];
    ssize_t got;
    // The read end does not block: once the pipe is empty, read fails and the loop ends.
    while ((got = ::read(pipeEnds[0], bytes, sizeof(bytes))) > 0) {
        for (ssize_t i = 0; i < got; ++i)
            emit received(bytes[i]);
    }
}
