// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// The options an OpenSSH client configuration gives one destination, keyword (lower case)
// to the arguments of each line that counted, in the order ssh obtained them.
class SSHHostOptions
{
public:
    bool contains(const QString &keyword) const { return values.contains(keyword); }
    // The first argument of the first line that counted; empty when none did.
    QString value(const QString &keyword) const;
    // The arguments of every line that counted (one entry for a first-value-wins keyword).
    QVector<QStringList> all(const QString &keyword) const { return values.value(keyword); }

    void add(const QString &keyword, const QStringList &arguments) { values[keyword].append(arguments); }

    // Keywords a `Match exec` block could have given a value: ssh runs the command to decide,
    // the reader never does, so what it found for them may not be what ssh would use.
    QSet<QString> uncertain;

private:
    QHash<QString, QVector<QStringList>> values;
};

// An OpenSSH client configuration file read the way ssh reads it: Include followed, Host and
// Match blocks applied to the destination they match, the first value obtained for a keyword
// kept (accumulating keywords such as IdentityFile keep every value). Only keywords listed
// in the reader's table are collected; anything else is read and ignored. A Match criterion
// that needs the network, a canonical name or a command makes its block never match, so
// reading a configuration never runs anything; the keywords a `Match exec` block could have
// set are noted as uncertain. Keywords whose value is a command (RemoteCommand, ProxyCommand)
// keep the rest of the line as their one argument, as ssh does.
class SSHConfig
{
public:
    // `sshDir` anchors relative Include paths, as ~/.ssh does for ssh; empty means ~/.ssh.
    explicit SSHConfig(const QString &path, const QString &sshDir = QString());

    // The arguments of every Host line, Includes followed, in the order ssh reads them.
    QVector<QStringList> hostLines() const;
    // What `ssh <alias>` would use, as written: tokens such as %h are left to the caller.
    // `user` is one given on the command line ("user@alias"), which ssh holds before any line.
    SSHHostOptions resolve(const QString &alias, const QString &user = QString()) const;
    // Whether a Host or Match line still speaks of `alias`: by its name, or by a pattern other
    // than the catch-all "*" that it matches.
    bool namesHost(const QString &alias) const;

    // The user's own file, which imports read and imported sessions' aliases come from.
    static QString userConfigPath();
    static QString systemConfigPath();
    // What ssh reads when started without -F: the user's file, then the system's.
    static SSHConfig clientConfig();

    // Whether a Host pattern names one host (no wildcard, no negation).
    static bool isConcreteAlias(const QString &pattern);
    // Whether ssh takes `name` as the host of its destination argument: it refuses names that
    // start with "-" or hold spaces, controls or shell characters, and reads "user@" off the front.
    static bool isDestinationHost(const QString &name);
    // ssh's time values ("90", "1m30s", "2h"): seconds, or -1 when `text` is none.
    static int parseTime(const QString &text);
    // The user ssh logs in as when the configuration names none.
    static QString localUserName();
    // ssh's "%x" expansion: each known token is replaced, "%%" gives "%", others stay as written.
    static QString expandTokens(const QString &text, const QHash<QChar, QString> &tokens);

    struct Line
    {
        enum Kind { Option, Host, Match, IncludeBegin, IncludeEnd };
        Kind kind = Option;
        QString keyword;
        QStringList arguments;
    };

private:
    void readFile(const QString &path, int depth);
    void include(const QStringList &patterns, int depth);
    void indexBlocks();

    QString sshDir;
    QHash<QString, QList<QByteArray>> contents; // each file read once, however often included
    int linesRead = 0;
    QStringList reading; // the chain of files being read, to not read one inside itself
    QVector<Line> lines; // Included files are spliced in between IncludeBegin and IncludeEnd.
    // Every line that is not an option starts a block; the index keeps resolving linear.
    QVector<int> blockStarts;
    QVector<int> generalBlocks;                 // looked at for every alias
    QHash<QString, QVector<int>> blocksByAlias; // Host blocks that name their aliases
};

// Splits one configuration line into its keyword (lower case) and arguments as ssh does:
// "Key Value", "Key=Value" and "Key = Value" alike, double or single quotes, backslash
// escapes, and "#" at the start of an argument ending the line. False for blank lines,
// comments and lines ssh would reject. `rest`, when given, receives the text after the
// keyword untouched, as ssh keeps it for command keywords.
bool splitSshConfigLine(const QString &line, QString *keyword, QStringList *arguments,
                        QString *rest = nullptr);
