// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// settings.json as the user may have left it: every key read through its typed accessor, then one
// write, which must keep an unusable file aside and leave a valid object behind.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzzsupport.h"
#include "settings/jsonfile.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzHome home;
    const QString path = home.reset(QStringLiteral("settings.json"), data, size);
    Settings settings;
    for (const SettingKeys::Text &key : SettingKeys::texts)
        (void)settings.value(key);
    for (const SettingKeys::Flag &key : SettingKeys::flags)
        (void)settings.value(key);
    for (const SettingKeys::Number &key : SettingKeys::numbers)
        (void)settings.value(key);
    (void)settings.value(SettingKeys::updateLeftover);
    (void)settings.shellProgram();
    settings.setValue(SettingKeys::zoomLevel, 3);

    const JsonFile::ReadResult written = JsonFile::read(path);
    if (written.status != JsonFile::Status::Ok ||
        written.object.value(QStringLiteral("zoom_level")).toInt() != 3)
        __builtin_trap();
    const bool wasObject =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))).isObject();
    if (!wasObject && QDir(home.configDir()).entryList({QStringLiteral("settings.json.bad-*")}).isEmpty())
        __builtin_trap(); // an unusable file must never be replaced without a copy
    return 0;
}
