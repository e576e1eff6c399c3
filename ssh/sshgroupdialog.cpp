// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshgroupdialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What the swatch and the chooser show for a group without a colour of its own.
const QString fallbackColor = QStringLiteral("#666666");

} // namespace

// Keeps a copy of the group and edits that through the widgets; the caller's object stays
// unchanged, and the result is fetched with group().
SSHGroupDialog::SSHGroupDialog(const SSHGroup &group, QWidget *parent)
    : QDialog(parent), original(group), currentColor(group.color)
{
    // An empty id marks a group not yet created; here it affects the title alone.
    setWindowTitle(group.id.isEmpty() ? QStringLiteral("New SSH Group") : QStringLiteral("Edit SSH Group"));
    setMinimumWidth(350);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    nameEdit = new QLineEdit(group.name, this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(QStringLiteral("Name:"), nameEdit);

    auto *colorRow = new QHBoxLayout;
    swatch = new QWidget(this);
    swatch->setObjectName(QStringLiteral("colorSwatch"));
    swatch->setFixedSize(24, 24);
    // The fallback is only displayed. currentColor stays empty, so a group without a colour keeps
    // none unless one is picked.
    showSwatch(currentColor.isEmpty() ? fallbackColor : currentColor);
    auto *pickButton = new QPushButton(QStringLiteral("Pick Color..."), this);
    pickButton->setObjectName(QStringLiteral("pickColorButton"));
    colorRow->addWidget(swatch);
    colorRow->addWidget(pickButton);
    colorRow->addStretch();
    form->addRow(QStringLiteral("Color:"), colorRow);

    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);

    // OK goes through validate() instead of straight to accept(), so an empty name keeps the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &SSHGroupDialog::validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pickButton, &QPushButton::clicked, this, &SSHGroupDialog::pickColor);
}

// Starts from the original so that fields without a widget here, such as the id, are carried over.
SSHGroup SSHGroupDialog::group() const
{
    SSHGroup result = original;
    result.name = nameEdit->text().trimmed();
    result.color = currentColor;
    return result;
}

void SSHGroupDialog::showSwatch(const QString &colorName)
{
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #666;").arg(colorName));
}

void SSHGroupDialog::pickColor()
{
    const QColor initial(currentColor.isEmpty() ? fallbackColor : currentColor);
    const QColor color = QColorDialog::getColor(initial, this, QStringLiteral("Pick Group Color"));
    // Cancelling the chooser returns an invalid colour; the previous one then stays.
    if (!color.isValid())
        return;
    // Stored as "#rrggbb", the form the swatch's style sheet takes.
    currentColor = color.name(QColor::HexRgb);
    showSwatch(currentColor);
}

void SSHGroupDialog::validate()
{
    // Trims as group() does, so a name of blanks alone counts as empty.
    if (nameEdit->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Validation"), QStringLiteral("Group name is required."));
        nameEdit->setFocus();
        return;
    }
    accept();
}
