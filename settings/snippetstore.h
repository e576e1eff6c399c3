// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// A saved command the user pastes into terminals.
struct Snippet
{
    QString name;
    QString text;
    QString description;
    // Enter follows the text, so it runs; otherwise it is left on the line for editing.
    bool endsWithEnter = false;
};

// The snippets, in snippets.json in the configuration folder, in the user's order. Written as
// the other files are (JsonFile: atomic, under a lock, a file that is not JSON kept aside).
class SnippetStore : public QObject
{
    Q_OBJECT
public:
    // An empty path: snippets.json in the configuration folder.
    explicit SnippetStore(const QString &path = QString(), QObject *parent = nullptr);

    // Reads the file again; a missing or unusable file gives no snippets.
    void load();
    const QVector<Snippet> &snippets() const { return list; }
    // Replaces the whole list (the manager's add, edit, delete and reorder). The list is kept
    // in memory also when the write fails; false then.
    bool setSnippets(const QVector<Snippet> &snippets);

    // What the file held when last read could not be used: empty, or why.
    QString loadProblem() const { return problem; }
    QString filePath() const { return path; }

    // Longest text kept of a snippet; a longer one in the file is cut.
    static constexpr int maximumTextLength = 64 * 1024;

signals:
    void snippetsChanged();

private:
    QString path;
    QVector<Snippet> list;
    QString problem;
};
