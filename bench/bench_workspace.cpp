// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The status bar's 2-second tick and the saving of the open tabs, at 1x and 10x the work.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "app/programmodel.h"
#include "mainwindow/mainwindow.h"
#include "settings/settings.h"
#include "ssh/sshsessionstore.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"

// Times two recurring jobs: a status bar update in a complete main window, and turning the open
// tabs into JSON. Qt Test runs initTestCase() first, which moves the configuration into a
// temporary home before any Settings object exists. Each _data() function then supplies two sizes
// ten times apart. The status test writes its session file before building the model, since it
// looks up the last id in the model's store; the saving test needs only a tab manager. Setup stays
// outside QBENCHMARK and is not timed.
class BenchWorkspace : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;

    // ssh_sessions.json with `count` sessions; returns the id of the last one.
    QString writeSessions(int count) const
    {
        QJsonArray sessions;
        // Declared outside the loop so the last id survives it; a count of 0 would return an empty
        // one.
        QString id;
        for (int i = 0; i < count; ++i) {
            // Twelve hexadecimal digits: session 99 is s-000000000063.
            id = QStringLiteral("s-%1").arg(i, 12, 16, QLatin1Char('0'));
            // The last part of the address stays within 1 to 250: session 999 gets 127.0.3.250.
            sessions.append(
                QJsonObject{{"id", id},
                            {"group_id", ""},
                            {"name", QStringLiteral("host %1").arg(i)},
                            // Loopback, on a port nothing listens on: the tab's ssh fails at once.
                            {"host", QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                            {"port", 9},
                            {"username", "me"},
                            {"auth_method", "key"},
                            {"identity_file", ""},
                            {"startup_command", ""},
                            {"color", ""}});
        }
        const QJsonObject root{{"version", 1}, {"groups", QJsonArray()}, {"sessions", sessions}};
        // The temporary home starts empty, and QFile does not create directories.
        QDir().mkpath(Settings::configDir());
        QFile file(Settings::configDir() + "/ssh_sessions.json");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(root).toJson());
        return id;
    }

private slots:
    void initTestCase()
    {
        // Never the real configuration.
        qputenv("HOME", home.path().toLocal8Bit());
        // Set as well as HOME, because a value inherited from the environment would take
        // precedence over it.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    }

    // A tab of the session stored last, so the lookup walks the whole list.
    void statusTick_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::newRow("100 sessions") << 100;
        QTest::newRow("1000 sessions") << 1000;
    }
    void statusTick()
    {
        QFETCH(int, sessions);
        const QString id = writeSessions(sessions);
        Settings settings;
        settings.setValue(SettingKeys::shell, "/bin/sh");
        ProgramModel model(&settings, "2.2.0");
        // Declared after the model, so it is destroyed before it.
        MainWindow window(model.windowModel());
        const auto *store = &model.sessionStore;
        window.tabs()->openSshTab(store->session(id), QString());
        // The slot is called by name, so it need not be public. Within one thread the call is
        // direct, and its work falls inside the timing.
        QBENCHMARK
        {
            QMetaObject::invokeMethod(&window, "updateStatusBar");
        }
    }

    void saveState_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::newRow("4 tabs") << 4;
        QTest::newRow("40 tabs") << 40;
    }
    void saveState()
    {
        QFETCH(int, tabs);
        Settings settings;
        settings.setValue(SettingKeys::shell, "/bin/sh");
        SessionTabManager manager(&settings, nullptr);
        for (int i = 0; i < tabs; ++i)
            manager.newTerminalTab(QString(), home.path());
        // Kept outside the benchmark so the last capture can be checked: one that lost tabs would
        // only look fast.
        QJsonObject state;
        QBENCHMARK
        {
            state = WorkspaceTabs::capture(manager).toJson();
        }
        QCOMPARE(state.value("tabs").toArray().size(), tabs);
        manager.closeAllTabs();
    }
};

QTEST_MAIN(BenchWorkspace)
#include "bench_workspace.moc"
