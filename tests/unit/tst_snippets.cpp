// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "settings/snippetstore.h"
#include "snippetsui/snippetmanagerdialog.h"
#include "snippetsui/snippetpicker.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "terminal/terminaltab.h"

Q_DECLARE_METATYPE(QVector<Snippet>)

namespace {

Snippet snippet(const QString &name, const QString &text, const QString &description = QString(),
                bool enter = false)
{
    Snippet result;
    result.name = name;
    result.text = text;
    result.description = description;
    result.endsWithEnter = enter;
    return result;
}

QStringList names(const QVector<Snippet> &snippets)
{
    QStringList list;
    for (const Snippet &each : snippets)
        list << each.name;
    return list;
}

} // namespace

// Saved commands: their file, the picker and the manager, and their way into the terminals.
class TestSnippets : public QObject
{
    Q_OBJECT

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // What a damaged or odd file reads as; nothing in it is lost before the next change, and
    // that change keeps a file that was not JSON aside.
    void fileFaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("not JSON") << QByteArray("ls -la\n{") << QStringList() << true;
        QTest::newRow("an array") << QByteArray("[1, 2]") << QStringList() << true;
        QTest::newRow("empty file") << QByteArray() << QStringList() << true;
        QTest::newRow("snippets not a list")
            << QByteArray(R"({"snippets": {"name": "x", "text": "y"}})") << QStringList() << false;
        QTest::newRow("wrong entries")
            << QByteArray(R"({"snippets": [5, "text", {"name": "no text"}, {"name": 3, "text": "uptime\nw"},
                             {"name": "ok", "text": "df -h", "description": 7, "ends_with_enter": "yes"}]})")
            << QStringList{"uptime", "ok"} << false;
    }

    void fileFaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keptAside);
        const QString path = home->writeFile(".config/Kelvora/snippets.json", content);
        SnippetStore store;
        QCOMPARE(store.filePath(), path);
        QTEST(names(store.snippets()), "names");
        for (const Snippet &each : store.snippets())
            QVERIFY(!each.endsWithEnter && each.description.isEmpty());
        QCOMPARE(readFile(path), content);
        QCOMPARE(store.loadProblem().isEmpty(), !keptAside);

        QVERIFY(store.setSnippets({snippet("new", "echo hi")}));
        const QStringList aside =
            QDir(QFileInfo(path).path()).entryList({"snippets.json.bad-*"}, QDir::Files);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        if (keptAside)
            QCOMPARE(readFile(QFileInfo(path).path() + "/" + aside.first()), content);
        SnippetStore again;
        QCOMPARE(names(again.snippets()), QStringList{"new"});
    }

    // Order, every field, and keys of a newer version survive.
    void roundTrip()
    {
        const QString path = home->writeFile(".config/Kelvora/snippets.json", R"({"later": {"a": 1}})");
        SnippetStore store;
        const QVector<Snippet> list{snippet("b", "tail -f /var/log/syslog", "follow the log", true),
                                    snippet("a", "for h in 1 2; do\n  echo $h\ndone\n")};
        QSignalSpy changed(&store, &SnippetStore::snippetsChanged);
        QVERIFY(store.setSnippets(list));
        QCOMPARE(changed.count(), 1);
        const QVector<Snippet> back = SnippetStore().snippets();
        QCOMPARE(names(back), (QStringList{"b", "a"}));
        QCOMPARE(back.at(0).description, QString("follow the log"));
        QVERIFY(back.at(0).endsWithEnter);
        QCOMPARE(back.at(1).text, list.at(1).text);
        QCOMPARE(
            QJsonDocument::fromJson(readFile(path)).object().value("later").toObject().value("a").toInt(), 1);
    }

    // Typing filters by name, description and text; the arrows move among what is left.
    void pickerFilters()
    {
        SnippetPicker picker({snippet("Disk", "df -h"), snippet("Deploy", "make deploy", "to staging"),
                              snippet("Logs", "journalctl -f"), snippet("Staging db", "psql staging")});
        auto *filter = picker.findChild<QLineEdit *>("snippetFilterEdit");
        auto *list = picker.findChild<QListWidget *>("snippetList");
        QCOMPARE(picker.chosen(), 0);
        QTest::keyClicks(filter, "STAG");
        QStringList shown;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                shown << list->item(row)->text();
        }
        QCOMPARE(shown, (QStringList{QString::fromUtf8("Deploy \u2014 to staging"), "Staging db"}));
        QCOMPARE(picker.chosen(), 1);
        QTest::keyClick(filter, Qt::Key_Down);
        QCOMPARE(picker.chosen(), 3);
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        filter->setText("nothing like it");
        QCOMPARE(picker.chosen(), -1);
    }

    // Add, edit, reorder and delete, and OK refuses a snippet without text.
    void managerEdits()
    {
        SnippetManagerDialog manager({snippet("one", "echo 1"), snippet("two", "echo 2")});
        auto *list = manager.findChild<QListWidget *>("snippetManagerList");
        manager.findChild<QPushButton *>("addSnippetButton")->click();
        QCOMPARE(list->currentRow(), 2);
        auto *name = manager.findChild<QLineEdit *>("snippetNameEdit");
        name->selectAll();
        QTest::keyClicks(name, "three");
        manager.findChild<QPlainTextEdit *>("snippetTextEdit")->setPlainText("echo 3");
        manager.findChild<QPushButton *>("moveSnippetUpButton")->click();
        manager.findChild<QPushButton *>("moveSnippetUpButton")->click();
        QCOMPARE(list->currentRow(), 0);
        list->setCurrentRow(2);
        manager.findChild<QPushButton *>("deleteSnippetButton")->click();
        QCOMPARE(names(manager.snippets()), (QStringList{"three", "one"}));
        QCOMPARE(manager.snippets().at(0).text, QString("echo 3"));
        QCOMPARE(list->item(0)->text(), QString("three"));
    }

    // A snippet goes the way of a paste: into the focused pane, and with broadcast on into every
    // pane of the tab; several lines go bracketed where the program asked for it.
    void pasteReachesBroadcastPanes()
    {
        Settings settings;
        settings.setValue(SettingKeys::shell, QStringLiteral("/bin/sh"));
        SessionTabManager tabs(&settings, nullptr);
        tabs.resize(900, 500);
        tabs.show();
        const QString out = home->path() + "/out";
        QDir().mkpath(out);
        // Each pane writes the lines it reads to a file of its own; the first to start turns on
        // bracketed paste, as bash does at its prompt.
        const QString collector = writeScript(
            home->path() + "/collect",
            QStringLiteral("mkdir '%1'/first 2>/dev/null && printf '\\033[?2004h'\n"
                           "touch '%1'/$$.ready\n"
                           "while IFS= read -r line; do printf '%s\\n' \"$line\" >> '%1'/$$.out; done\n")
                .arg(out)
                .toUtf8());
        TerminalSession *first = tabs.newTerminalTab(collector, QString());
        TerminalSession *second = tabs.splitCurrent(Qt::Horizontal);
        QCOMPARE(tabs.currentSession(), second);
        tabs.setBroadcasting(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(QDir(out).entryList({"*.ready"}, QDir::Files).size(), 2,
                                  scaledTimeout(20000));
        QTRY_VERIFY_WITH_TIMEOUT(first->pastesBracketed() != second->pastesBracketed(), scaledTimeout(20000));
        TerminalSession *bracketed = first->pastesBracketed() ? first : second;
        TerminalSession *plain = bracketed == first ? second : first;

        const auto files = [&out] {
            QStringList contents;
            for (const QString &name : QDir(out).entryList({"*.out"}, QDir::Files))
                contents << QString::fromUtf8(readFile(out + "/" + name));
            // Named by process ids, so in no particular order.
            contents.sort();
            return contents;
        };
        // Each pane gets the paste as its own program asked for it, whichever pane has the focus:
        // the bracketed one reads the two lines as one paste, the other as typed lines.
        tabs.tabAt(0)->focusSession(plain);
        plain->pasteText("uptime\nfree -m\n", true);
        QTRY_COMPARE_WITH_TIMEOUT(files(),
                                  (QStringList{"\x1b[200~uptime\nfree -m\x1b[201~\n", "uptime\nfree -m\n"}),
                                  scaledTimeout(20000));
        // Without Enter the text waits on the line, and the next one joins it.
        tabs.tabAt(0)->focusSession(bracketed);
        bracketed->pasteText("df", false);
        bracketed->pasteText(" -h", true);
        QTRY_COMPARE_WITH_TIMEOUT(
            files(),
            (QStringList{"\x1b[200~uptime\nfree -m\x1b[201~\n\x1b[200~df\x1b[201~\x1b[200~ -h\x1b[201~\n",
                         "uptime\nfree -m\ndf -h\n"}),
            scaledTimeout(20000));
    }

private:
    std::unique_ptr<TestHome> home;
};

QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
