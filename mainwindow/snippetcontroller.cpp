// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "mainwindow/snippetcontroller.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <qtermwidget.h>

#include "settings/snippetstore.h"
#include "snippetsui/snippetmanagerdialog.h"
#include "snippetsui/snippetpicker.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "ui/noticebox.h"

// Keeps a menu in step with a store of snippets and pastes the chosen one into the current
// session. The menu is built once at the start and again on each snippetsChanged. Menu entries and
// the picker both end in insert(), which takes a position in the store's list.
SnippetController::SnippetController(SessionTabManager *tabs, QWidget *window)
    : QObject(window), tabs(tabs), window(window), snippets(new SnippetStore(QString(), this))
{
    snippetsMenu = new QMenu(QStringLiteral("S&nippets"), window);
    snippetsMenu->setObjectName(QStringLiteral("snippetsMenu"));
    connect(snippets, &SnippetStore::snippetsChanged, this, &SnippetController::rebuildMenu);
    rebuildMenu();
    if (!snippets->loadProblem().isEmpty()) {
        auto *notice = new NoticeBox(window, QMessageBox::Warning, QStringLiteral("Snippets"),
                                     QStringLiteral("snippetsNotice"));
        notice->show(snippets->loadProblem());
    }
}

void SnippetController::rebuildMenu()
{
    // The menu owns its actions, so this deletes the old entries with the positions they captured,
    // and the old Ctrl+Shift+I, which would otherwise become ambiguous with the new one.
    snippetsMenu->clear();
    const QVector<Snippet> &list = snippets->snippets();
    for (int i = 0; i < list.size(); ++i) {
        // "&" would make an access key of the next letter.
        QAction *entry =
            snippetsMenu->addAction(QString(list.at(i).name).replace(QLatin1Char('&'), QLatin1String("&&")),
                                    this, [this, i] { insert(i); });
        entry->setObjectName(QStringLiteral("snippetAction%1").arg(i));
        // Without a description the snippet's text stands in, cut at 200 characters to keep the
        // tooltip small.
        entry->setToolTip(list.at(i).description.isEmpty() ? list.at(i).text.left(200)
                                                           : list.at(i).description);
    }
    if (!list.isEmpty())
        snippetsMenu->addSeparator();
    QAction *picker =
        snippetsMenu->addAction(QStringLiteral("Insert Snippet..."), this, &SnippetController::showPicker);
    picker->setObjectName(QStringLiteral("insertSnippetAction"));
    // Ctrl+Shift with a letter, as the other window keys: programs never see it.
    picker->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    // The window's own: a terminal with the focus does not take it first.
    picker->setShortcutContext(Qt::WindowShortcut);
    QAction *manage =
        snippetsMenu->addAction(QStringLiteral("Manage Snippets..."), this, &SnippetController::showManager);
    manage->setObjectName(QStringLiteral("manageSnippetsAction"));
    snippetsMenu->setToolTipsVisible(true);
}

void SnippetController::insert(int index)
{
    const QVector<Snippet> &list = snippets->snippets();
    TerminalSession *session = tabs->currentSession();
    // Does nothing for a position outside the list or when no session is current.
    if (index < 0 || index >= list.size() || !session)
        return;
    session->pasteText(list.at(index).text, list.at(index).endsWithEnter);
    // Gives the keyboard back to the terminal, so typing can go on right after the paste.
    if (QTermWidget *term = session->terminal())
        term->setFocus(Qt::OtherFocusReason);
}

void SnippetController::showPicker()
{
    SnippetPicker picker(snippets->snippets(), window);
    // chosen() is used as a position in the store's whole list, so it must not count only the rows
    // a search left visible.
    if (picker.exec() == QDialog::Accepted)
        insert(picker.chosen());
}

void SnippetController::showManager()
{
    SnippetManagerDialog manager(snippets->snippets(), window);
    // No call to rebuildMenu() is needed here, as the menu follows the store's signal. Cancelling
    // leaves the store as it was.
    if (manager.exec() == QDialog::Accepted)
        snippets->setSnippets(manager.snippets());
}
