// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class QMenu;
class QWidget;
class SessionTabManager;
class SnippetStore;

// The Snippets menu: an entry per snippet, the quick picker and the manager. A chosen snippet
// is pasted into the focused pane, and so, while its tab broadcasts, into every pane.
class SnippetController : public QObject
{
    Q_OBJECT
public:
    // `store` empty: snippets.json in the configuration folder.
    SnippetController(SessionTabManager *tabs, QWidget *window);

    QMenu *menu() const { return snippetsMenu; }
    SnippetStore *store() const { return snippets; }

    // Pastes the snippet at `index` of the store into the focused pane.
    void insert(int index);
    void showPicker();
    void showManager();

private:
    void rebuildMenu();

    SessionTabManager *tabs;
    QWidget *window;
    SnippetStore *snippets;
    QMenu *snippetsMenu;
};
