// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "ui/terminalfont.h"

#include <QFontDatabase>
#include <QFontInfo>

#include "settings/settingkeys.h"

namespace {

bool isDefault(const QString &family)
{
    return family.compare(QLatin1String(SettingKeys::fontFamily.fallback), Qt::CaseInsensitive) == 0;
}

bool drawsFixedPitch(const QFont &font)
{
    return QFontInfo(font).fixedPitch();
}

// "Family [foundry]", as the font database lists a family several foundries ship, is "Family".
QString withoutFoundry(const QString &family)
{
    const int bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

// What the default stands for, found once: fonts do not come and go under a running terminal.
QFont resolveDefault()
{
    // As the desktop finds its fixed font: its own choice, then the name with a monospace hint.
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (drawsFixedPitch(system))
        return QFont(QFontInfo(system).family());
    QFont hinted(QLatin1String(SettingKeys::fontFamily.fallback));
    hinted.setStyleHint(QFont::Monospace);
    hinted.setFixedPitch(true);
    if (drawsFixedPitch(hinted))
        return QFont(QFontInfo(hinted).family());
    // The configuration maps both to a proportional family: the first that is fixed-pitch and
    // scales (a terminal zooms) is what a terminal can draw in cells.
    const QFontDatabase database;
    for (const QString &family : database.families()) {
        if (database.isFixedPitch(family) && database.isSmoothlyScalable(family) && !isDefault(family) &&
            drawsFixedPitch(QFont(family)))
            return QFont(QFontInfo(QFont(family)).family());
    }
    return system;
}

} // namespace

QFont terminalFont(const QString &family, int pointSize)
{
    static const QFont resolvedDefault = resolveDefault();
    QFont font = isDefault(family) ? resolvedDefault : QFont(family, -1, -1, false);
    font.setPointSize(qMax(1, pointSize));
    return font;
}

QStringList terminalFontFamilies()
{
    const QFontDatabase database;
    QStringList families;
    for (const QString &listed : database.families()) {
        const QString family = withoutFoundry(listed);
        if (families.contains(family) || !database.isFixedPitch(listed))
            continue;
        // The database also counts families with a few fixed-width faces; only one the
        // terminal will draw in cells is offered.
        if (drawsFixedPitch(terminalFont(family, 11)))
            families << family;
    }
    const QString fallback = QLatin1String(SettingKeys::fontFamily.fallback);
    if (!families.contains(fallback, Qt::CaseInsensitive))
        families.prepend(fallback);
    return families;
}
