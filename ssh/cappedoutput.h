// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>

// A program's output kept in bounded memory: its beginning and its end, with a count of what
// was left out between them, however much it printed.
class CappedOutput
{
public:
    explicit CappedOutput(int headBytes = 128 * 1024, int tailBytes = 128 * 1024);

    void append(const QByteArray &data);
    qint64 totalBytes() const { return total; }
    bool isCut() const { return total > head.size() + qMin<qint64>(tail.size(), tailLimit); }
    // The output as text; when cut, a line in the middle says how much is missing.
    QString text() const;

private:
    int headLimit;
    int tailLimit;
    QByteArray head;
    // Grows to twice its limit before it is trimmed, so a flood costs few copies.
    QByteArray tail;
    qint64 total = 0;
};
