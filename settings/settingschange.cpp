// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "settingschange.h"

#include <QJsonArray>
#include <QJsonValue>

#include <limits>

// Collects typed setting values in one JSON object under each key's text. Nothing reaches the file
// or the running settings until Settings::apply() merges that object. The set() overloads return
// the change itself, so calls can be chained in one expression.
SettingsChange &SettingsChange::set(const SettingKeys::Text &key, const QString &value)
{
    stored.insert(QLatin1String(key.key), value);
    return *this;
}

SettingsChange &SettingsChange::set(const SettingKeys::Flag &key, bool value)
{
    stored.insert(QLatin1String(key.key), value);
    return *this;
}

SettingsChange &SettingsChange::set(const SettingKeys::Number &key, qint64 value)
{
    // Stored as an int where it fits one, as numbers always were.
    const bool fitsInt = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    stored.insert(QLatin1String(key.key), fitsInt ? QJsonValue(int(value)) : QJsonValue(value));
    return *this;
}

SettingsChange &SettingsChange::set(const SettingKeys::List &key, const QStringList &value)
{
    // An empty list is stored as an empty array, not as a missing key.
    stored.insert(QLatin1String(key.key), QJsonArray::fromStringList(value));
    return *this;
}
