// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>
#include <QVector>

#include "settings/snippetstore.h"

class QLineEdit;
class QListWidget;

// The quick picker: a filter field over the snippets (name, description and text, as typed,
// case ignored); Up and Down move in the list, Enter takes the snippet.
class SnippetPicker : public QDialog
{
    Q_OBJECT
public:
    explicit SnippetPicker(const QVector<Snippet> &snippets, QWidget *parent = nullptr);

    // The chosen snippet's place in the list given, or -1.
    int chosen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filter(const QString &text);

    QVector<Snippet> snippets;
    QLineEdit *filterEdit;
    QListWidget *list;
};
