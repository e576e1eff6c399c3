// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "settings.h"

#include <QJsonValue>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

#include "settings/jsonfile.h"
#include "settings/settingschange.h"

namespace {

QJsonObject makeDefaults()
{
    QJsonObject d;
    for (const SettingKeys::Text &text : SettingKeys::texts)
        d.insert(QLatin1String(text.key), QString::fromUtf8(text.fallback));
    for (const SettingKeys::Flag &flag : SettingKeys::flags)
        d.insert(QLatin1String(flag.key), flag.fallback);
    for (const SettingKeys::Number &number : SettingKeys::numbers)
        d.insert(QLatin1String(number.key), number.fallback);
    return d;
}

// Built when the program is loaded, before main() runs.
const QJsonObject builtInDefaults = makeDefaults();

// The whole number nearest to `number` within the key's range.
qint64 toRange(double number, const SettingKeys::Number &range)
{
    const double whole = std::round(number);
    // Compared as doubles: the widest bounds are not exact there, and casting a double at or
    // beyond them would overflow.
    if (whole <= double(range.minimum))
        return range.minimum;
    if (whole >= double(range.maximum))
        return range.maximum;
    return static_cast<qint64>(whole);
}

// Numbers with a range: one out of it lands on the nearest bound, anything that is not a number
// gets the fallback. A hand-edited or damaged file must not make the program spin (a zoom of two
// billion steps) or draw nonsense.
void clampNumbers(QJsonObject &object)
{
    for (const SettingKeys::Number &range : SettingKeys::numbers) {
        if (!SettingKeys::isBounded(range))
            continue;
        const QString key = QLatin1String(range.key);
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            continue;
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || !std::isfinite(number))
            object.insert(key, range.fallback);
        else if (number < double(range.minimum) || number > double(range.maximum) ||
                 number != std::round(number))
            object.insert(key, toRange(number, range));
    }
}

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
    clampNumbers(object);
}

void Settings::applyDefaults()
{
    applyDefaultsTo(current);
}

QString Settings::value(const SettingKeys::Text &key) const
{
    return value(QLatin1String(key.key), QString::fromUtf8(key.fallback)).toString();
}

bool Settings::value(const SettingKeys::Flag &key) const
{
    return value(QLatin1String(key.key), key.fallback).toBool();
}

qint64 Settings::value(const SettingKeys::Number &key) const
{
    bool ok = false;
    const double number = value(QLatin1String(key.key)).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return key.fallback;
    return toRange(number, key);
}

QStringList Settings::value(const SettingKeys::List &key) const
{
    QStringList list;
    for (const QVariant &item : value(QLatin1String(key.key)).toList()) {
        if (item.userType() == QMetaType::QString)
            list << item.toString();
    }
    return list;
}

void Settings::setValue(const SettingKeys::Text &key, const QString &value)
{
    apply(SettingsChange().set(key, value));
}

void Settings::setValue(const SettingKeys::Flag &key, bool value)
{
    apply(SettingsChange().set(key, value));
}

void Settings::setValue(const SettingKeys::List &key, const QStringList &value)
{
    apply(SettingsChange().set(key, value));
}

void Settings::setValue(const SettingKeys::Number &key, qint64 value)
{
    apply(SettingsChange().set(key, value));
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

void Settings::apply(const SettingsChange &change)
{
    if (change.isEmpty())
        return;
    const QJsonObject &values = change.values();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        unsaved.insert(it.key(), it.value());
    const QJsonObject before = current;
    // Our unsaved keys are laid over what is on disk, so another running instance's changes
    // survive, and a change that could not be written is kept until a write succeeds.
    bool written = false;
    current = JsonFile::modify(
        filePath(), current,
        [this](QJsonObject &object) {
            for (auto it = unsaved.constBegin(); it != unsaved.constEnd(); ++it)
                object.insert(it.key(), it.value());
            applyDefaultsTo(object);
        },
        &written);
    if (written)
        unsaved = QJsonObject();

    // What the re-read brought in from elsewhere is named with our own keys, so the window and
    // new terminals never disagree. A key set to the value it had is not.
    QSet<QString> keys;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        keys.insert(it.key());
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
        keys.insert(it.key());
    QStringList changed;
    for (const QString &key : qAsConst(keys)) {
        if (before.value(key) != current.value(key))
            changed << key;
    }
    if (changed.isEmpty())
        return;
    changed.sort();
    emit settingsChanged(changed);
}

QString Settings::shellProgram() const
{
    const QString shell = value(SettingKeys::shell);
    if (!shell.isEmpty())
        return shell;
    const QString env = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SHELL"));
    if (!env.isEmpty())
        return env;
    return QStringLiteral("/bin/bash");
}
