// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "panedrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include <qtermwidget.h>

#include "terminal/terminalsession.h"

namespace {

QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // Remote URLs are skipped, so a mixed drop goes on with its local files alone.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

PaneDrop::PaneDrop(TerminalSession *session) : QObject(session), session(session)
{
    if (QTermWidget *term = session->terminal()) {
        // A filter sees only the events of the object it is installed on, so the terminal and its
        // focus proxy are both watched.
        term->installEventFilter(this);
        if (QWidget *display = term->focusProxy())
            display->installEventFilter(this);
    }
}

QString PaneDrop::shellQuoted(const QString &path)
{
    const bool control = std::any_of(path.begin(), path.end(),
                                     [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (!control) {
        QString quoted = path;
        // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
        // escaped quote and reopens it: it's becomes 'it'\''s'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    QString out = QStringLiteral("$'");
    // Control characters become three octal digits, padded with zeros: a newline followed by 7
    // gives \0127, which the shell reads as \012 and then 7.
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\') + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

bool PaneDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Without local files the event goes on to the terminal, so other drags, such as text,
        // keep its own handling.
        if (localPaths(drag->mimeData()).isEmpty())
            break;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localPaths(drop->mimeData());
        if (paths.isEmpty())
            break;
        // Copy is set even if the source proposed a move, which could make it delete the files
        // afterwards.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (session->isSsh()) {
            emit filesDropped(session, paths);
        } else if (QTermWidget *term = session->terminal()) {
            QStringList quoted;
            for (const QString &path : paths)
                quoted << shellQuoted(path);
            // The trailing space separates the paths from what is typed next: /a b and /c arrive
            // as '/a b' '/c' and a space.
            term->sendText(quoted.join(QLatin1Char(' ')) + QLatin1Char(' '));
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
