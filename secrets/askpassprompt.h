// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// What ssh asks for, told from the text it gives its askpass program. Only ssh's own wording
// of a password or a key's passphrase counts: a server's keyboard-interactive prompts reach
// askpass as "(user@host) <the server's text>", so a server cannot word one that passes for
// a passphrase prompt. Everything else is for the user to answer, as ssh words it.
struct AskpassPrompt
{
    enum Kind {
        Password,     // "user@host's password: " (password authentication)
        KbdPassword,  // "(user@host) Password: " (keyboard-interactive, e.g. PAM)
        Passphrase,   // "Enter passphrase for key '<path>': "
        Confirmation, // a question answered with yes or no, such as a new host key's
        Other,        // a one-time code, a password change, anything else
    };
    Kind kind = Other;
    QString keyFile; // for Passphrase, the path as ssh names it

    bool isSecret() const { return kind == Password || kind == KbdPassword || kind == Passphrase; }
};

AskpassPrompt classifyPrompt(const QString &prompt);
