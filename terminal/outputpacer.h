// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QTermWidget;
class QWidget;

// Shows a terminal's first output after a quiet spell at once. The terminal library holds every
// screen update back for 10 ms after output arrives (40 ms at most) so that a flood is drawn in
// batches; a typist would pay that on every key. Here a small first chunk after a pause (a key's
// echo, a prompt) goes to the screen as it comes, and the rest of a burst is batched as before.
class OutputPacer : public QObject
{
    Q_OBJECT
public:
    // A new terminal, paced. Without the library's emulation at hand (another version of the
    // library) it is an ordinary terminal.
    static QTermWidget *createTerminal(QWidget *parent);

    // Output closer than this to the previous chunk belongs to the same burst.
    static constexpr qint64 quietMs = 10;
    // A key's echo, a prompt or a redrawn line fits. A flood does not: while the screen is
    // drawn nothing is read, so the chunk after that drawing is a pause that is no pause, and
    // it comes large; showing it at once would draw the screen for every chunk.
    static constexpr int smallChunkBytes = 1024;

private:
    OutputPacer(QTermWidget *terminal, QObject *emulation);
    void onReceived(const QString &chunk);

    QPointer<QObject> emulation;
    QElapsedTimer lastOutput;
};
