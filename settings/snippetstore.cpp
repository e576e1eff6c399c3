// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "snippetstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include "settings/jsonfile.h"
#include "settings/settings.h"

namespace {

// Entries that are no object, or hold no text, are left out; other wrong types read as empty.
QVector<Snippet> snippetsFromJson(const QJsonObject &root)
{
    QVector<Snippet> result;
    for (const QJsonValue &value : root.value(QLatin1String("snippets")).toArray()) {
        // An entry of another type becomes an empty object here, so its text reads as empty and
        // the check below drops it.
        const QJsonObject object = value.toObject();
        Snippet snippet;
        snippet.text = object.value(QLatin1String("text")).toString().left(SnippetStore::maximumTextLength);
        if (snippet.text.isEmpty())
            continue;
        // Line breaks and runs of blanks shrink to one space, so a name of blanks alone counts as
        // missing.
        snippet.name = object.value(QLatin1String("name")).toString().simplified();
        // A snippet is listed by its name; one without is listed by its first line.
        if (snippet.name.isEmpty())
            snippet.name = snippet.text.section(QLatin1Char('\n'), 0, 0).simplified().left(60);
        snippet.description = object.value(QLatin1String("description")).toString();
        snippet.endsWithEnter = object.value(QLatin1String("ends_with_enter")).toBool(false);
        result.append(snippet);
    }
    return result;
}

// The key names must match those snippetsFromJson() reads.
QJsonArray toJson(const QVector<Snippet> &snippets)
{
    QJsonArray array;
    for (const Snippet &snippet : snippets) {
        QJsonObject object{{QStringLiteral("name"), snippet.name},
                           {QStringLiteral("text"), snippet.text},
                           {QStringLiteral("ends_with_enter"), snippet.endsWithEnter}};
        // A missing description reads back as empty, so leaving it out loses nothing.
        if (!snippet.description.isEmpty())
            object.insert(QStringLiteral("description"), snippet.description);
        array.append(object);
    }
    return array;
}

} // namespace

SnippetStore::SnippetStore(const QString &path, QObject *parent)
    : QObject(parent), path(path.isEmpty() ? Settings::configDir() + QStringLiteral("/snippets.json") : path)
{
    // The signal load() emits here comes before anything can be connected to it; the creator has
    // to read snippets() itself.
    load();
}

void SnippetStore::load()
{
    const JsonFile::ReadResult file = JsonFile::read(path);
    // Statuses other than Ok, Malformed and Unreadable give an empty list with no problem
    // reported.
    list = file.status == JsonFile::Status::Ok ? snippetsFromJson(file.object) : QVector<Snippet>();
    problem.clear();
    if (file.status == JsonFile::Status::Malformed)
        problem = QStringLiteral("%1 is not a snippets file; it is kept aside at the next change.").arg(path);
    else if (file.status == JsonFile::Status::Unreadable)
        problem = QStringLiteral("%1 cannot be read.").arg(path);
    emit snippetsChanged();
}

bool SnippetStore::setSnippets(const QVector<Snippet> &snippets)
{
    // Set before the write, because the lambda below serializes the member, not the argument.
    list = snippets;
    bool written = false;
    // Other keys of the file, from a newer version, stay as they are.
    JsonFile::modify(
        path, QJsonObject{{QStringLiteral("version"), 1}},
        [this](QJsonObject &root) { root.insert(QStringLiteral("snippets"), toJson(list)); }, &written);
    // After a failed write the reason from the last load still stands.
    if (written)
        problem.clear();
    // Emitted after a failed write too, since the list in memory has changed either way.
    emit snippetsChanged();
    return written;
}
