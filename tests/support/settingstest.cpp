// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "support/settingstest.h"

#include "settings/settings.h"

// Reads and writes settings by key name, for callers that hold the name only as text. Both
// functions walk the text, flag and number tables in turn and pass the matching entry itself to
// Settings, so its type selects how the value is handled. The first match ends the search.
bool setSettingByName(Settings &settings, const QString &key, const QVariant &value)
{
    for (const SettingKeys::Text &text : SettingKeys::texts) {
        if (key == QLatin1String(text.key)) {
            settings.setValue(text, value.toString());
            return true;
        }
    }
    for (const SettingKeys::Flag &flag : SettingKeys::flags) {
        if (key == QLatin1String(flag.key)) {
            settings.setValue(flag, value.toBool());
            return true;
        }
    }
    for (const SettingKeys::Number &number : SettingKeys::numbers) {
        if (key == QLatin1String(number.key)) {
            // A value that is not a number converts to 0 and is still passed on.
            settings.setValue(number, value.toLongLong());
            return true;
        }
    }
    return false;
}

QVariant settingByName(const Settings &settings, const QString &key)
{
    for (const SettingKeys::Text &text : SettingKeys::texts) {
        if (key == QLatin1String(text.key))
            return settings.value(text);
    }
    for (const SettingKeys::Flag &flag : SettingKeys::flags) {
        if (key == QLatin1String(flag.key))
            return settings.value(flag);
    }
    for (const SettingKeys::Number &number : SettingKeys::numbers) {
        if (key == QLatin1String(number.key))
            return settings.value(number);
    }
    // Invalid rather than empty, so an unknown key differs from a setting that holds empty text.
    return QVariant();
}
