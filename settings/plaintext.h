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
