// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>
#include <QVector>

#include "settings/snippetstore.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Adds, edits, deletes and reorders the snippets; nothing is stored before OK.
class SnippetManagerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SnippetManagerDialog(const QVector<Snippet> &snippets, QWidget *parent = nullptr);

    // The list as edited.
    QVector<Snippet> snippets() const { return edited; }

private:
    void addSnippet();
    void removeSnippet();
    void moveSnippet(int step);
    // Shows the current snippet's fields, or empties and locks them.
    void showCurrent();
    // Takes the fields into the current snippet.
    void takeFields();
    void validate();

    QVector<Snippet> edited;
    QListWidget *list;
    QLineEdit *nameEdit;
    QPlainTextEdit *textEdit;
    QLineEdit *descriptionEdit;
    QCheckBox *enterCheck;
    QPushButton *removeButton;
    QPushButton *upButton;
    QPushButton *downButton;
    bool showing = false;
};
