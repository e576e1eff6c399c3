// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshcolorchooser.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPushButton>

// Lets the user pick a colour, or clear it when clearable is set, and keeps the result as text in
// current. The constructor, pick() and the clear button all go through showColor(), which keeps
// current, the swatch and the clear button's state in step.
SSHColorChooser::SSHColorChooser(const QString &color, const QString &shownWhenNone,
                                 const QString &chooserTitle, bool clearable, QWidget *parent)
    : QWidget(parent), shownWhenNone(shownWhenNone), chooserTitle(chooserTitle)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    swatch = new QWidget(this);
    swatch->setObjectName(QStringLiteral("colorSwatch"));
    swatch->setFixedSize(24, 24);
    auto *pickButton = new QPushButton(QStringLiteral("Pick Color..."), this);
    pickButton->setObjectName(QStringLiteral("pickColorButton"));
    row->addWidget(swatch);
    row->addWidget(pickButton);
    connect(pickButton, &QPushButton::clicked, this, &SSHColorChooser::pick);
    if (clearable) {
        clearButton = new QPushButton(QStringLiteral("No Color"), this);
        clearButton->setObjectName(QStringLiteral("clearColorButton"));
        row->addWidget(clearButton);
        connect(clearButton, &QPushButton::clicked, this, [this] { showColor(QString()); });
    }
    row->addStretch();
    // Comes after the clear button is made, so that its enabled state is set from the start.
    showColor(color);
}

void SSHColorChooser::showColor(const QString &color)
{
    // Text that is no valid colour is still kept and returned by color(); only the swatch falls
    // back to shownWhenNone.
    current = color;
    // Only a colour goes into the style sheet: the text may come from an imported file.
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #666;")
                              .arg(QColor::isValidColor(color) ? color : shownWhenNone));
    // Null when the chooser is not clearable.
    if (clearButton)
        clearButton->setEnabled(!color.isEmpty());
}

void SSHColorChooser::pick()
{
    const QColor initial(current.isEmpty() ? shownWhenNone : current);
    const QColor color = QColorDialog::getColor(initial, this, chooserTitle);
    // A cancelled dialog returns an invalid colour, which leaves the current one as it was.
    if (color.isValid())
        showColor(color.name(QColor::HexRgb));
}
