// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "settings/settingkeys.h"

class SettingsChange;

// The user's preferences, kept in settings.json in the configuration directory.
class Settings : public QObject
{
    Q_OBJECT
public:
    explicit Settings(QObject *parent = nullptr);

    // A setting by its name in SettingKeys: the file's value, else the key's fallback. Numbers
    // are qint64 for every key (a time in seconds outgrows an int in 2038), whole and within the
    // key's range; a stored value that cannot be read as a number gives the fallback.
    QString value(const SettingKeys::Text &key) const;
    bool value(const SettingKeys::Flag &key) const;
    qint64 value(const SettingKeys::Number &key) const;
    QStringList value(const SettingKeys::List &key) const;
    // A change of this one key, as apply() makes it.
    void setValue(const SettingKeys::Text &key, const QString &value);
    void setValue(const SettingKeys::Flag &key, bool value);
    void setValue(const SettingKeys::Number &key, qint64 value);
    void setValue(const SettingKeys::List &key, const QStringList &value);
    // Stores every value of `change` with one locked read and one write of the file (also
    // values that did not change), then announces once what now differs from before.
    void apply(const SettingsChange &change);

    // The program for a new local terminal: the "shell" setting, else $SHELL, else /bin/bash.
    QString shellProgram() const;

    static QString configDir();
    static QString filePath();
    static const QJsonObject &defaults();

    // The zoom steps a terminal may be away from the configured font size.
    static constexpr int minimumZoom = int(SettingKeys::zoomLevel.minimum);
    static constexpr int maximumZoom = int(SettingKeys::zoomLevel.maximum);

signals:
    // The keys whose value differs after a change, sorted: ours, and those another running
    // instance changed on disk meanwhile. Not emitted when nothing differs.
    void settingsChanged(const QStringList &keys);

private:
    // By the key's text in settings.json: the file's value, else the built-in default, else
    // `defaultValue`. Callers name a key through SettingKeys and its typed accessors.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;

    void load();
    void applyDefaults();
    static void applyDefaultsTo(QJsonObject &object);

    QJsonObject current;
    // Changes no write has reached the file with yet.
    QJsonObject unsaved;
};
