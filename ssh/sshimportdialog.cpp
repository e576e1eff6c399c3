// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshimportdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/plaintext.h"

// Builds one row per candidate, in the given order, and keeps a copy of the vector in the member.
// selectedSessions() later pairs row i with candidate i, so rows must not be skipped, sorted or
// added here without changing that method too. Inside this body `candidates` is the parameter,
// which hides the member.
SSHImportDialog::SSHImportDialog(const QVector<SSHSession> &candidates, const QString &prompt,
                                 QWidget *parent)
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
    for (const SSHSession &session : candidates) {
        // What is imported, not just its name: the address, and the command run on arrival.
        QString address = session.host + QLatin1Char(':') + QString::number(session.port);
        if (!session.username.isEmpty())
            address.prepend(session.username + QLatin1Char('@'));
        const QString name = session.displayName();
        // A session "web" for root on host "box", port 22, reads "web  —  root@box:22"; when the
        // name already is the address it stands once. The two-argument arg() fills both places in
        // one pass, so a "%2" inside a name stays as it is.
        QString text = name == address ? name : QStringLiteral("%1  \u2014  %2").arg(name, address);
        QStringList tips;
        if (!session.startupCommand.isEmpty())
            tips << QStringLiteral("Runs: %1").arg(session.startupCommand);
        // Said in the list, so nothing is dropped without the user knowing.
        if (!session.importNote.isEmpty()) {
            text += QStringLiteral("  \u2014  ") + session.importNote;
            tips << session.importNote;
        }
        // Passing the list as parent appends the row and gives the list ownership.
        auto *item = new QListWidgetItem(text, list);
        if (!tips.isEmpty())
            item->setToolTip(plainToolTip(tips.join(QLatin1Char('\n'))));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the user-checkable flag
        // alone would not be enough.
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(list, 1);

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
    // Only the text changes: the button keeps its accept role, so accepted() still fires.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    layout->addWidget(buttons);

    connect(selectAll, &QPushButton::clicked, this, [this] { setAllChecked(Qt::Checked); });
    connect(deselectAll, &QPushButton::clicked, this, [this] { setAllChecked(Qt::Unchecked); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the check boxes at the time of the call and returns the stored candidates, not anything
// parsed from the row text. Empty when nothing is ticked.
QVector<SSHSession> SSHImportDialog::selectedSessions() const
{
    QVector<SSHSession> selected;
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
