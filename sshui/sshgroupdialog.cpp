// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshgroupdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "sshui/sshcolorchooser.h"

namespace {

// What the swatch and the chooser show for a group without a colour of its own.
const QString fallbackColor = QStringLiteral("#666666");

} // namespace

// `original` takes a copy of the incoming group, so the caller's object need not outlive the
// dialog.
SSHGroupDialog::SSHGroupDialog(const SSHGroup &group, QWidget *parent) : QDialog(parent), original(group)
{
    // An empty id means a new group; it changes the title and nothing else in the form.
    setWindowTitle(group.id.isEmpty() ? QStringLiteral("New SSH Group") : QStringLiteral("Edit SSH Group"));
    setMinimumWidth(350);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    nameEdit = new QLineEdit(group.name, this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(QStringLiteral("Name:"), nameEdit);

    colorChooser =
        new SSHColorChooser(group.color, fallbackColor, QStringLiteral("Pick Group Color"), false, this);
    form->addRow(QStringLiteral("Color:"), colorChooser);

    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);

    // Ok leads to validate() instead of straight to accept(), so a missing name keeps the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &SSHGroupDialog::validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SSHGroup SSHGroupDialog::group() const
{
    // Starting from the copy passes on what has no field here, such as the id.
    SSHGroup result = original;
    result.name = nameEdit->text().trimmed();
    result.color = colorChooser->color();
    return result;
}

void SSHGroupDialog::validate()
{
    // Trimmed as in group(), so a name made of spaces counts as missing and an accepted dialog
    // does not return an empty name.
    if (nameEdit->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Validation"), QStringLiteral("Group name is required."));
        nameEdit->setFocus();
        return;
    }
    accept();
}
