// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Rebuilding the sidebar tree for large stores: 20 sessions per group, a tenth ungrouped.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"

class BenchSidebarRefresh : public QObject
{
    Q_OBJECT

private slots:
    void refresh_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::newRow("1000 sessions, 50 groups") << 1000;
        QTest::newRow("10000 sessions, 500 groups") << 10000;
    }
    void refresh()
    {
        QFETCH(int, sessions);
        const int groupCount = sessions / 20;
        QJsonArray groups, list;
        for (int g = 0; g < groupCount; ++g) {
            groups.append(QJsonObject{{"id", QString("g-%1").arg(g, 12, 16, QChar('0'))},
                                      {"name", QString("Group %1").arg(g)},
                                      {"color", g % 2 ? "#336699" : ""},
                                      {"expanded", g % 3 != 0}});
        }
        for (int s = 0; s < sessions; ++s) {
            // Sessions of a group are spread over the whole file, as after years of additions.
            const QString group =
                s % 10 == 0 ? QString() : QString("g-%1").arg(s % groupCount, 12, 16, QChar('0'));
            list.append(QJsonObject{{"id", QString("s-%1").arg(s, 12, 16, QChar('0'))},
                                    {"group_id", group},
                                    {"host", QString("host%1.example.org").arg(s)},
                                    {"username", "ops"},
                                    {"port", 22 + s % 3}});
        }
        QTemporaryDir dir;
        QFile file(dir.filePath("ssh_sessions.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject{{"version", 1}, {"groups", groups}, {"sessions", list}}).toJson());
        file.close();

        SSHSessionStore store(file.fileName());
        QCOMPARE(store.sessions().size(), sessions);
        SSHSidebarPanel panel(&store);
        auto *tree = panel.findChild<QTreeWidget *>("sessionTree");
        QCOMPARE(tree->topLevelItemCount(), groupCount + sessions / 10);
        QBENCHMARK
        {
            panel.refresh();
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchSidebarRefresh bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_sidebarrefresh.moc"
