// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "startup/commandline.h"

// Builds the parser that turns Kelvora's arguments into options and addresses. The four options
// are made first and then added to the parser; the header's accessors look values up through the
// same option objects. An option given a value name ("shell", "path", "session") takes a value,
// while -n has none and is a plain flag.
CommandLine::CommandLine()
    : execute({QStringLiteral("e"), QStringLiteral("execute")}, QStringLiteral("Shell to execute"),
              QStringLiteral("shell")),
      folder({QStringLiteral("d"), QStringLiteral("directory")}, QStringLiteral("Starting directory"),
             QStringLiteral("path")),
      freshStart({QStringLiteral("n"), QStringLiteral("new")},
                 QStringLiteral("Start fresh, ignore saved session")),
      connect(QStringLiteral("connect"), QStringLiteral("Open the saved SSH session with this name or id"),
              QStringLiteral("session"))
{
    commandLine.setApplicationDescription(
        QStringLiteral("Kelvora - Terminal Emulator\n\n"
                       "While Kelvora runs on this display, starting it again opens the tabs asked "
                       "for (a new local tab when none is) in the running window."));
    commandLine.addHelpOption();
    commandLine.addVersionOption();
    commandLine.addOption(execute);
    commandLine.addOption(folder);
    commandLine.addOption(freshStart);
    commandLine.addOption(connect);
    // This only feeds the help text: the parser does not check addresses, and however many are
    // given come back from addresses() as typed.
    commandLine.addPositionalArgument(QStringLiteral("address"),
                                      QStringLiteral("Open an SSH connection to ssh://[user@]host[:port]"),
                                      QStringLiteral("[ssh://address]"));
}
