// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <functional>
#include <thread>

#include "settings/jsonfile.h"
#include "settings/settings.h"
#include "settings/settingschange.h"
#include "support/filewrites.h"
#include "support/testdeadline.h"
#include "support/testenv.h"

namespace {

// A named setting seen through Settings' typed members.
struct TypedKey
{
    // The name under which the setting is stored in the file, as a QString for comparing with the
    // member names of the parsed JSON.
    QString key;
    // Results are wrapped in QVariant so that one table column can hold the expected text, flag,
    // number or list.
    std::function<QVariant(const Settings &)> read;
    // Converts the QVariant to the setting's own type before storing it, so the table may give a
    // plain int where the setting holds a wider number.
    std::function<void(Settings &, const QVariant &)> write;
};

// Overloading on the key's type picks the conversions at compile time. The lambdas capture the key
// by value, so the result stays usable after the argument is gone.
TypedKey typed(const SettingKeys::Text &key)
{
    return {QString::fromLatin1(key.key), [key](const Settings &s) { return QVariant(s.value(key)); },
            [key](Settings &s, const QVariant &v) { s.setValue(key, v.toString()); }};
}

TypedKey typed(const SettingKeys::Flag &key)
{
    return {QString::fromLatin1(key.key), [key](const Settings &s) { return QVariant(s.value(key)); },
            [key](Settings &s, const QVariant &v) { s.setValue(key, v.toBool()); }};
}

// Numbers pass through toLongLong, not toInt, so values such as 5e15 are not cut to 32 bits.
TypedKey typed(const SettingKeys::Number &key)
{
    return {QString::fromLatin1(key.key), [key](const Settings &s) { return QVariant(s.value(key)); },
            [key](Settings &s, const QVariant &v) { s.setValue(key, v.toLongLong()); }};
}

TypedKey typed(const SettingKeys::List &key)
{
    return {QString::fromLatin1(key.key), [key](const Settings &s) { return QVariant(s.value(key)); },
            [key](Settings &s, const QVariant &v) { s.setValue(key, v.toStringList()); }};
}

} // namespace

// Lets TypedKey be a column type for QTest::addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TypedKey)

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Parses the file anew on each call, so tests compare what is on disk and not what a Settings
    // object remembers. Content that is not a JSON object gives an empty QJsonObject, whose
    // lookups come back undefined.
    static QJsonObject fileObject()
    {
        return QJsonDocument::fromJson(readFile(Settings::filePath())).object();
    }
    // Makes the store write its file through a key other than `key`.
    static void writeAnother(Settings &settings, const QString &key)
    {
        // The two window keys stand in for each other: when windowState itself is under test,
        // windowGeometry is written instead, so the key under test is never set by this helper.
        if (key == QLatin1String(SettingKeys::windowState.key))
            settings.setValue(SettingKeys::windowGeometry, QString());
        else
            settings.setValue(SettingKeys::windowState, QString());
    }

