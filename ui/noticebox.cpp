// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "ui/noticebox.h"

#include <QEvent>
#include <QTimer>

NoticeBox::NoticeBox(QWidget *window, QMessageBox::Icon icon, const QString &title, const QString &objectName)
    : QObject(window), window(window), icon(icon), title(title), name(objectName)
{
}

void NoticeBox::show(const QString &message)
{
    if (!entries.isEmpty() && entries.last().text == message) {
        ++entries.last().count;
    } else {
        entries.append({message, 1});
        if (entries.size() > keptMessages) {
            earlier += entries.first().count;
            entries.removeFirst();
        }
    }
    if (!window->isVisible()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
        return;
    }
    present();
}

bool NoticeBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Show) {
        window->removeEventFilter(this);
        // After the window itself is on screen, so the box comes up over it.
        QTimer::singleShot(0, this, &NoticeBox::present);
    }
    return false;
}

void NoticeBox::present()
{
    if (entries.isEmpty())
        return;
    if (!dialog) {
        dialog = new QMessageBox(icon, title, QString(), QMessageBox::Ok, window);
        dialog->setObjectName(name);
        // The text comes from a launch's command line: never markup.
        dialog->setTextFormat(Qt::PlainText);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Whatever was seen is done with; the next error starts a new list.
        connect(dialog, &QObject::destroyed, this, [this] {
            entries.clear();
            earlier = 0;
        });
    }
    dialog->setText(text());
    dialog->show();
    // Over the window, which each launch brings to the front.
    dialog->raise();
}

QMessageBox *NoticeBox::box() const
{
    return dialog;
}

QString NoticeBox::text() const
{
    QStringList parts;
    if (earlier > 0)
        parts << QStringLiteral("(%1 earlier messages not shown)").arg(earlier);
    for (const Entry &entry : entries)
        parts << (entry.count > 1 ? QStringLiteral("%1\n(%2 times)").arg(entry.text).arg(entry.count)
                                  : entry.text);
    return parts.join(QStringLiteral("\n\n"));
}
