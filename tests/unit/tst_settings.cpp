// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "settings/jsonfile.h"
#include "settings/settings.h"
#include "support/testenv.h"

class TestSettings : public QObject
{
    Q_OBJECT

private:
    static QJsonObject fileObject()
    {
        return QJsonDocument::fromJson(readFile(Settings::filePath())).object();
    }

private slots:
    void freshStartReadsDefaultsWithoutWriting()
    {
        TestHome home;
        Settings settings;
        QCOMPARE(settings.value("theme").toString(), QString("Dark"));
        QCOMPARE(settings.value("font_size").toInt(), 11);
        QCOMPARE(settings.value("no_such_key", 42).toInt(), 42);
        QVERIFY(!settings.value("no_such_key").isValid());
        QVERIFY(!QFileInfo::exists(home.configDir()));
    }

    void firstWriteHoldsAllDefaults()
    {
        TestHome home;
        Settings settings;
        QSignalSpy spy(&settings, &Settings::settingsChanged);
        settings.setValue("zoom_level", 2);
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.size(), 16);
        for (const QString &key : Settings::defaults().keys())
            QVERIFY2(saved.contains(key), qPrintable(key));
        QCOMPARE(saved.value("zoom_level").toInt(), 2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("zoom_level"));
        QCOMPARE(spy.at(0).at(1).toInt(), 2);
        // Indented, one member per line.
        QVERIFY(readFile(Settings::filePath()).contains("\n    \"zoom_level\": 2"));
    }

    void fileValuesWinAndUnknownKeysSurvive()
    {
        TestHome home;
        home.writeFile(".config/Kelvora/settings.json",
                       R"({"theme": "Nord", "my_extra": [1, 2], "font_size": "big"})");
        Settings settings;
        QCOMPARE(settings.value("theme").toString(), QString("Nord"));
        QCOMPARE(settings.value("scrollback_lines").toInt(), 10000);
        QCOMPARE(settings.value("font_size").toInt(), 0); // wrong type: the caller's conversion decides
        settings.setValue("cursor_blink", false);
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("my_extra").toArray().size(), 2);
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("cursor_blink").toBool(), false);
    }

    void unusableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array root") << QByteArray("[1, 2, 3]");
        QTest::newRow("typo") << QByteArray("{\"theme\": \"Nord\",, }");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    void unusableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        home.writeFile(".config/Kelvora/settings.json", content);
        Settings settings;
        QCOMPARE(settings.value("theme").toString(), QString("Dark"));
        settings.setValue("theme", "Nord");
        QCOMPARE(fileObject().value("theme").toString(), QString("Nord"));
        const QStringList aside = QDir(home.configDir()).entryList({"settings.json.bad-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(home.configDir() + "/" + aside.first()), content);
        // Once replaced by a good file, later writes make no further copies.
        settings.setValue("theme", "Dracula");
        QCOMPARE(QDir(home.configDir()).entryList({"settings.json.bad-*"}, QDir::Files).size(), 1);
    }

    void unreadableFileIsNeverReplaced()
    {
        TestHome home;
        // A folder where the file should be: it cannot be read, and no copy can be made of it.
        home.writeFile(".config/Kelvora/settings.json/keep-me", "precious");
        JsonFile::resetReportedFailures();
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        Settings settings;
        settings.setValue("theme", "Nord");
        QCOMPARE(settings.value("theme").toString(), QString("Nord"));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(readFile(Settings::filePath() + "/keep-me"), QByteArray("precious"));
    }

    void unchangedValueIsStillWrittenAndAnnounced()
    {
        TestHome home;
        Settings settings;
        settings.setValue("theme", "Dark");
        QFile::remove(Settings::filePath());
        QSignalSpy spy(&settings, &Settings::settingsChanged);
        settings.setValue("theme", "Dark");
        QVERIFY(QFileInfo::exists(Settings::filePath()));
        QCOMPARE(spy.count(), 1);
    }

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
        if (env.isEmpty())
            qunsetenv("SHELL");
        else
            qputenv("SHELL", env);
        Settings settings;
        if (!setting.isEmpty())
            settings.setValue("shell", setting);
        QCOMPARE(settings.shellProgram(), expected);
        qputenv("SHELL", oldShell);
    }

    void twoInstancesDoNotRevertEachOther()
    {
        TestHome home;
        Settings first;
        Settings second;
        first.setValue("theme", "Nord");
        second.setValue("font_size", 14);
        first.setValue("cursor_style", "bar");
        const QJsonObject saved = fileObject();
        QCOMPARE(saved.value("theme").toString(), QString("Nord"));
        QCOMPARE(saved.value("font_size").toInt(), 14);
        QCOMPARE(saved.value("cursor_style").toString(), QString("bar"));
        // Each instance answers from what it has seen.
        QCOMPARE(second.value("theme").toString(), QString("Nord"));
        QCOMPARE(first.value("font_size").toInt(), 14);
    }

    void failedWriteKeepsValueAndIsReportedOnce()
    {
        TestHome home;
        // The configuration folder's parent is a file, so nothing can be created below it.
        home.writeFile("blocker", "not a directory");
        qputenv("XDG_CONFIG_HOME", (home.path() + "/blocker").toLocal8Bit());
        JsonFile::resetReportedFailures();
        QSignalSpy failures(JsonFile::reporter(), &JsonFile::Reporter::writeFailed);
        Settings settings;
        QSignalSpy changes(&settings, &Settings::settingsChanged);
        settings.setValue("theme", "Nord");
        settings.setValue("font_size", 15);
        QCOMPARE(settings.value("theme").toString(), QString("Nord"));
        QCOMPARE(settings.value("font_size").toInt(), 15);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), Settings::filePath());
        QVERIFY(!failures.at(0).at(1).toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
