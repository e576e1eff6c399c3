// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "support/testenv.h"
#include "support/testprofile.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/workspacestore.h"

// session.json written from real tabs and read back into real tabs.
class TestWorkspaceStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> profile;

    QString makeDir(const QString &name) const
    {
        const QString path = profile->home.path() + "/" + name;
        QDir().mkpath(path);
        return QDir(path).canonicalPath();
    }

    static QString cwdOf(const SessionTabManager &tabs, int index)
    {
        auto *terminal = qobject_cast<QTermWidget *>(tabs.widget(index));
        return terminal ? terminal->workingDirectory() : QString();
    }

    static QJsonObject savedFile()
    {
        return QJsonDocument::fromJson(readFile(WorkspaceStore::filePath())).object();
    }

private slots:
    void init() { profile = std::make_unique<TestProfile>(); }
    void cleanup() { profile.reset(); }

    void localTabsRoundTrip_data()
    {
        QTest::addColumn<int>("current");
        QTest::newRow("second current") << 1;
        QTest::newRow("first current") << 0;
    }
    void localTabsRoundTrip()
    {
        QFETCH(int, current);
        const QString first = makeDir("first dir");
        const QString second = makeDir("second");
        {
            SessionTabManager tabs(&profile->settings, nullptr);
            tabs.newTerminalTab(QString(), first);
            tabs.newTerminalTab(QString(), second);
            tabs.setCurrentIndex(current);
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, 0), first, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, 1), second, 20000);
            WorkspaceStore().save(&tabs);
        }
        const QJsonObject expected = QJsonDocument::fromJson(QStringLiteral(R"({
            "active_index": %1,
            "tabs": [ { "cwd": "%2", "title": "Term 1" }, { "cwd": "%3", "title": "Term 2" } ]
        })")
                                                                 .arg(current)
                                                                 .arg(first, second)
                                                                 .toUtf8())
                                         .object();
        QCOMPARE(savedFile(), expected);
        QVERIFY(readFile(WorkspaceStore::filePath()).contains("\n    \"tabs\""));

        SessionTabManager restored(&profile->settings, nullptr);
        QVERIFY(WorkspaceStore().restore(&restored));
        QCOMPARE(tabTexts(restored), QStringList({"Term 1", "Term 2"}));
        QCOMPARE(restored.currentIndex(), current);
        QTRY_COMPARE_WITH_TIMEOUT(cwdOf(restored, 0), first, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(cwdOf(restored, 1), second, 20000);
    }

    void noTabSavesEmptyListAndRestoresNothing()
    {
        SessionTabManager tabs(&profile->settings, nullptr);
        WorkspaceStore().save(&tabs);
        const QJsonObject saved = savedFile();
        QCOMPARE(saved.value("tabs"), QJsonValue(QJsonArray()));
        QCOMPARE(saved.value("active_index"), QJsonValue(-1));
        QVERIFY(!WorkspaceStore().restore(&tabs));
        QCOMPARE(tabs.count(), 0);
    }

    // The file's content with $DIR standing for a directory that exists.
    void restoreFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("dirs");

        const QStringList none;
        QTest::newRow("missing file") << QByteArray() << false << none << -1 << none;
        QTest::newRow("not JSON") << QByteArray("{\"tabs\": [{}") << false << none << -1 << none;
        QTest::newRow("array document") << QByteArray("[{}]") << false << none << -1 << none;
        QTest::newRow("no tabs member")
            << QByteArray(R"({"active_index": 0})") << false << none << -1 << none;
        QTest::newRow("tabs not an array")
            << QByteArray(R"({"tabs": {"cwd": "/"}})") << false << none << -1 << none;
        QTest::newRow("empty tabs") << QByteArray(R"({"tabs": [], "active_index": 0})") << false << none << -1
                                    << none;
        QTest::newRow("one empty object")
            << QByteArray(R"({"tabs": [{}]})") << true << QStringList{"Term 1"} << 0 << none;
        QTest::newRow("non-object element") << QByteArray(R"({"tabs": [42, "x"], "active_index": 1})") << true
                                            << QStringList{"Term 1", "Term 2"} << 1 << none;
        QTest::newRow("active index out of range") << QByteArray(R"({"tabs": [{}, {}], "active_index": 7})")
                                                   << true << QStringList{"Term 1", "Term 2"} << 1 << none;
        QTest::newRow("active index huge") << QByteArray(R"({"tabs": [{}, {}], "active_index": 1e300})")
                                           << true << QStringList{"Term 1", "Term 2"} << 1 << none;
        QTest::newRow("active index negative") << QByteArray(R"({"tabs": [{}, {}], "active_index": -1})")
                                               << true << QStringList{"Term 1", "Term 2"} << 1 << none;
        QTest::newRow("active index missing")
            << QByteArray(R"({"tabs": [{}, {}]})") << true << QStringList{"Term 1", "Term 2"} << 0 << none;
        QTest::newRow("active index a string") << QByteArray(R"({"tabs": [{}, {}], "active_index": "1"})")
                                               << true << QStringList{"Term 1", "Term 2"} << 0 << none;
        QTest::newRow("saved title ignored")
            << QByteArray(R"x({"tabs": [{"cwd": "$DIR", "title": "$(rm -rf ~)"}], "active_index": 0})x")
            << true << QStringList{"Term 1"} << 0 << QStringList{"$DIR"};
        QTest::newRow("unknown session without a store")
            << QByteArray(R"({"tabs": [{"cwd": "$DIR", "ssh_session_id": "s-0123456789ab"}]})") << true
            << QStringList{"Term 1"} << 0 << QStringList{"$DIR"};
        QTest::newRow("cwd of the wrong type")
            << QByteArray(R"({"tabs": [{"cwd": ["/"]}]})") << true << QStringList{"Term 1"} << 0 << none;
    }
    void restoreFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, restored);
        QFETCH(QStringList, texts);
        QFETCH(int, current);
        QFETCH(QStringList, dirs);

        const QString dir = makeDir("saved dir");
        if (!content.isEmpty())
            profile->home.writeFile(".config/Kelvora/session.json", content.replace("$DIR", dir.toUtf8()));
        SessionTabManager tabs(&profile->settings, nullptr);
        QCOMPARE(WorkspaceStore().restore(&tabs), restored);
        QCOMPARE(tabTexts(tabs), texts);
        QCOMPARE(tabs.currentIndex(), current);
        for (int i = 0; i < dirs.size(); ++i)
            QTRY_COMPARE_WITH_TIMEOUT(cwdOf(tabs, i), QString(dirs.at(i)).replace("$DIR", dir), 20000);
    }

    // The file is replaced at the next close, so a damaged one must survive somewhere.
    void malformedFileIsKeptAside()
    {
        const QByteArray damaged = "{\"tabs\": [{\"cwd\": \"/home/me/pro";
        profile->home.writeFile(".config/Kelvora/session.json", damaged);
        SessionTabManager tabs(&profile->settings, nullptr);
        QVERIFY(!WorkspaceStore().restore(&tabs));
        const QStringList copies =
            QDir(profile->home.configDir()).entryList({"session.json.bad-*"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(profile->home.configDir() + "/" + copies.first()), damaged);

        WorkspaceStore().save(&tabs);
        QCOMPARE(savedFile().value("active_index"), QJsonValue(-1));
        QCOMPARE(readFile(profile->home.configDir() + "/" + copies.first()), damaged);
    }
};

QTEST_MAIN(TestWorkspaceStore)
#include "tst_workspacestore.moc"
