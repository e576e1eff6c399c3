// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "groupcommandwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows a GroupCommandRun as a sorted list of hosts with the chosen host's output below.
// startRun() makes the run and one row per host; from then on the run's hostChanged signal drives
// showHost(), which rewrites the row, sorts the list again and refreshes the output and summary. A
// host's index in the run is its identity: items maps it to the row, and this role on the row maps
// it back, because sorting changes row positions. Running again on the failed hosts replaces the
// run and numbers the hosts afresh.
constexpr int indexRole = Qt::UserRole;
// Set by showHost() from rank() and read by ResultItem when the list is sorted.
constexpr int rankRole = Qt::UserRole + 1;
// A row opens to this many lines of what the host printed.
constexpr int previewLines = 20;

// Failures first, then what still runs or waits, then the hosts that did it; else as listed.
int rank(GroupCommandRun::Status status)
{
    if (GroupCommandRun::isFailure(status))
        return 0;
    if (status == GroupCommandRun::Status::Succeeded)
        return 2;
    return 1;
}

// Replaces the default comparison by column text. The pair compares rank first and index second,
// so a failed host 5 (0, 5) comes before a running host 1 (1, 1), and hosts of equal rank keep
// their listed order.
class ResultItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const auto key = [](const QTreeWidgetItem &item) {
            return std::make_pair(item.data(0, rankRole).toInt(), item.data(0, indexRole).toInt());
        };
        return key(*this) < key(other);
    }
};

// Below ten seconds one decimal is kept, so 2340 ms gives "2.3 s"; from there on adding 500 rounds
// to whole seconds, so 12600 ms gives 13100 / 1000, "13 s".
QString duration(qint64 ms)
{
    return ms < 10000 ? QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 1)
                      : QStringLiteral("%1 s").arg((ms + 500) / 1000);
}

