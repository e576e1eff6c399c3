// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QVariant>

class Settings;

// Stores `value` under the setting whose settings.json name is `key`, through that key's typed
// accessor, for tables of cases that name their key. False when SettingKeys has no such key.
bool setSettingByName(Settings &settings, const QString &key, const QVariant &value);
// What the typed accessor of that key reads; invalid when there is no such key.
QVariant settingByName(const Settings &settings, const QString &key);
