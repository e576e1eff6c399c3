// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "transferswindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ssh/filetransfer.h"
#include "ui/plaintext.h"

namespace {

// Only a running transfer gets past the switch; the other states return their whole text there.
// The running text grows in up to three parts: the amount, the speed and the time left.
QString statusText(const FileTransfer *t)
{
    using State = FileTransfer::State;
    switch (t->state()) {
    case State::Waiting:
        return QStringLiteral("Waiting");
    case State::AskingToReplace:
        return QStringLiteral("Waiting for an answer: replace the existing one?");
    case State::Done:
        return QStringLiteral("Done: %1").arg(TransfersWindow::sizeText(t->bytesDone()));
    case State::Failed:
        return QStringLiteral("Failed: %1").arg(t->errorText());
    case State::Cancelled:
        return QStringLiteral("Cancelled");
    case State::Running:
        break;
    }
    // A negative total means the size is unknown, so the text shows just the amount done. A total
    // of 0 is a known size and still gives the "of" form.
    QString text = t->bytesTotal() >= 0 ? QStringLiteral("%1 of %2")
                                              .arg(TransfersWindow::sizeText(t->bytesDone()),
                                                   TransfersWindow::sizeText(t->bytesTotal()))
                                        : TransfersWindow::sizeText(t->bytesDone());
    if (t->speed() > 0)
        text += QStringLiteral(" \u00B7 %1/s").arg(TransfersWindow::sizeText(qint64(t->speed())));
    // A negative value means there is no estimate, and the part is left out. From 60 up it is
    // split: 125 gives "2 min 5 s left", 59 stays "59 s left".
    const int left = t->secondsLeft();
    if (left >= 0)
        text += left >= 60 ? QStringLiteral(" \u00B7 %1 min %2 s left").arg(left / 60).arg(left % 60)
                           : QStringLiteral(" \u00B7 %1 s left").arg(left);
    return text;
}

} // namespace

// Qt::Window makes this a top-level window even with a parent, which still owns and deletes it.
TransfersWindow::TransfersWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("transfersWindow"));
    setWindowTitle(QStringLiteral("Transfers"));
    resize(600, 360);
    auto *layout = new QVBoxLayout(this);
    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Long paths are cut at the window's edge; their tooltip has them whole.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    rows = new QVBoxLayout(list);
    // The stretch must stay the last item: it keeps the rows at the top, and add() inserts just
    // before it.
    rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    auto *clear = new QPushButton(QStringLiteral("Clear Finished"), this);
    clear->setObjectName(QStringLiteral("clearFinishedTransfersButton"));
    connect(clear, &QPushButton::clicked, this, &TransfersWindow::removeFinished);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(clear);
    layout->addLayout(buttons);
}

QString TransfersWindow::sizeText(qint64 bytes)
{
    // The C locale keeps the text the same whatever the user's locale; units are powers of 1024,
    // so 1536 gives "1.5 KiB".
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

void TransfersWindow::add(FileTransfer *transfer)
{
    // Being a direct child is what puts a transfer in the list: transfers() looks nowhere else,
    // and the window now deletes it.
    transfer->setParent(this);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("transferRow"));
    auto *grid = new QGridLayout(row);
    const bool up = transfer->direction() == FileTransfer::Direction::Upload;
    // Source on the left, destination on the right. Both paths go into one arg() call, so a "%2"
    // inside the first path is not replaced by the second.
    auto *name =
        new QLabel((up ? QStringLiteral("\u2191 %1  \u2192  %2") : QStringLiteral("\u2193 %1  \u2192  %2"))
                       .arg(up ? transfer->localPath() : transfer->remotePath(),
                            up ? transfer->remotePath() : transfer->localPath()),
                   row);
    name->setObjectName(QStringLiteral("transferName"));
    name->setTextFormat(Qt::PlainText);
    name->setToolTip(plainToolTip(name->text()));
    // Ignoring the label's width hint keeps a long path from widening the row.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *bar = new QProgressBar(row);
    bar->setObjectName(QStringLiteral("transferProgress"));
    bar->setAccessibleName(QStringLiteral("Progress of %1").arg(transfer->name()));
    auto *status = new QLabel(row);
    status->setObjectName(QStringLiteral("transferStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), row);
    cancel->setObjectName(QStringLiteral("cancelTransferButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel %1").arg(transfer->name()));
    grid->addWidget(name, 0, 0, 1, 2);
    grid->addWidget(bar, 1, 0);
    grid->addWidget(cancel, 1, 1);
    grid->addWidget(status, 2, 0, 1, 2);
    // With two rows and the stretch, count() is 3 and the new row goes in at index 2. The layout
    // also gives the row its parent.
    rows->insertWidget(rows->count() - 1, row);
    // The newest row in view, once the layout has placed it.
    QTimer::singleShot(0, row, [this, row] { scroll->ensureWidgetVisible(row); });

    const auto refresh = [transfer, bar, status, cancel] {
        const qint64 total = transfer->bytesTotal();
        // A bar in per mille: sizes above 2 GiB do not fit its int range.
        bar->setRange(0, total > 0 || transfer->isFinished() ? 1000 : 0);
        // 3 MiB of 12 MiB gives 250, and the cap holds the bar at 1000 if more arrives than the
        // total said. A transfer that ended without being done keeps the value it had reached.
        // While the total is unknown or 0, the range 0 to 0 shows a busy bar.
        bar->setValue(transfer->isFinished()
                          ? (transfer->state() == FileTransfer::State::Done ? 1000 : bar->value())
                      : total > 0 ? int(std::min<qint64>(1000, transfer->bytesDone() * 1000 / total))
                                  : 0);
        status->setText(statusText(transfer));
        cancel->setEnabled(!transfer->isFinished());
    };
    // With the row as context, these connections end when the row is deleted, so the captured
    // widgets are never used after that.
    connect(transfer, &FileTransfer::progressed, row, refresh);
    connect(transfer, &FileTransfer::stateChanged, row, refresh);
    connect(cancel, &QPushButton::clicked, transfer, &FileTransfer::cancel);
    // The row follows its transfer: deleting the transfer is enough to remove both.
    connect(transfer, &QObject::destroyed, row, &QObject::deleteLater);
    // Fills the row at once, without waiting for the first signal.
    refresh();
    show();
    raise();
}

QList<FileTransfer *> TransfersWindow::transfers() const
{
    return findChildren<FileTransfer *>(QString(), Qt::FindDirectChildrenOnly);
}

// Deletion is deferred to the event loop, so transfers() can still return these until then; each
// row goes once its transfer is destroyed.
void TransfersWindow::removeFinished()
{
    for (FileTransfer *transfer : transfers()) {
        if (transfer->isFinished())
            transfer->deleteLater();
    }
}
