// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "settings.h"

#include <QJsonValue>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "settings/jsonfile.h"

namespace {

QJsonObject makeDefaults()
{
    QJsonObject d;
    d.insert(QStringLiteral("font_family"), QStringLiteral("Monospace"));
    d.insert(QStringLiteral("font_size"), 11);
    d.insert(QStringLiteral("theme"), QStringLiteral("Dark"));
    d.insert(QStringLiteral("scrollback_lines"), 10000);
    d.insert(QStringLiteral("cursor_style"), QStringLiteral("block"));
    d.insert(QStringLiteral("cursor_blink"), true);
    d.insert(QStringLiteral("shell"), QString());
    d.insert(QStringLiteral("confirm_close_running"), true);
    d.insert(QStringLiteral("auto_save_session"), true);
    d.insert(QStringLiteral("restore_session"), true);
    d.insert(QStringLiteral("window_geometry"), QString());
    d.insert(QStringLiteral("window_state"), QString());
    d.insert(QStringLiteral("zoom_level"), 0);
    d.insert(QStringLiteral("terminal_padding"), 4);
    d.insert(QStringLiteral("last_update_check"), 0);
    d.insert(QStringLiteral("default_ssh_identity_file"), QString());
    return d;
}

// Built when the program is loaded, before main() runs.
const QJsonObject builtInDefaults = makeDefaults();

} // namespace

Settings::Settings(QObject *parent) : QObject(parent)
{
    load();
}

const QJsonObject &Settings::defaults()
{
    return builtInDefaults;
}

QString Settings::configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvora");
}

QString Settings::filePath()
{
    return configDir() + QStringLiteral("/settings.json");
}

void Settings::load()
{
    const JsonFile::ReadResult result = JsonFile::read(filePath());
    current = result.object;
    applyDefaults();
}

void Settings::applyDefaultsTo(QJsonObject &object)
{
    const QJsonObject &d = defaults();
    for (auto it = d.constBegin(); it != d.constEnd(); ++it) {
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value());
    }
}

void Settings::applyDefaults()
{
    applyDefaultsTo(current);
}

QVariant Settings::value(const QString &key, const QVariant &defaultValue) const
{
    const auto it = current.constFind(key);
    if (it != current.constEnd())
        return it.value().toVariant();
    const auto def = defaults().constFind(key);
    if (def != defaults().constEnd())
        return def.value().toVariant();
    return defaultValue;
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    current.insert(key, json);
    // Apply the one key to what is on disk, so another running instance's changes survive.
    current = JsonFile::modify(filePath(), current, [&](QJsonObject &object) {
        object.insert(key, json);
        applyDefaultsTo(object);
    });
    emit settingsChanged(key, value);
}

QString Settings::shellProgram() const
{
    const QString shell = value(QStringLiteral("shell")).toString();
    if (!shell.isEmpty())
        return shell;
    const QString env = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SHELL"));
    if (!env.isEmpty())
        return env;
    return QStringLiteral("/bin/bash");
}
