// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminaltest.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <qtermwidget.h>

// Lets tests look into a live QTermWidget by finding its painting child, sampling one pixel of
// that child and dumping the text. It also registers colour schemes and writes shell scripts.
void registerBuiltColorSchemes()
{
    QTermWidget::addCustomColorSchemeDir(QFileInfo(QStringLiteral(KELVORA_BINARY)).absolutePath() +
                                         QStringLiteral("/colorschemes"));
}

QWidget *terminalDisplay(QTermWidget *terminal)
{
    const auto children = terminal->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Matched by class name at run time, so no header of the widget's internals is needed.
        if (child->inherits("Konsole::TerminalDisplay"))
            return child;
    }
    return nullptr;
}

QColor terminalBackground(QTermWidget *terminal)
{
    QWidget *display = terminalDisplay(terminal);
    if (!display)
        return QColor();
    // grab() renders the widget itself, so windows lying over it on the desktop don't change the
    // colour.
    return display->grab().toImage().pixelColor(1, 1);
}

QString terminalText(QTermWidget *terminal)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    terminal->saveHistory(&buffer);
    return QString::fromUtf8(buffer.data());
}

QString writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n" + body);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
