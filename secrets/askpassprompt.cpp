// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "secrets/askpassprompt.h"

#include <QRegularExpression>

// Sorts a prompt by trying fixed patterns in turn and stopping at the first match, and takes the
// key's path from a passphrase prompt. Text that matches none keeps the default kind, Other, with
// an empty keyFile.
AskpassPrompt classifyPrompt(const QString &prompt)
{
    static const QRegularExpression passphrase(QStringLiteral("^Enter passphrase for key '([^\\n]+)': ?$"));
    static const QRegularExpression password(QStringLiteral("^[^\\s()]+@[^\\s@']+'s password: ?$"));
    static const QRegularExpression kbdPassword(QStringLiteral("^\\([^\\s()]+@[^\\s@()]+\\) Password: ?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Not tied to the start, so explanatory lines may come before the question: one ending in
    // "(yes/no/[fingerprint])? " matches.
    static const QRegularExpression confirmation(QStringLiteral("\\(yes/no[^)\\n]*\\)\\? ?$"));

    AskpassPrompt result;
    if (const auto match = passphrase.match(prompt); match.hasMatch()) {
        result.kind = AskpassPrompt::Passphrase;
        result.keyFile = match.captured(1);
    } else if (password.match(prompt).hasMatch()) {
        result.kind = AskpassPrompt::Password;
    } else if (kbdPassword.match(prompt).hasMatch()) {
        result.kind = AskpassPrompt::KbdPassword;
    } else if (confirmation.match(prompt).hasMatch()) {
        result.kind = AskpassPrompt::Confirmation;
    }
    return result;
}
