// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "settings.h"

#include <QJsonValue>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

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

// Whole-number settings and the range the program works with; a hand-edited or damaged file
// must not make it spin (a zoom of two billion steps) or draw nonsense.
struct Range
{
    const char *key;
    double minimum;
    double maximum;
};
const Range numericRanges[] = {
    {"font_size", 6, 72},
    {"zoom_level", Settings::minimumZoom, Settings::maximumZoom},
    {"scrollback_lines", 100, 100000},
    {"terminal_padding", 0, 32},
};

// A number out of range lands on the nearest bound; anything that is not a number gets the default.
void clampNumbers(QJsonObject &object)
{
    for (const Range &range : numericRanges) {
        const QString key = QLatin1String(range.key);
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            continue;
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || !std::isfinite(number))
            object.insert(key, builtInDefaults.value(key));
        else if (number < range.minimum || number > range.maximum || number != std::round(number))
            object.insert(key, static_cast<int>(std::round(qBound(range.minimum, number, range.maximum))));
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
    unsaved.insert(key, QJsonValue::fromVariant(value));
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

    // What the re-read brought in from elsewhere is announced like our own change, so the
    // window and new terminals never disagree.
    QSet<QString> keys;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        keys.insert(it.key());
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
        keys.insert(it.key());
    keys.remove(key);
    QStringList adopted(keys.cbegin(), keys.cend());
    adopted.sort();
    for (const QString &other : qAsConst(adopted)) {
        if (before.value(other) != current.value(other))
            emit settingsChanged(other, current.value(other).toVariant());
    }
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
