// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (logout, shutdown, a service manager stopping Kelvora) turned into a Qt
// signal, so the program can close as the user would and keep its tabs. The handler only
// writes a byte to a pipe the event loop watches. One object at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up; the signals then end the
    // program as before.
    bool isActive() const { return notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *notifier = nullptr;
};
