// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>

#include "terminal/logtext.h"

class QLabel;
class QTermWidget;

// Announces the failures of every log; lives for the whole program.
class SessionLogReporter : public QObject
{
    Q_OBJECT
signals:
    void failed(const QString &message);
};

// Writes what one terminal shows to a log file as plain text, each chunk as it arrives (no
// buffer of ours a crash could lose), and marks the terminal while it does. The files are
// <logs folder>/<name>/<yyyy-MM-dd>_<HH-mm-ss>.log, folders 0700 and files 0600.
class SessionLog : public QObject
{
    Q_OBJECT
public:
    // The folder of all logs: Kelvora/logs in the user's data folder (~/.local/share).
    static QString logsFolder();
    // `name` made fit for a folder name: no "/", no control characters, no "." or ".."; empty
    // text gives "local".
    static QString folderName(const QString &name);

    // Starts a log of `terminal` under the folder for `name`. Null, with the reason in `error`,
    // when the folder or the file cannot be made.
    static SessionLog *start(QTermWidget *terminal, const QString &name, bool timeStamps, QString *error);
    ~SessionLog() override;

    QString filePath() const { return path; }
    // Closes the file and takes the mark away; nothing more is written.
    void stop();

    // Every log's failure, to start or to write, for the window to show.
    static SessionLogReporter *reporter();

signals:
    // A write failed (a full disk, a folder gone away): the log has stopped and is closed.
    void failed(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SessionLog(QTermWidget *terminal, int fd, const QString &path, bool timeStamps);
    void write(const QString &chunk);
    void placeMark();

    QTermWidget *terminal;
    int fd;
    QString path;
    LogText text;
    QLabel *mark;
};
