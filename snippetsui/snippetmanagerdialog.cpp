// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "snippetsui/snippetmanagerdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/plaintext.h"

namespace {

// Edits a private copy of the snippets, with a list on the left and the fields of the current
// entry on the right. Row n of the list stands for element n of the copy, so adding, deleting and
// moving change both together. Selecting a row loads the fields, and what the user changes in them
// goes straight back into the copy; a flag keeps loading from counting as editing. OK runs the
// checks first and closes the dialog only when they pass.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

} // namespace

SnippetManagerDialog::SnippetManagerDialog(const QVector<Snippet> &snippets, QWidget *parent)
    : QDialog(parent), edited(snippets)
{
    setObjectName(QStringLiteral("snippetManager"));
    setWindowTitle(QStringLiteral("Manage Snippets"));
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto *left = new QVBoxLayout;
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("snippetManagerList"));
    list->setAccessibleName(QStringLiteral("Snippets"));
    left->addWidget(list);
    auto *buttons = new QHBoxLayout;
    QPushButton *addButton = button(QStringLiteral("Add"), "addSnippetButton", this);
    removeButton = button(QStringLiteral("Delete"), "deleteSnippetButton", this);
    upButton = button(QStringLiteral("Up"), "moveSnippetUpButton", this);
    downButton = button(QStringLiteral("Down"), "moveSnippetDownButton", this);
    for (QPushButton *each : {addButton, removeButton, upButton, downButton})
        buttons->addWidget(each);
    left->addLayout(buttons);
    columns->addLayout(left);

    auto *form = new QFormLayout;
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("snippetNameEdit"));
    form->addRow(QStringLiteral("Name:"), nameEdit);
    textEdit = new QPlainTextEdit(this);
    textEdit->setObjectName(QStringLiteral("snippetTextEdit"));
    textEdit->setAccessibleName(QStringLiteral("Text"));
    textEdit->setTabChangesFocus(true);
    textEdit->setMinimumWidth(textEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
    form->addRow(QStringLiteral("Text:"), textEdit);
    descriptionEdit = new QLineEdit(this);
    descriptionEdit->setObjectName(QStringLiteral("snippetDescriptionEdit"));
    descriptionEdit->setPlaceholderText(QStringLiteral("Optional"));
    form->addRow(QStringLiteral("Description:"), descriptionEdit);
    enterCheck = new QCheckBox(QStringLiteral("End with Enter (run it)"), this);
    enterCheck->setObjectName(QStringLiteral("snippetEnterCheck"));
    enterCheck->setToolTip(QStringLiteral("Off: the text is left on the line for editing"));
    form->addRow(QString(), enterCheck);
    columns->addLayout(form, 1);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(box);

    for (const Snippet &snippet : qAsConst(edited))
        list->addItem(snippet.name);
    connect(list, &QListWidget::currentRowChanged, this, &SnippetManagerDialog::showCurrent);
    connect(addButton, &QPushButton::clicked, this, &SnippetManagerDialog::addSnippet);
    connect(removeButton, &QPushButton::clicked, this, &SnippetManagerDialog::removeSnippet);
    connect(upButton, &QPushButton::clicked, this, [this] { moveSnippet(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveSnippet(1); });
    // textEdited reports only what the user types, but textChanged and toggled also fire when
    // showCurrent() fills the fields, which is why takeFields() tests showing.
    connect(nameEdit, &QLineEdit::textEdited, this, &SnippetManagerDialog::takeFields);
    connect(textEdit, &QPlainTextEdit::textChanged, this, &SnippetManagerDialog::takeFields);
    connect(descriptionEdit, &QLineEdit::textEdited, this, &SnippetManagerDialog::takeFields);
    connect(enterCheck, &QCheckBox::toggled, this, &SnippetManagerDialog::takeFields);
    connect(box, &QDialogButtonBox::accepted, this, &SnippetManagerDialog::validate);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // On an empty list the row is -1 already and no signal comes, so the direct call below is what
    // locks the fields.
    list->setCurrentRow(edited.isEmpty() ? -1 : 0);
    showCurrent();
}

void SnippetManagerDialog::showCurrent()
{
    const int row = list->currentRow();
    const bool any = row >= 0 && row < edited.size();
    // setPlainText() emits textChanged at once. Without the flag, takeFields() would run with the
    // description and check box of the previous snippet still in place and write them into this
    // one.
    showing = true;
    const Snippet shown = any ? edited.at(row) : Snippet();
    nameEdit->setText(shown.name);
    textEdit->setPlainText(shown.text);
    descriptionEdit->setText(shown.description);
    enterCheck->setChecked(shown.endsWithEnter);
    showing = false;
    for (QWidget *field :
         std::initializer_list<QWidget *>{nameEdit, textEdit, descriptionEdit, enterCheck, removeButton})
        field->setEnabled(any);
    upButton->setEnabled(any && row > 0);
    downButton->setEnabled(any && row + 1 < edited.size());
}

void SnippetManagerDialog::takeFields()
{
    const int row = list->currentRow();
    if (showing || row < 0 || row >= edited.size())
        return;
    Snippet &snippet = edited[row];
    // Only the copy is tidied, not the field, so a space typed between two words is not taken away
    // under the cursor: "disk " is stored as "disk" until the next word follows.
    snippet.name = nameEdit->text().simplified();
    snippet.text = textEdit->toPlainText();
    snippet.description = descriptionEdit->text().trimmed();
    snippet.endsWithEnter = enterCheck->isChecked();
    list->item(row)->setText(snippet.name);
}

void SnippetManagerDialog::addSnippet()
{
    Snippet snippet;
    snippet.name = QStringLiteral("New snippet");
    // The copy grows before the row is selected, because selecting it runs showCurrent(), which
    // treats a row past the end of the copy as none.
    edited.append(snippet);
    list->addItem(snippet.name);
    list->setCurrentRow(edited.size() - 1);
    nameEdit->setFocus();
    nameEdit->selectAll();
}

void SnippetManagerDialog::removeSnippet()
{
    const int row = list->currentRow();
    if (row < 0 || row >= edited.size())
        return;
    edited.remove(row);
    // takeItem() hands the item to the caller, so it is deleted here. The current row may change
    // while the rows are still shifting, so showCurrent() runs once more on the final row; it also
    // locks the fields after the last snippet goes.
    delete list->takeItem(row);
    showCurrent();
}

void SnippetManagerDialog::moveSnippet(int step)
{
    const int row = list->currentRow();
    const int to = row + step;
    // With no current row, a step of 1 would give 0 and pass the other tests, so row is tested by
    // itself.
    if (row < 0 || to < 0 || to >= edited.size())
        return;
    edited.move(row, to);
    // Both moves count the target after the removal: A, B, C with row 0 moved to 1 gives B, A, C
    // in the copy and in the list. Selecting the row again brings back the moved snippet's fields.
    list->insertItem(to, list->takeItem(row));
    list->setCurrentRow(to);
}

// Stops at the first snippet with a problem and selects it, so its fields are on show when the
// message appears, and leaves the dialog open.
void SnippetManagerDialog::validate()
{
    for (int row = 0; row < edited.size(); ++row) {
        QString problem;
        if (edited.at(row).name.isEmpty())
            problem = QStringLiteral("Every snippet needs a name.");
        else if (edited.at(row).text.trimmed().isEmpty())
            problem = QStringLiteral("\u201C%1\u201D has no text.").arg(edited.at(row).name);
        else if (edited.at(row).text.size() > SnippetStore::maximumTextLength)
            problem = QStringLiteral("\u201C%1\u201D is longer than %2 characters.")
                          .arg(edited.at(row).name)
                          .arg(SnippetStore::maximumTextLength);
        if (!problem.isEmpty()) {
            list->setCurrentRow(row);
            showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Snippets"), problem);
            return;
        }
    }
    accept();
}
