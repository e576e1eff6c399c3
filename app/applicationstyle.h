// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QPixmap>
#include <QProxyStyle>

// A PNG file read with the built-in PNG reader alone: Qt's usual loading offers the file to
// every image format plug-in installed first, which loads them all (and the libraries behind
// them) for the rest of the run. A null pixmap when the file is missing or not a PNG image.
QPixmap readPngFile(const QString &path);

// The program's widget style: Fusion, with the arrows of the menu bar's and the tool bar's
// extension buttons read by readPngFile(). Every main window asks for both arrows when it
// builds its menu bar and tool bar.
class ApplicationStyle : public QProxyStyle
{
public:
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
