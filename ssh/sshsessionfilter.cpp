// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsessionfilter.h"

#include <QRegularExpression>

#include "ssh/sshsession.h"

SSHSessionFilter::SSHSessionFilter(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    words = text.toCaseFolded().split(whitespace, Qt::SkipEmptyParts);
}

QString SSHSessionFilter::searchText(const SSHSession &session, const QString &groupName)
{
    // A newline cannot be part of a word, so no word matches across two fields. The shown
    // text adds "user@host:port" for sessions without a name.
    const QChar gap(QLatin1Char('\n'));
    QString text = session.name.isEmpty() ? session.displayName() : session.name;
    text.reserve(text.size() + session.host.size() + session.username.size() + groupName.size() + 3);
    text += gap;
    text += session.host;
    text += gap;
    text += session.username;
    text += gap;
    text += groupName;
    return std::move(text).toCaseFolded();
}

QString SSHSessionFilter::searchText(const QString &groupName)
{
    return groupName.toCaseFolded();
}

bool SSHSessionFilter::matches(const QString &searchText) const
{
    for (const QString &word : words) {
        if (!searchText.contains(word))
            return false;
    }
    return true;
}
