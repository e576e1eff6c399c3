// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The sidebar with large stores (20 sessions per group, a tenth ungrouped), in the store's
// order and by name: rebuilding the tree, and one keystroke in the filter field, drawn.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "ssh/sshsessionstore.h"
#include "sshui/sshsidebarpanel.h"

namespace {

// Writes a store file of `sessions` sessions in sessions / 20 groups; returns its path.
QString writeStore(const QTemporaryDir &dir, int sessions)
{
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
    QFile file(dir.filePath("ssh_sessions.json"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(QJsonDocument(QJsonObject{{"version", 1}, {"groups", groups}, {"sessions", list}}).toJson());
    return file.fileName();
}

} // namespace

class BenchSidebarRefresh : public QObject
{
    Q_OBJECT

private slots:
    void refresh_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<bool>("byName");
        QTest::newRow("1000 sessions, 50 groups") << 1000 << false;
        QTest::newRow("10000 sessions, 500 groups") << 10000 << false;
        QTest::newRow("1000 sessions, 50 groups, by name") << 1000 << true;
        QTest::newRow("10000 sessions, 500 groups, by name") << 10000 << true;
    }
    void refresh()
    {
        QFETCH(int, sessions);
        QFETCH(bool, byName);
        QTemporaryDir dir;
        SSHSessionStore store(writeStore(dir, sessions));
        QCOMPARE(store.sessions().size(), sessions);
        SSHSidebarPanel panel(&store);
        if (byName)
            panel.setOrder(SSHSidebarPanel::Order::ByName);
        auto *tree = panel.findChild<QTreeWidget *>("sessionTree");
        QCOMPARE(tree->topLevelItemCount(), sessions / 20 + sessions / 10);
        QBENCHMARK
        {
            panel.refresh();
        }
    }

    // The time per key typed into (or erased from) the filter field, the tree laid out and
    // painted afterwards as the user sees it; averaged over typing a query and erasing it.
    void filterKeystroke_data() { refresh_data(); }
    void filterKeystroke()
    {
        QFETCH(int, sessions);
        QFETCH(bool, byName);
        QTemporaryDir dir;
        SSHSessionStore store(writeStore(dir, sessions));
        SSHSidebarPanel panel(&store);
        if (byName)
            panel.setOrder(SSHSidebarPanel::Order::ByName);
        panel.resize(250, 800);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *edit = panel.findChild<QLineEdit *>("sessionFilterEdit");
        auto *tree = panel.findChild<QTreeWidget *>("sessionTree");

        const QByteArray typed = "group 4 host1";
        const int rounds = 5;
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < rounds; ++round) {
            for (const char c : typed) {
                QTest::keyClick(edit, c);
                tree->viewport()->repaint();
            }
            for (int i = 0; i < typed.size(); ++i) {
                QTest::keyClick(edit, Qt::Key_Backspace);
                tree->viewport()->repaint();
            }
        }
        QCOMPARE(edit->text(), QString());
        QTest::setBenchmarkResult(double(clock.nsecsElapsed()) / (rounds * 2 * typed.size()),
                                  QTest::WalltimeNanoseconds);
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
