// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A private configuration home for one fuzz process; each input starts from an empty folder.
class FuzzHome
{
public:
    FuzzHome()
    {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    }

    QString configDir() const { return dir.path() + QStringLiteral("/.config/Kelvora"); }

    // Empties the configuration folder and writes one file into it.
    QString reset(const QString &name, const uint8_t *data, size_t size) const
    {
        QDir(configDir()).removeRecursively();
        QDir().mkpath(configDir());
        const QString path = configDir() + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
        return path;
    }

    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

#include <QRegularExpression>
#include <QStringList>

#include "ssh/sshconfig.h"
#include "ssh/sshextraoptions.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsession.h"

// What ssh runs for `session`, with a configuration that names every alias, so that an
// imported session's way through its alias is walked as well.
inline QStringList launchArguments(const SSHSession &session, const QString &defaultKey = QString())
{
    static const QTemporaryDir dir;
    static const SSHConfig everyAlias = [] {
        const QString path = dir.path() + QStringLiteral("/config");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("Host ?*\n");
        file.close();
        return SSHConfig(path);
    }();
    SSHLaunchDefaults defaults;
    defaults.identityFile = defaultKey;
    // Every launch rides a shared connection, as it does in the program.
    defaults.controlFolder = QStringLiteral("/run/user/1000/kelvora-ssh-fuzz");
    defaults.controlPersist = 60;
    return sshLaunch(session, defaults, everyAlias).arguments;
}

// Walks an ssh argument vector the way ssh reads it: only the options we generate may stand
// before the destination, and anything after it that looks like an option must have been
// fenced off with "--". Traps otherwise.
inline void checkSshArguments(const QStringList &args)
{
    int i = 0;
    bool fenced = false;
    while (i < args.size() && args.at(i).startsWith(QLatin1Char('-'))) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--")) {
            fenced = true;
            ++i;
            break;
        }
        // Agent and X11 forwarding, and a terminal for a startup command.
        static const QStringList flags{"-A", "-a", "-t", "-X", "-Y"};
        if (flags.contains(option)) {
            ++i;
            continue;
        }
        static const QStringList withValue{"-p", "-i", "-J", "-L", "-R", "-D", "-o"};
        if (!withValue.contains(option))
            __builtin_trap();
        // A route value is never itself an option (ssh would take it as the argument anyway).
        if (option != QLatin1String("-i") && i + 1 < args.size() &&
            args.at(i + 1).startsWith(QLatin1Char('-')))
            __builtin_trap();
        // An -o text is read as a configuration line: one keyword of ours and one plain word.
        static const QRegularExpression ownOption(QStringLiteral(
            "^(HostName|IdentitiesOnly|ConnectTimeout|ServerAliveInterval|RemoteCommand|ClearAllForwardings|"
            "ControlMaster|ControlPath|ControlPersist)"
            "=[^\\s\"'\\\\#-][^\\s\"'\\\\]*$"));
        // Or one of the session's further options: a keyword ssh knows, none that runs a local
        // program, and one line.
        static const QRegularExpression furtherOption(
            QStringLiteral("^([A-Za-z0-9]+)=[^\\x00-\\x1f\\x7f]+$"));
        static const QRegularExpression runsLocal(
            QStringLiteral("^(ProxyCommand|LocalCommand|PermitLocalCommand|KnownHostsCommand|PKCS11Provider|"
                           "SecurityKeyProvider|XAuthLocation|Include|Match|Host)="),
            QRegularExpression::CaseInsensitiveOption);
        if (option == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                __builtin_trap();
            const QString &text = args.at(i + 1);
            const QRegularExpressionMatch further = furtherOption.match(text);
            if (!ownOption.match(text).hasMatch() &&
                (!further.hasMatch() || runsLocal.match(text).hasMatch() ||
                 SSHExtraOptions::parse(text).name != further.captured(1)))
                __builtin_trap();
        }
        i += 2;
    }
    if (i >= args.size())
        __builtin_trap(); // no destination
    for (int j = i + 1; j < args.size(); ++j) {
        if (args.at(j).startsWith(QLatin1Char('-')) && !fenced)
            __builtin_trap();
    }
}
