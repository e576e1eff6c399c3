// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QPointer>
#include <QWidget>

#include "ssh/groupcommandrun.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The results of a command run on a group's hosts, as they come: each host with its status,
// how long it took and what it printed (a row opens to the first lines; the whole output of
// the chosen host is below, to read and copy), the failures first. It runs the command on the
// failed hosts again, and its Cancel stops what has not finished. Not modal: the terminals
// stay usable while it runs. Closing it ends what still runs.
class GroupCommandWindow : public QWidget
{
    Q_OBJECT
public:
    GroupCommandWindow(const QString &title, const QVector<GroupCommandRun::Host> &hosts, int parallel,
                       int timeoutSeconds, QWidget *parent = nullptr);

    // The run shown now; a new one after "Run Again on Failed".
    GroupCommandRun *run() const { return current; }

signals:
    // The run shown finished (or was cancelled to the end).
    void runFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startRun(const QVector<GroupCommandRun::Host> &hosts);
    void showHost(int index);
    void showOutput();
    void updateSummary();
    void runAgainOnFailed();

    QString title;
    int parallel;
    int timeoutSeconds;
    QPointer<GroupCommandRun> current;
    QLabel *summary;
    QTreeWidget *results;
    QPlainTextEdit *output;
    QPushButton *againButton;
    QPushButton *cancelButton;
    QVector<QTreeWidgetItem *> items;
};
