// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshimportdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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
        auto *item = new QListWidgetItem(session.displayName(), list);
        // Said in the list, so nothing is dropped without the user knowing.
        if (!session.importNote.isEmpty()) {
            item->setText(item->text() + QStringLiteral(" \u2014 ") + session.importNote);
            item->setToolTip(QStringLiteral("<qt>%1</qt>").arg(session.importNote.toHtmlEscaped()));
        }
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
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
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    layout->addWidget(buttons);

    connect(selectAll, &QPushButton::clicked, this, [this] { setAllChecked(Qt::Checked); });
    connect(deselectAll, &QPushButton::clicked, this, [this] { setAllChecked(Qt::Unchecked); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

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
