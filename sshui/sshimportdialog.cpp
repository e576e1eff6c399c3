// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshimportdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/plaintext.h"
#include "ssh/sshroute.h"
#include "settings/isolatedtext.h"

namespace {

// Turns candidate sessions into a list with tick boxes and hands back the ticked ones. entryText()
// composes an entry from the session's address, route, forwards, command and import notes. The
// constructor makes one list item per candidate in the same order, and selectedSessions() relies
// on that shared index to get from a tick back to its record. What the import left out goes into a
// second list that cannot be ticked or selected. The candidates are copied, so the vector passed
// in need not outlive the dialog.
const QString dash = QStringLiteral("  \u2014  ");
// Follows each line break within an entry, so the details hang below its first line.
const QString indent = QStringLiteral("      ");

QString agentWarning()
{
    return QStringLiteral("Forwards your SSH agent: the remote host can use your keys");
}

} // namespace

QString SSHImportDialog::entryText(const SSHSession &session)
{
    // User "ops", host "web" and port 22 give "ops@web:22"; without a user it is "web:22". The
    // port is shown even when it is the usual one.
    QString address = session.host + QLatin1Char(':') + QString::number(session.port);
    if (!session.username.isEmpty())
        address.prepend(session.username + QLatin1Char('@'));
    const QString name = session.displayName();
    // A display name equal to the address is shown once instead of twice. The plain strings are
    // compared, before isolatedText() is applied to them.
    QStringList lines{name == address ? isolatedText(name)
                                      : isolatedText(name) + dash + isolatedText(address)};
    // What else the session does, so nothing is accepted unseen.
    if (!session.jumpHosts.isEmpty())
        lines << QStringLiteral("Via %1").arg(isolatedText(session.jumpHosts.join(QStringLiteral(", "))));
    QStringList forwards;
    // The pairs hold references, so no list is copied; they stay valid because `session` outlives
    // this function's body. The order here is the order of the forwards in the text.
    const std::pair<SSHRoute::ForwardKind, const QStringList &> lists[] = {
        {SSHRoute::ForwardKind::Local, session.localForwards},
        {SSHRoute::ForwardKind::Remote, session.remoteForwards},
        {SSHRoute::ForwardKind::Dynamic, session.dynamicForwards}};
    for (const auto &list : lists) {
        for (const QString &forward : list.second)
            forwards << SSHRoute::forwardFlag(list.first) + QLatin1Char(' ') + forward;
    }
    if (!forwards.isEmpty())
        lines << QStringLiteral("Forwards %1").arg(forwards.join(QStringLiteral(", ")));
    if (session.forwardAgent)
        lines << agentWarning();
    if (!session.startupCommand.isEmpty())
        lines << QStringLiteral("Runs: %1").arg(session.startupCommand);
    // Said in the list, so nothing is dropped or guessed without the user knowing.
    if (!session.importNote.isEmpty())
        lines << session.importNote.split(QLatin1Char('\n'));
    // A note of several lines was split above, so its later lines are indented like the other
    // details.
    return lines.join(QLatin1Char('\n') + indent);
}

// Inside the body `candidates` means the parameter, which hides the member of the same name; both
// hold the same sessions at this point.
SSHImportDialog::SSHImportDialog(const QVector<SSHSession> &candidates, const QString &prompt,
                                 QWidget *parent, const QVector<SSHImportLeftOut> &leftOut)
    : QDialog(parent), candidates(candidates)
{
    setWindowTitle(QStringLiteral("Import SSH Sessions"));
    setMinimumSize(450, 350);

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("promptLabel"));
    layout->addWidget(label);

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("sessionList"));
    list->setAccessibleName(QStringLiteral("Sessions to import"));
    label->setBuddy(list);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const SSHSession &session : candidates) {
        const QString text = entryText(session);
        // Passing `list` appends the item and gives the list ownership. Item i therefore stands
        // for candidate i, as long as nothing sorts, inserts or removes rows.
        auto *item = new QListWidgetItem(text, list);
        if (text.contains(QLatin1Char('\n')))
            item->setToolTip(plainToolTip(text));
        if (session.forwardAgent)
            item->setIcon(warning);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flag alone shows no box; the item gets one once a check state is set.
        item->setCheckState(Qt::Checked);
    }
    // Stretch 3 against 1 for the list below: when both are shown, spare height is shared about
    // three to one.
    layout->addWidget(list, 3);

    if (!leftOut.isEmpty()) {
        auto *leftOutLabel = new QLabel(QStringLiteral("Not offered:"), this);
        leftOutLabel->setObjectName(QStringLiteral("leftOutLabel"));
        auto *leftOutList = new QListWidget(this);
        leftOutList->setObjectName(QStringLiteral("leftOutList"));
        leftOutList->setAccessibleName(QStringLiteral("Not offered"));
        // The items below also keep just ItemIsEnabled, so they are not greyed out but cannot be
        // picked.
        leftOutList->setSelectionMode(QAbstractItemView::NoSelection);
        leftOutLabel->setBuddy(leftOutList);
        for (const SSHImportLeftOut &entry : leftOut)
            (new QListWidgetItem(isolatedText(entry.name) + dash + entry.reason, leftOutList))
                ->setFlags(Qt::ItemIsEnabled);
        layout->addWidget(leftOutLabel);
        layout->addWidget(leftOutList, 1);
    }

    auto *selectionRow = new QHBoxLayout;
    auto *selectAll = new QPushButton(QStringLiteral("Select All"), this);
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    auto *deselectAll = new QPushButton(QStringLiteral("Deselect All"), this);
    deselectAll->setObjectName(QStringLiteral("deselectAllButton"));
    selectionRow->addWidget(selectAll);
    selectionRow->addWidget(deselectAll);
    selectionRow->addStretch();
    layout->addLayout(selectionRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    layout->addWidget(buttons);

    connect(selectAll, &QPushButton::clicked, this, [this] { setAllChecked(Qt::Checked); });
    connect(deselectAll, &QPushButton::clicked, this, [this] { setAllChecked(Qt::Unchecked); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// May return an empty vector: Import stays available when nothing is ticked.
QVector<SSHSession> SSHImportDialog::selectedSessions() const
{
    QVector<SSHSession> selected;
    // The second bound keeps at() within range should the list ever have more rows than there are
    // candidates.
    for (int i = 0; i < list->count() && i < candidates.size(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            selected.append(candidates.at(i));
    }
    return selected;
}

void SSHImportDialog::setAllChecked(Qt::CheckState state)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}
