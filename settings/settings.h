// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

// The user's preferences, kept in settings.json in the configuration directory.
class Settings : public QObject
{
    Q_OBJECT
public:
    explicit Settings(QObject *parent = nullptr);

    // The file's value, else the built-in default, else `defaultValue`.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Stores the value, writes the file and announces the change (also for an unchanged value).
    void setValue(const QString &key, const QVariant &value);

    // The program for a new local terminal: the "shell" setting, else $SHELL, else /bin/bash.
    QString shellProgram() const;

    static QString configDir();
    static QString filePath();
    static const QJsonObject &defaults();

    // The zoom steps a terminal may be away from the configured font size.
    static constexpr int minimumZoom = -10;
    static constexpr int maximumZoom = 30;

signals:
    void settingsChanged(const QString &key, const QVariant &value);

private:
    void load();
    void applyDefaults();
    static void applyDefaultsTo(QJsonObject &object);

    QJsonObject current;
    // Changes no write has reached the file with yet.
    QJsonObject unsaved;
};
