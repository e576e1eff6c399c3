// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// Kelvora's options, read the same way from the command line at start and from a later
// launch's request to the running Kelvora.
class CommandLine
{
public:
    CommandLine();
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    QCommandLineParser &parser() { return commandLine; }

    // What a parsed command line asks for.
    QString shell() const { return commandLine.value(execute); }
    QString directory() const { return commandLine.value(folder); }
    bool fresh() const { return commandLine.isSet(freshStart); }
    // A local tab was asked for by name (-e or -d), besides any SSH tabs.
    bool localAsked() const { return commandLine.isSet(execute) || commandLine.isSet(folder); }
    QStringList sessionNames() const { return commandLine.values(connect); }
    QStringList addresses() const { return commandLine.positionalArguments(); }

private:
    const QCommandLineOption execute;
    const QCommandLineOption folder;
    const QCommandLineOption freshStart;
    const QCommandLineOption connect;
    QCommandLineParser commandLine;
};
