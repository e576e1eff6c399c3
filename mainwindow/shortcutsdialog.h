// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class QMainWindow;
class QTreeWidget;
class QWidget;

// Help > Keyboard Shortcuts: every key of the window's actions, grouped by menu, and the keys
// of the terminals. The rows are read from the actions, the key filter and the terminal's key
// bindings each time the dialog opens, so the list shows what the keys do now.
class ShortcutsDialog : public QDialog
{
    Q_OBJECT
public:
    struct Row
    {
        QString group;
        QString command;
        QString keys;
    };

    explicit ShortcutsDialog(QMainWindow *window);

    // Every visible action of the window with a shortcut: menus first, in menu-bar order, then
    // the window's own keys.
    static QVector<Row> windowRows(const QMainWindow *window);
    // The key filter's keys and the scroll keys of the terminal key-binding file `keytab`.
    static QVector<Row> terminalRows(const QString &keytab);
    // The installed key-binding file of this name, or an empty string.
    static QString keytabPath(const QString &name);

private:
    void showMatching(const QString &text);

    QTreeWidget *tree = nullptr;
};
