// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "snippetsui/snippetpicker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

// Shows the snippets in a list under a filter field and reports the one taken as an index into the
// vector it was given. Each list item carries that index, which both the filter and chosen() read
// back. Filtering hides rows instead of removing them and makes the first match current, so Enter
// in the field takes it. Keys that move through the list are passed on from the field, which keeps
// the focus.
SnippetPicker::SnippetPicker(const QVector<Snippet> &snippets, QWidget *parent)
    : QDialog(parent), snippets(snippets)
{
    setObjectName(QStringLiteral("snippetPicker"));
    setWindowTitle(QStringLiteral("Insert Snippet"));
    auto *layout = new QVBoxLayout(this);
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName(QStringLiteral("snippetFilterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("Type to filter snippets"));
    filterEdit->setAccessibleName(QStringLiteral("Filter snippets"));
    filterEdit->setClearButtonEnabled(true);
    layout->addWidget(filterEdit);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("snippetList"));
    list->setAccessibleName(QStringLiteral("Snippets"));
    list->setMinimumWidth(420);
    layout->addWidget(list);
    if (snippets.isEmpty()) {
        auto *none =
            new QLabel(QStringLiteral("No snippets yet: Snippets > Manage Snippets... adds them."), this);
        none->setObjectName(QStringLiteral("noSnippetsLabel"));
        layout->addWidget(none);
    }
    for (int i = 0; i < snippets.size(); ++i) {
        const Snippet &snippet = snippets.at(i);
        auto *item = new QListWidgetItem(
            snippet.description.isEmpty() ? snippet.name
                                          : snippet.name + QStringLiteral(" \u2014 ") + snippet.description,
            list);
        item->setData(Qt::UserRole, i);
        item->setToolTip(snippet.text.left(2000));
    }
    // Makes Enter work before anything is typed; with no snippets there is no row 0, and chosen()
    // gives -1.
    list->setCurrentRow(0);
    connect(filterEdit, &QLineEdit::textChanged, this, &SnippetPicker::filter);
    connect(filterEdit, &QLineEdit::returnPressed, this, [this] {
        if (chosen() >= 0)
            accept();
    });
    connect(list, &QListWidget::itemActivated, this, &QDialog::accept);
    filterEdit->installEventFilter(this);
}

int SnippetPicker::chosen() const
{
    const QListWidgetItem *item = list->currentItem();
    // A hidden item does not count as chosen, even while it is still current.
    return item && !item->isHidden() ? item->data(Qt::UserRole).toInt() : -1;
}

void SnippetPicker::filter(const QString &text)
{
    // Blanks at either end are ignored, so "git " still finds a snippet named "git"; blanks inside
    // must match as typed.
    const QString wanted = text.trimmed();
    QListWidgetItem *first = nullptr;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const Snippet &snippet = snippets.at(item->data(Qt::UserRole).toInt());
        const bool match = wanted.isEmpty() || snippet.name.contains(wanted, Qt::CaseInsensitive) ||
                           snippet.description.contains(wanted, Qt::CaseInsensitive) ||
                           snippet.text.contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && !first)
            first = item;
    }
    // With no match, first is null, which clears the current item, so Enter does nothing.
    list->setCurrentItem(first);
}

bool SnippetPicker::eventFilter(QObject *watched, QEvent *event)
{
    // The list keeps its place while the filter keeps the keyboard.
    if (watched == filterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The list handles the key before sendEvent() returns, and returning true keeps the
            // field from acting on it too.
            QCoreApplication::sendEvent(list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
