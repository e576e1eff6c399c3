// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "settings/settingkeys.h"

// Values the user chose together (one OK in Preferences). Settings::apply stores them with one
// write of settings.json and one announcement, so the file is not rewritten and the terminals
// not restyled once per key.
class SettingsChange
{
public:
    SettingsChange &set(const SettingKeys::Text &key, const QString &value);
    SettingsChange &set(const SettingKeys::Flag &key, bool value);
    // Kept as given; the range is applied as the file is written.
    SettingsChange &set(const SettingKeys::Number &key, qint64 value);
    SettingsChange &set(const SettingKeys::List &key, const QStringList &value);

    bool isEmpty() const { return stored.isEmpty(); }
    // By key text, as settings.json holds them; a key set twice keeps its last value.
    const QJsonObject &values() const { return stored; }

private:
    QJsonObject stored;
};
