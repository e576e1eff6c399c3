// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

// One message box a window reuses for errors that come from outside and may come in floods
// (refused launch requests). It is not modal and runs no event loop of its own, so the next
// error is never handled inside the last one's box; a message that repeats is counted, and
// only the latest few are kept, so a flood neither grows the box nor the memory. While the
// window is not shown yet (the splash), the box waits for it.
class NoticeBox : public QObject
{
    Q_OBJECT
public:
    NoticeBox(QWidget *window, QMessageBox::Icon icon, const QString &title, const QString &objectName);

    // Adds `message` to the box and shows it.
    void show(const QString &message);
    // The box while it is shown, else null.
    QMessageBox *box() const;

    // Distinct messages kept in the box; older ones are only counted.
    static constexpr int keptMessages = 5;

private:
    struct Entry
    {
        QString text;
        int count = 1;
    };

    QString text() const;
    void present();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *window;
    QMessageBox::Icon icon;
    QString title;
    QString name;
    QPointer<QMessageBox> dialog;
    QVector<Entry> entries;
    int earlier = 0;
};
