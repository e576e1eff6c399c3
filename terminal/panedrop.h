// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QStringList>

class TerminalSession;

// Files dropped on a pane: a local pane gets their paths typed, quoted for the shell (no Enter);
// an SSH pane hands them on to be uploaded. The terminal's own drop handling, which would paste
// the paths unquoted, never sees them.
class PaneDrop : public QObject
{
    Q_OBJECT
public:
    // Watches the session's terminal; a child of the session.
    explicit PaneDrop(TerminalSession *session);

    // A path as a POSIX shell reads it back unchanged: single-quoted, or $'...' where it holds
    // control characters that would act when typed (a newline runs the line).
    static QString shellQuoted(const QString &path);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void filesDropped(TerminalSession *session, const QStringList &paths);

private:
    TerminalSession *session;
};
