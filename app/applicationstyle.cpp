// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "app/applicationstyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QStyleFactory>
#include <QStyleOption>

#include <initializer_list>

QPixmap readPngFile(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

namespace {

// One icon from "<prefix><size>.png" for each size; a null icon if any image is missing.
QIcon readPngIcon(const QString &prefix, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes) {
        const QPixmap image = readPngFile(prefix + QString::number(size) + QStringLiteral(".png"));
        if (image.isNull())
            return QIcon();
        icon.addPixmap(image);
    }
    return icon;
}

} // namespace

ApplicationStyle::ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // Known by the name of the style it is.
    setObjectName(baseStyle()->objectName());
}

QIcon ApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                     const QWidget *widget) const
{
    // The images and sizes Qt's own styles use for these two arrows.
    const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    QIcon icon;
    if (standardIcon == SP_ToolBarHorizontalExtensionButton) {
        const bool rightToLeft =
            option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        icon = readPngIcon(
            images + (rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-")),
            {8, 16, 32});
    } else if (standardIcon == SP_ToolBarVerticalExtensionButton) {
        icon = readPngIcon(images + QStringLiteral("toolbar-ext-v-"), {5, 10, 20});
    }
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}
