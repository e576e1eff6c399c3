// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QWidget>

class FileTransfer;
class QScrollArea;
class QVBoxLayout;

// The transfers, each in a row: its name and way, progress, speed and time left, its state or
// the server's words when it failed, and Cancel. A window of its own that never blocks the
// terminals; it takes the transfers it is given as children.
class TransfersWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TransfersWindow(QWidget *parent = nullptr);

    // Adds a row for the transfer and brings the window up.
    void add(FileTransfer *transfer);
    QList<FileTransfer *> transfers() const;

    // "1.5 MiB", "20 bytes".
    static QString sizeText(qint64 bytes);

private:
    void removeFinished();

    QScrollArea *scroll;
    QVBoxLayout *rows;
};
