// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

struct SSHSession;

// What the sidebar's filter field keeps: every whitespace-separated word of the typed text
// must occur, ignoring case, in the session's name, host, user, shown text or group name.
class SSHSessionFilter
{
public:
    explicit SSHSessionFilter(const QString &text = QString());

    // No words: everything matches.
    bool isEmpty() const { return words.isEmpty(); }

    // The text a session is matched against. Made once per tree rebuild, so a keystroke
    // only searches strings that are already case-folded.
    static QString searchText(const SSHSession &session, const QString &groupName);
    static QString searchText(const QString &groupName);

    bool matches(const QString &searchText) const;

private:
    QStringList words;
};
