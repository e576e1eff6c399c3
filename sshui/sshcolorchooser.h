// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// A colour for a group or session in a dialog: a swatch and a button that opens the colour
// chooser, and, where a record may have none, one that takes the colour away.
class SSHColorChooser : public QWidget
{
    Q_OBJECT
public:
    // `shownWhenNone` fills the swatch while there is no colour, and is where the chooser
    // starts; `chooserTitle` names the chooser's window.
    SSHColorChooser(const QString &color, const QString &shownWhenNone, const QString &chooserTitle,
                    bool clearable, QWidget *parent = nullptr);

    // "#rrggbb" as picked, the colour given as it was, or empty for none.
    QString color() const { return current; }

private:
    void pick();
    void showColor(const QString &color);

    QString current;
    QString shownWhenNone;
    QString chooserTitle;
    QWidget *swatch;
    QPushButton *clearButton = nullptr;
};
