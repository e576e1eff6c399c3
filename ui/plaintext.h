// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QTextDocument>

// Text from outside (files, servers, terminals) made safe for a tooltip: Qt renders tooltip
// text that looks like markup as rich text, so such text is turned into escaped plain text.
inline QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

#include <QMessageBox>

// A message box whose text, which may carry names, paths or a server's words, is never read as
// markup. Returns the button the user chose.
inline QMessageBox::StandardButton showPlainMessage(QWidget *parent, QMessageBox::Icon icon,
                                                    const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