private slots:
    void freshStartReadsDefaultsWithoutWriting()
    {
        // Declared before the Settings object here and in the other tests, so the home exists when
        // the store is built and is destroyed after it.
        TestHome home;
        Settings settings;
        QCOMPARE(settings.value(SettingKeys::theme), QString("Dark"));
        // value() gives a qint64 for number keys, and QCOMPARE needs both sides to have the same
        // type, hence the cast.
        QCOMPARE(int(settings.value(SettingKeys::fontSize)), 11);
        QCOMPARE(settings.value(SettingKeys::restoreWorkspace), true);
        QCOMPARE(settings.value(SettingKeys::updateLeftover), QString());
        // Reading alone must not even create the configuration folder.
        QVERIFY(!QFileInfo::exists(home.configDir()));
    }

    // Setting a single key on a fresh home puts the whole set of defaults on disk, while the
    // announcement names just the key that changed.
    void firstWriteHoldsAllDefaults()
    {
        TestHome home;
        Settings settings;
        QSignalSpy spy(&settings, &Settings::settingsChanged);
        settings.setValue(SettingKeys::zoomLevel, 2);
        const QJsonObject saved = fileObject();
        // The 27 rows that namedKeysMatchTheFile_data marks as being in a fresh file, plus two
        // keys that have no row there. Adding or dropping a default means changing this number.
        QCOMPARE(saved.size(), 29);
        // The count alone would not notice one key swapped for another; the loop does, and puts
        // the missing key's name in the failure message.
        for (const QString &key : Settings::defaults().keys())
            QVERIFY2(saved.contains(key), qPrintable(key));
        QCOMPARE(saved.value("zoom_level").toInt(), 2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{"zoom_level"});
        QCOMPARE(int(settings.value(SettingKeys::zoomLevel)), 2);
        // Indented, one member per line.
        QVERIFY(readFile(Settings::filePath()).contains("\n    \"zoom_level\": 2"));
    }

    void fileValuesWinAndUnknownKeysSurvive()
    {
        TestHome home;
        home.writeFile(".config/Kelvora/settings.json",
                       R"({"theme": "Nord", "my_extra": [1, 2], "font_size": "big"})");
        Settings settings;
        QCOMPARE(settings.value(SettingKeys::theme), QString("Nord"));
        // A key missing from the file falls back to its default, just as on a fresh start.
        QCOMPARE(int(settings.value(SettingKeys::scrollbackLines)), 10000);
        QCOMPARE(int(settings.value(SettingKeys::fontSize)), 11); // not a number: the default
        // Changing an unrelated key forces a rewrite of the file, which must carry along both the
        // theme it already held and a member the store has no key for.
        settings.setValue(SettingKeys::cursorBlink, false);
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("my_extra").toArray().size(), 2);
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("cursor_blink").toBool(), false);
    }

    // Qt Test runs a slot named with the suffix _data first and then calls the slot without the
    // suffix once for each row.
    void unusableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array root") << QByteArray("[1, 2, 3]");
        QTest::newRow("typo") << QByteArray("{\"theme\": \"Nord\",, }");
        // A file that exists but holds nothing counts as unusable, unlike a missing file, and is
        // kept aside as well.
        QTest::newRow("empty") << QByteArray("");
        // The length is given because the data starts with a NUL byte; without it the constructor
        // would stop there and this row would repeat the empty one.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    // Content that cannot be used reads as defaults, and the first change replaces it with a good
    // file, but only with the old bytes saved beside it under another name.
    void unusableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        home.writeFile(".config/Kelvora/settings.json", content);
        Settings settings;
        QCOMPARE(settings.value(SettingKeys::theme), QString("Dark"));
        settings.setValue(SettingKeys::theme, "Nord");
        QCOMPARE(fileObject().value("theme").toString(), QString("Nord"));
        const QStringList aside = QDir(home.configDir()).entryList({"settings.json.bad-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // Compared byte for byte, so the copy has to be the raw content and not a re-encoded form
        // of it.
        QCOMPARE(readFile(home.configDir() + "/" + aside.first()), content);
        // Once replaced by a good file, later writes make no further copies.
        settings.setValue(SettingKeys::theme, "Dracula");
        QCOMPARE(QDir(home.configDir()).entryList({"settings.json.bad-*"}, QDir::Files).size(), 1);
    }

    void unreadableFileIsNeverReplaced()
    {
        TestHome home;
        // A folder where the file should be: it cannot be read, and no copy can be made of it.
        home.writeFile(".config/Kelvora/settings.json/keep-me", "precious");
        // The reporter is reached through a static call and not through a Settings object, so the
        // spy can be in place before the store is built and would also catch a report made during
        // construction.
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        Settings settings;
        settings.setValue(SettingKeys::theme, "Nord");
        // The refused write does not undo the change: the new value still answers from memory, and
        // the failure is reported once.
        QCOMPARE(settings.value(SettingKeys::theme), QString("Nord"));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(readFile(Settings::filePath() + "/keep-me"), QByteArray("precious"));
    }

    // Listeners hear of what differs; the file still gets the value.
    void unchangedValueIsWrittenButNotAnnounced()
    {
        TestHome home;
        Settings settings;
        settings.setValue(SettingKeys::theme, "Dark");
        // Deleting the file makes the next write visible: if the file is back afterwards, the
        // store wrote it even though the value was the same.
        QFile::remove(Settings::filePath());
        QSignalSpy spy(&settings, &Settings::settingsChanged);
        settings.setValue(SettingKeys::theme, "Dark");
        QVERIFY(QFileInfo::exists(Settings::filePath()));
        QCOMPARE(spy.count(), 0);
    }

    // Several values of every kind are one locked write and one announcement naming exactly
    // the keys whose value is new.
    void changeIsOneWriteAndOneAnnouncement()
    {
        TestHome home;
        Settings settings;
        // Creates the file before the write counter starts, so that the count covers the change
        // below and nothing earlier.
        settings.setValue(SettingKeys::theme, "Dark");
        FileWrites writes(Settings::filePath());
        QVERIFY(writes.isWatching());
        QSignalSpy spy(&settings, &Settings::settingsChanged);
        SettingsChange change;
        // Eight calls on seven keys, of which five end up new. Font size 200 is cut to 72,
        // cursor_style equals its default, and zoom_level goes to 3 and then 0, where the last
        // call wins and matches the stored 0.
        change.set(SettingKeys::theme, "Nord")
            .set(SettingKeys::fontSize, 200) // lands on the bound
            .set(SettingKeys::lastUpdateCheck, qint64(5e15))
            .set(SettingKeys::quickConnectRecent, {"ops@web-01"})
            .set(SettingKeys::cursorBlink, false)
            .set(SettingKeys::cursorStyle, "block") // as it was
            .set(SettingKeys::zoomLevel, 3)
            .set(SettingKeys::zoomLevel, 0); // set twice, back to what it was
        settings.apply(change);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(spy.count(), 1);
        // The names arrive in alphabetical order, not in the order of the set calls, and without
        // cursor_style and zoom_level.
        QCOMPARE(
            spy.at(0).at(0).toStringList(),
            (QStringList{"cursor_blink", "font_size", "last_update_check", "quick_connect_recent", "theme"}));
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("font_size").toInt(), 72);
        // JSON numbers are read back as doubles. 5e15 lies below 2^53, so it survives the trip
        // exactly.
        QCOMPARE(saved.value("last_update_check").toDouble(), 5e15);
        QCOMPARE(saved.value("quick_connect_recent").toArray().size(), 1);
        QCOMPARE(saved.value("cursor_blink").toBool(), false);
        QCOMPARE(saved.value("zoom_level").toInt(), 0);
        QCOMPARE(int(settings.value(SettingKeys::fontSize)), 72);

        // Nothing to store: no write, no announcement.
        settings.apply(SettingsChange());
        QCOMPARE(writes.count(), 1);
        QCOMPARE(spy.count(), 1);
    }

    // The three rows give the order of preference: the stored setting, then the SHELL variable,
    // then a fixed path.
    void shellProgram_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("expected");
        QTest::newRow("setting wins") << "/usr/bin/fish" << QByteArray("/bin/zsh") << "/usr/bin/fish";
        QTest::newRow("from SHELL") << "" << QByteArray("/bin/zsh") << "/bin/zsh";
        QTest::newRow("fallback") << "" << QByteArray() << "/bin/bash";
    }

    void shellProgram()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, env);
        QFETCH(QString, expected);
        TestHome home;
        const QByteArray oldShell = qgetenv("SHELL");
        // An empty column means that the variable is not set at all, which is the case the
        // fallback row needs.
        if (env.isEmpty())
            qunsetenv("SHELL");
        else
            qputenv("SHELL", env);
        Settings settings;
        // Left untouched when the row has no setting, so shellProgram() sees the default.
        if (!setting.isEmpty())
            settings.setValue(SettingKeys::shell, setting);
        QCOMPARE(settings.shellProgram(), expected);
        qputenv("SHELL", oldShell);
    }

    void twoInstancesDoNotRevertEachOther()
    {
        TestHome home;
        Settings first;
        Settings second;
        first.setValue(SettingKeys::theme, "Nord");
        second.setValue(SettingKeys::fontSize, 14);
        // At this point the first instance still remembers font size 11. Its write has to start
        // from the file's present content, or the 14 stored by the second instance would be lost.
        first.setValue(SettingKeys::cursorStyle, "bar");
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("font_size").toInt(), 14);
        QCOMPARE(saved.value("cursor_style").toString(), QString("bar"));
        // Each instance answers from what it has seen.
        QCOMPARE(second.value(SettingKeys::theme), QString("Nord"));
        QCOMPARE(int(first.value(SettingKeys::fontSize)), 14);
    }

    // Another instance in the middle of its own change: ours waits for it, then keeps what
    // it wrote.
    void changeWaitsForAnotherWriter()
    {
        TestHome home;
        Settings settings;
        settings.setValue(SettingKeys::theme, "Nord");
        // The lock's name is the settings path plus ".lock", the same file the store locks; with
        // another name the two writers would not hold each other up.
        QLockFile other(Settings::filePath() + ".lock");
        // A timeout of 0 means one attempt without waiting, so the test fails at once if the lock
        // is already held.
        QVERIFY(other.tryLock(0));
        // The other instance read the file when it took the lock, and writes a moment later.
        QJsonObject theirs = fileObject();
        theirs.insert("font_size", 14);
        // The thread uses the object and the lock by reference, so it must be joined before either
        // goes out of scope. It writes first and unlocks afterwards, so the waiting side finds the
        // finished file.
        std::thread writer([&theirs, &other] {
            QThread::msleep(200);
            JsonFile::write(Settings::filePath(), theirs);
            other.unlock();
        });
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        // Blocks until the thread unlocks. Without the wait this write would land first and be
        // overwritten by theirs, losing cursor_style; had the file been read before the lock was
        // obtained, font_size would go back to 11.
        settings.setValue(SettingKeys::cursorStyle, "bar");
        writer.join();
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("font_size").toInt(), 14);
        QCOMPARE(saved.value("cursor_style").toString(), QString("bar"));
        QCOMPARE(int(settings.value(SettingKeys::fontSize)), 14);
        // Having to wait for a lock that is released in time does not count as a failure.
        QCOMPARE(failures.count(), 0);
    }

    // A lock that stays taken: the change gives up on the file, which keeps the other's
    // content, and stays in memory until a later write gets the lock.
    void lockKeptTooLongLeavesFileAndKeepsChange()
    {
        TestHome home;
        Settings settings;
        settings.setValue(SettingKeys::theme, "Dark");
        const QByteArray before = readFile(Settings::filePath());
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        QSignalSpy changes(&settings, &Settings::settingsChanged);
        {
            // Lives only in this block: its destructor releases the lock at the closing brace,
            // which is what lets the later write succeed.
            QLockFile other(Settings::filePath() + ".lock");
            QVERIFY(other.tryLock(0));
            // Returns once the store has given up waiting. The value and its announcement are in
            // place by then, although the file has not been touched.
            settings.setValue(SettingKeys::theme, "Nord");
            QCOMPARE(settings.value(SettingKeys::theme), QString("Nord"));
            QCOMPARE(changes.count(), 1);
            QCOMPARE(readFile(Settings::filePath()), before);
            QCOMPARE(failures.count(), 1);
            QCOMPARE(failures.at(0).at(0).toString(), Settings::filePath());
            // The report's first argument is the settings path and the second is the message,
            // which must name the lock file so that a user can find what is in the way.
            QVERIFY(failures.at(0).at(1).toString().contains(Settings::filePath() + ".lock"));
        }
        // Only the font size is set here, yet the theme from the failed attempt must reach the
        // file with it.
        settings.setValue(SettingKeys::fontSize, 15);
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("font_size").toInt(), 15);
    }

    // A lock left by a writer that crashed or hangs does not keep changes out.
    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<bool>("holderEnded");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("empty");
        QTest::newRow("its process ended") << true << false << false;
        QTest::newRow("older than any change takes") << false << true << false;
        // A writer killed between creating the lock and writing its process id into it.
        QTest::newRow("left empty just now") << false << false << true;
    }
    void staleLockIsTakenOver()
    {
        QFETCH(bool, holderEnded);
        QFETCH(bool, old);
        QFETCH(bool, empty);
        TestHome home;
        Settings settings;
        settings.setValue(SettingKeys::theme, "Dark");
        const QString lockPath = Settings::filePath() + ".lock";
        // A real lock's contents, which name the process holding it on the first line.
        QByteArray contents;
        {
            // Taken just to learn the format. The contents must be read while it is held, because
            // QLockFile deletes the file when it unlocks.
            QLockFile real(lockPath);
            QVERIFY(real.tryLock(0));
            contents = readFile(lockPath);
        }
        // Without a newline indexOf would give -1, and the replacement of the first line below
        // would not cut anything off.
        QVERIFY(contents.contains('\n'));
        if (holderEnded) {
            // Running a short process to its end yields a process id that really existed and is
            // now gone.
            QProcess ended;
            ended.start("true", QStringList());
            QVERIFY(ended.waitForStarted(scaledTimeout(30000)));
            // Must be read before the process is waited for, since QProcess gives 0 once it has
            // finished. Waiting also reaps the child, which would otherwise linger as a zombie
            // whose id still exists.
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished(scaledTimeout(30000)));
            // mid() starts at the newline itself, so only the first line is exchanged:
            // "812\nname\n" with id 977 becomes "977\nname\n".
            contents = QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
        }
        if (empty)
            contents.clear();
        // Written as a plain file and not through QLockFile, so that nothing holds it; it merely
        // looks like a lock left behind.
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(contents), qint64(contents.size()));
        // Flushed before the time is set, because buffered bytes written later would move the
        // modification time back to now.
        QVERIFY(lock.flush());
        // In this row the lock still names the running test process, so its age of 60 seconds is
        // the only thing that marks it as stale.
        if (old)
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        lock.close();

        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        settings.setValue(SettingKeys::theme, "Nord");
        QCOMPARE(fileObject().value("theme").toString(), QString("Nord"));
        QCOMPARE(failures.count(), 0);
        QVERIFY(!QFileInfo::exists(lockPath)); // taken over, and let go
    }

    void failedWriteKeepsValueAndIsReportedOnce()
    {
        TestHome home;
        // The configuration folder's parent is a file, so nothing can be created below it.
        home.writeFile("blocker", "not a directory");
        // Set before the store is built, so that its path leads below a plain file and each
        // attempt to write fails.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/blocker").toLocal8Bit());
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        Settings settings;
        QSignalSpy changes(&settings, &Settings::settingsChanged);
        // Both changes fail to reach the disk and both are announced, but the failure is reported
        // only once and not again for the second write.
        settings.setValue(SettingKeys::theme, "Nord");
        settings.setValue(SettingKeys::fontSize, 15);
        QCOMPARE(settings.value(SettingKeys::theme), QString("Nord"));
        QCOMPARE(int(settings.value(SettingKeys::fontSize)), 15);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), Settings::filePath());
        // The wording comes from the failed operation, so the test asks only that there is some
        // text.
        QVERIFY(!failures.at(0).at(1).toString().isEmpty());
    }

    void changesThatCouldNotBeWrittenAreKept()
    {
        TestHome home;
        Settings settings;
        settings.setValue(SettingKeys::theme, "Dark");
        // Kept to show that a failed attempt leaves the old file whole, neither shortened nor half
        // replaced.
        const QByteArray before = readFile(Settings::filePath());
        {
            // The file exists and reads fine, but no write can land (a full disk).
            FileSizeLimit full(16);
            QSignalSpy changes(&settings, &Settings::settingsChanged);
            settings.apply(SettingsChange()
                               .set(SettingKeys::theme, "Nord")
                               .set(SettingKeys::fontSize, 15)
                               .set(SettingKeys::cursorStyle, "bar"));
            QCOMPARE(readFile(Settings::filePath()), before);
            // The window takes the change all the same.
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes.at(0).at(0).toStringList(), (QStringList{"cursor_style", "font_size", "theme"}));
        }
        QCOMPARE(settings.value(SettingKeys::theme), QString("Nord"));
        QCOMPARE(int(settings.value(SettingKeys::fontSize)), 15);
        QCOMPARE(settings.value(SettingKeys::cursorStyle), QString("bar"));

        // The limit ended with the block above. This write of a fourth key must also bring the
        // three changes that were held in memory.
        settings.setValue(SettingKeys::cursorBlink, false);
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("font_size").toInt(), 15);
        QCOMPARE(saved.value("cursor_style").toString(), QString("bar"));
        QCOMPARE(saved.value("cursor_blink").toBool(), false);
    }

    void valuesFromElsewhereAreAnnounced()
    {
        TestHome home;
        // Both instances are built before anything is written, so the first has seen none of the
        // second's three changes when it makes its own.
        Settings first;
        Settings second;
        second.setValue(SettingKeys::theme, "Light");
        second.setValue(SettingKeys::fontSize, 14);
        second.setValue(SettingKeys::scrollbackLines, 500);
        QSignalSpy spy(&first, &Settings::settingsChanged);
        // Our scrollback is laid over theirs, so it is not news here.
        first.apply(SettingsChange()
                        .set(SettingKeys::cursorStyle, "bar")
                        .set(SettingKeys::scrollbackLines, 10000)
                        .set(SettingKeys::cursorBlink, true));
        // Seen from the first instance, theme goes from Dark to Light, font_size from 11 to 14 and
        // cursor_style from block to bar. Scrollback was 10000 and is 10000 again, and
        // cursor_blink was already true.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{"cursor_style", "font_size", "theme"}));
        QCOMPARE(first.value(SettingKeys::theme), QString("Light"));
        QCOMPARE(int(first.value(SettingKeys::fontSize)), 14);
        QCOMPARE(int(first.value(SettingKeys::scrollbackLines)), 10000);
        QCOMPARE(fileObject().value("scrollback_lines").toInt(), 10000);

        // Only theirs changed: theirs is still named.
        second.setValue(SettingKeys::theme, "Nord");
        // The cursor style is already "bar", but the value is written all the same, and that write
        // is when the first instance learns of the other's theme.
        first.setValue(SettingKeys::cursorStyle, "bar");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{"theme"});
    }

    // Every named setting against the file format, which is fixed: its key, the value a fresh
    // file holds, reading and writing a stored value, and for numbers the range they land in.
    void namedKeysMatchTheFile_data()
    {
        QTest::addColumn<TypedKey>("named");
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("sample");
        // Numbers: the range, or no range (invalid bounds): then even a far-off value stays.
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<bool>("inFreshFile");
        using namespace SettingKeys;
        // An invalid QVariant marks a setting without bounds. It is named so that rows can skip
        // the bounds and still pass the last argument.
        const QVariant none;
        // The sample must differ from the fallback, because the test writes the fallback over the
        // sample and expects exactly one announcement.
        auto row = [&](const char *name, const TypedKey &named, const char *fileKey, const QVariant &fallback,
                       const QVariant &sample, const QVariant &minimum = QVariant(),
                       const QVariant &maximum = QVariant(), bool inFreshFile = true) {
            QTest::newRow(name) << named << QString(fileKey) << fallback << sample << minimum << maximum
                                << inFreshFile;
        };
        row("fontFamily", typed(fontFamily), "font_family", QString("Monospace"),
            QString("DejaVu Sans Mono"));
        row("fontSize", typed(fontSize), "font_size", 11, 14, 6, 72);
        row("theme", typed(theme), "theme", QString("Dark"), QString("Nord"));
        row("scrollbackLines", typed(scrollbackLines), "scrollback_lines", 10000, 2500, 100, 100000);
        row("cursorStyle", typed(cursorStyle), "cursor_style", QString("block"), QString("bar"));
        row("cursorBlink", typed(cursorBlink), "cursor_blink", true, false);
        row("shell", typed(shell), "shell", QString(), QString("/bin/zsh"));
        row("confirmCloseRunning", typed(confirmCloseRunning), "confirm_close_running", true, false);
        // The member's name and the file's key differ here and in the next row. The key is part of
        // the file format, so it stays as it is even if the member is renamed.
        row("autoSaveWorkspace", typed(autoSaveWorkspace), "auto_save_session", true, false);
        row("restoreWorkspace", typed(restoreWorkspace), "restore_session", true, false);
        row("showSplash", typed(showSplash), "show_splash", true, false);
        row("markTabActivity", typed(markTabActivity), "mark_tab_activity", true, false);
        row("markTabBell", typed(markTabBell), "mark_tab_bell", true, false);
        row("ctrlCopyPaste", typed(ctrlCopyPaste), "ctrl_copy_paste", true, false);
        row("f10OpensMenu", typed(f10OpensMenu), "f10_opens_menu", true, false);
        row("confirmMultilinePaste", typed(confirmMultilinePaste), "confirm_multiline_paste", true, false);
        row("windowGeometry", typed(windowGeometry), "window_geometry", QString(), QString("AdnQywADAAA="));
        row("windowState", typed(windowState), "window_state", QString(), QString("AAAA/wAAAAD9"));
        row("zoomLevel", typed(zoomLevel), "zoom_level", 0, -3, -10, 30);
        row("terminalPadding", typed(terminalPadding), "terminal_padding", 4, 9, 0, 32);
        // Has no bounds, so the far-off values are tried on it and must come back unchanged.
        row("lastUpdateCheck", typed(lastUpdateCheck), "last_update_check", 0, qint64(1800000000));
        row("defaultSshIdentityFile", typed(defaultSshIdentityFile), "default_ssh_identity_file", QString(),
            QString("~/.ssh/id_work"));
        row("sshConnectTimeout", typed(sshConnectTimeout), "ssh_connect_timeout", 15, 5, 0, 3600);
        row("sshServerAliveInterval", typed(sshServerAliveInterval), "ssh_server_alive_interval", 30, 0, 0,
            3600);
        row("sshConnectionGrace", typed(sshConnectionGrace), "ssh_connection_grace", 60, 0, 0, 3600);
        row("runCommandTimeout", typed(runCommandTimeout), "run_command_timeout", 60, 120, 1, 86400);
        row("runCommandParallel", typed(runCommandParallel), "run_command_parallel", 8, 3, 1, 64);
        // This row and the two after it pass false: their keys have a default for readers but
        // enter the file only when they are set.
        row("updateLeftover", typed(updateLeftover), "update_leftover", QString(),
            QString("/tmp/kelvora-update-abc"), none, none, false);
        row("sshSessionOrder", typed(sshSessionOrder), "ssh_session_order", QString("manual"),
            QString("name"), none, none, false);
        row("quickConnectRecent", typed(quickConnectRecent), "quick_connect_recent", QStringList(),
            QStringList{"ops@web-01", "db-02:2222"}, none, none, false);
    }

    void namedKeysMatchTheFile()
    {
        QFETCH(TypedKey, named);
        QFETCH(QString, fileKey);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, sample);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        QFETCH(bool, inFreshFile);
        QCOMPARE(named.key, fileKey);
        const QString file = ".config/Kelvora/settings.json";
        // Builds a file with the tested key as its only member, so the other keys fall back to
        // their defaults.
        auto stored = [&](const QJsonValue &value) {
            return QJsonDocument(QJsonObject{{fileKey, value}}).toJson();
        };
        {
            TestHome home;
            Settings settings;
            QCOMPARE(named.read(settings), fallback);
            // Makes the file appear without setting the tested key, which shows what the store
            // puts there by itself.
            writeAnother(settings, fileKey);
            const QJsonObject saved = fileObject();
            QCOMPARE(saved.contains(fileKey), inFreshFile);
            if (inFreshFile)
                QCOMPARE(saved.value(fileKey), QJsonValue::fromVariant(fallback));
        }
        {
            TestHome home;
            home.writeFile(file, stored(QJsonValue::fromVariant(sample)));
            Settings settings;
            QCOMPARE(named.read(settings), sample);
            QSignalSpy spy(&settings, &Settings::settingsChanged);
            named.write(settings, fallback);
            // An explicit write stores the key even when the value equals its default, including
            // the keys that a fresh file leaves out.
            QCOMPARE(fileObject().value(fileKey), QJsonValue::fromVariant(fallback));
            QCOMPARE(named.read(settings), fallback);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{fileKey});
        }
        // The kind of setting is told from the sample's type; text, flags and lists have no range
        // and end here.
        if (sample.userType() != QMetaType::Int && sample.userType() != QMetaType::LongLong)
            return;
        // Stored value and where it lands, in the file as well as for readers.
        QVector<QPair<double, qint64>> cases = {{5e15, qint64(5e15)}, {-5e15, qint64(-5e15)}};
        // Tries each bound and the value one step outside it. For font size, 6 to 72, that gives 5
        // to 6, 6 to 6, 72 to 72 and 73 to 72.
        if (minimum.isValid()) {
            const qint64 low = minimum.toLongLong(), high = maximum.toLongLong();
            cases = {
                {double(low - 1), low}, {double(low), low}, {double(high), high}, {double(high + 1), high}};
        }
        for (const auto &c : qAsConst(cases)) {
            // A new home for each case, so no file or store carries over from the one before.
            TestHome home;
            home.writeFile(file, stored(c.first));
            Settings settings;
            QCOMPARE(named.read(settings).toLongLong(), c.second);
            // Writing some other key must also replace the out-of-range number in the file with
            // the one readers get.
            writeAnother(settings, fileKey);
            QCOMPARE(fileObject().value(fileKey).toDouble(), double(c.second));
        }
    }

    void numbersAreClamped_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("huge zoom") << QByteArray(R"({"zoom_level": 2000000000})") << "zoom_level" << 30;
        QTest::newRow("very negative zoom") << QByteArray(R"({"zoom_level": -5e12})") << "zoom_level" << -10;
        // Text is not converted, even when it looks like a number: the result is the default 0,
        // not 3.
        QTest::newRow("zoom as text") << QByteArray(R"({"zoom_level": "3"})") << "zoom_level" << 0;
        QTest::newRow("zoom true") << QByteArray(R"({"zoom_level": true})") << "zoom_level" << 0;
        QTest::newRow("font size 0") << QByteArray(R"({"font_size": 0})") << "font_size" << 6;
        // Far beyond any 64-bit integer. The bound has to be applied while the value is still a
        // double, as converting it first would be undefined behaviour.
        QTest::newRow("font size 1e300") << QByteArray(R"({"font_size": 1e300})") << "font_size" << 72;
        // Rounded to the nearest whole number; truncation would give 11, which is also the default
        // and would hide the difference.
        QTest::newRow("fractional font size") << QByteArray(R"({"font_size": 11.6})") << "font_size" << 12;
        QTest::newRow("font size null") << QByteArray(R"({"font_size": null})") << "font_size" << 11;
        QTest::newRow("font size in range") << QByteArray(R"({"font_size": 14})") << "font_size" << 14;
        QTest::newRow("negative scrollback")
            << QByteArray(R"({"scrollback_lines": -1})") << "scrollback_lines" << 100;
        // One more than the largest signed 32-bit number. Wrapped to 32 bits it would turn
        // negative and land on the lower bound 100 instead of 100000.
        QTest::newRow("endless scrollback")
            << QByteArray(R"({"scrollback_lines": 2147483648})") << "scrollback_lines" << 100000;
        QTest::newRow("padding object")
            << QByteArray(R"({"terminal_padding": {}})") << "terminal_padding" << 4;
        QTest::newRow("padding huge")
            << QByteArray(R"({"terminal_padding": 1e9})") << "terminal_padding" << 32;
    }

    void numbersAreClamped()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(int, expected);
        TestHome home;
        home.writeFile(".config/Kelvora/settings.json", json);
        Settings settings;
        const SettingKeys::Number *number = nullptr;
        // Looks the key up by its file name. The loop variable is a reference, so the pointer
        // refers to the element in SettingKeys::numbers and stays valid after the loop.
        for (const SettingKeys::Number &candidate : SettingKeys::numbers) {
            if (key == QLatin1String(candidate.key))
                number = &candidate;
        }
        // Stops the test before the pointer is used if a row names a key that is not in the list.
        QVERIFY(number);
        QCOMPARE(settings.value(*number), qint64(expected));
        // What a change writes back is the sane value as well.
        settings.setValue(SettingKeys::theme, "Nord");
        QCOMPARE(fileObject().value(key).toDouble(), double(expected));
    }
};

// The guiless variant creates a QCoreApplication, so the tests run without a display. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