// Only blank lines at the end are dropped, as the newline that ends the output would otherwise add
// an empty line. An output of 25 lines gives the first 20 and then an ellipsis on its own line.
QString preview(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return QStringLiteral("(no output)");
    if (lines.size() > previewLines)
        return lines.mid(0, previewLines).join(QLatin1Char('\n')) + QStringLiteral("\n\u2026");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

GroupCommandWindow::GroupCommandWindow(const QString &title, const QVector<GroupCommandRun::Host> &hosts,
                                       int parallel, int timeoutSeconds, QWidget *parent)
    : QWidget(parent, Qt::Window), title(title), parallel(parallel), timeoutSeconds(timeoutSeconds)
{
    setObjectName(QStringLiteral("groupCommandWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    resize(760, 520);

    summary = new QLabel;
    summary->setObjectName(QStringLiteral("runSummary"));
    summary->setTextFormat(Qt::PlainText);

    results = new QTreeWidget;
    results->setObjectName(QStringLiteral("runResults"));
    results->setAccessibleName(QStringLiteral("Hosts"));
    results->setHeaderLabels({QStringLiteral("Host"), QStringLiteral("Status"), QStringLiteral("Duration")});
    results->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    results->header()->setStretchLastSection(false);
    // showHost() sorts by itself once a row is fully updated; automatic sorting could move rows in
    // the middle of an update.
    results->setSortingEnabled(false);
    connect(results, &QTreeWidget::currentItemChanged, this, &GroupCommandWindow::showOutput);

    output = new QPlainTextEdit;
    output->setObjectName(QStringLiteral("runOutput"));
    output->setAccessibleName(QStringLiteral("Output"));
    output->setReadOnly(true);
    output->setLineWrapMode(QPlainTextEdit::NoWrap);
    output->setFont(QFont(QStringLiteral("Monospace")));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(results);
    splitter->addWidget(output);

    auto *copyButton = new QPushButton(QStringLiteral("Copy Output"));
    copyButton->setObjectName(QStringLiteral("copyOutputButton"));
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(output->toPlainText()); });
    againButton = new QPushButton(QStringLiteral("Run Again on Failed"));
    againButton->setObjectName(QStringLiteral("runAgainButton"));
    connect(againButton, &QPushButton::clicked, this, &GroupCommandWindow::runAgainOnFailed);
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelRunButton"));
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (current)
            current->cancel();
    });
    auto *closeButton = new QPushButton(QStringLiteral("Close"));
    closeButton->setObjectName(QStringLiteral("closeRunButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addStretch();
    buttons->addWidget(againButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Has to come last, since it fills the list, the output, the summary and the buttons made
    // above.
    startRun(hosts);
}

void GroupCommandWindow::startRun(const QVector<GroupCommandRun::Host> &hosts)
{
    // Null on the first call. Later the old run is deleted from the event loop, while current
    // moves on to the new run below.
    if (current)
        current->deleteLater();
    results->clear();
    // These pointers went stale when results->clear() deleted the rows.
    items.clear();
    output->clear();
    current = new GroupCommandRun(hosts, parallel, timeoutSeconds, this);
    for (int i = 0; i < hosts.size(); ++i) {
        auto *item = new ResultItem(results);
        item->setData(0, indexRole, i);
        // The row must be in items before showHost(i) looks it up there.
        items.append(item);
        showHost(i);
    }
    // Connected after every index has its row and before start(), so that no change is missed.
    connect(current, &GroupCommandRun::hostChanged, this, &GroupCommandWindow::showHost);
    connect(current, &GroupCommandRun::finished, this, [this] {
        // The first row (a failure, if any) shows its output without a click.
        if (!results->currentItem() && results->topLevelItemCount() > 0)
            results->setCurrentItem(results->topLevelItem(0));
        updateSummary();
        emit runFinished();
    });
    current->start();
    updateSummary();
}

// An index without a row yields null from value() and is ignored.
void GroupCommandWindow::showHost(int index)
{
    QTreeWidgetItem *item = items.value(index);
    if (!item || !current)
        return;
    const GroupCommandRun::Result &result = current->result(index);
    item->setText(0, result.name);
    item->setText(1, GroupCommandRun::statusText(result));
    const bool ended = result.status != GroupCommandRun::Status::Waiting &&
                       result.status != GroupCommandRun::Status::Running;
    item->setText(2, ended && result.durationMs > 0 ? duration(result.durationMs) : QString());
    item->setData(0, rankRole, rank(result.status));
    if (ended) {
        // takeChild() returns null when there is no preview yet, and deleting null does nothing. A
        // repeated report for an ended host thus replaces its preview instead of adding a second
        // one.
        delete item->takeChild(0);
        auto *detail = new QTreeWidgetItem(item, {preview(result.output)});
        detail->setFirstColumnSpanned(true);
        detail->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (GroupCommandRun::isFailure(result.status))
            item->setForeground(1, QColor(0xc0, 0x39, 0x2b));
    }
    // The rank must be stored before this call, as the sort reads it.
    results->sortItems(0, Qt::AscendingOrder);
    if (results->currentItem() == item ||
        (results->currentItem() && results->currentItem()->parent() == item))
        showOutput();
    updateSummary();
}

void GroupCommandWindow::showOutput()
{
    QTreeWidgetItem *item = results->currentItem();
    // A preview row carries no index of its own; without this step its missing value would read as
    // 0 and show the first host's output.
    if (item && item->parent())
        item = item->parent();
    if (!item || !current) {
        output->clear();
        return;
    }
    const GroupCommandRun::Result &result = current->result(item->data(0, indexRole).toInt());
    // Setting the text again would lose the reader's selection and scroll position, so unchanged
    // output is left alone.
    if (output->toPlainText() != result.output)
        output->setPlainText(result.output);
}

void GroupCommandWindow::updateSummary()
{
    if (!current)
        return;
    int ended = 0;
    int failed = 0;
    for (int i = 0; i < current->count(); ++i) {
        const GroupCommandRun::Status status = current->result(i).status;
        // A true comparison adds 1: with five hosts, three ended and one of those failed, the text
        // reads "3 of 5 hosts done, 1 failed".
        ended += status != GroupCommandRun::Status::Waiting && status != GroupCommandRun::Status::Running;
        failed += GroupCommandRun::isFailure(status);
    }
    // The window manager may show no title: what ran, and where, is said here too.
    QString text =
        title + QStringLiteral(": ") +
        (current->isFinished() ? QStringLiteral("done, %1 hosts").arg(current->count())
                               : QStringLiteral("%1 of %2 hosts done").arg(ended).arg(current->count()));
    if (failed)
        text += QStringLiteral(", %1 failed").arg(failed);
    summary->setText(text);
    againButton->setEnabled(current->isFinished() && failed > 0);
    cancelButton->setEnabled(!current->isFinished());
}

// The hosts are copied out before startRun() discards the old run. The new run holds only these,
// so the hosts that succeeded leave the list, and a further repeat covers only what failed this
// time.
void GroupCommandWindow::runAgainOnFailed()
{
    if (!current || !current->isFinished())
        return;
    QVector<GroupCommandRun::Host> again;
    for (int i = 0; i < current->count(); ++i) {
        if (GroupCommandRun::isFailure(current->result(i).status))
            again.append(current->host(i));
    }
    if (!again.isEmpty())
        startRun(again);
}

// Cancels while the run still exists; WA_DeleteOnClose then deletes the window, and with it the
// run, which is its child.
void GroupCommandWindow::closeEvent(QCloseEvent *event)
{
    if (current)
        current->cancel();
    QWidget::closeEvent(event);
}
