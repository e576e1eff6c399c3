// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QtTest>

#include <qtermwidget.h>

#include "mainwindow/sshsessioncontroller.h"
#include "ssh/groupcommandrun.h"
#include "ssh/sshsessionstore.h"
#include "sshui/groupcommandwindow.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testprofile.h"
#include "terminal/paneframe.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "terminal/terminaltab.h"

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// A group of sessions at once against one real sshd listening on several ports: its sessions
// as the panes of one tab, typing into all but the panes left out, and one command on every host.
class TestGroupFleet : public QObject
{
    Q_OBJECT

private:
    SSHTestServer server;
    QList<quint16> ports;
    std::unique_ptr<TestProfile> profile;
    std::unique_ptr<SSHSessionStore> store;
    std::unique_ptr<SessionTabManager> tabs;
    std::unique_ptr<SSHSessionController> controller;

    SSHSession hostAt(quint16 port, const QString &name, const QString &command = QString()) const
    {
        SSHSession session = loginSession(server, command);
        session.port = port;
        session.name = name;
        return session;
    }
    // What each host's pane wrote, by the port it came in on.
    QStringList collected() const
    {
        QStringList lines;
        const QDir dir(server.scratchDir());
        for (const QString &name : dir.entryList({"*.out"}, QDir::Files, QDir::Name))
            lines << name + ": " + QString::fromUtf8(readFile(dir.filePath(name))).trimmed();
        return lines;
    }
    static QStringList statuses(const GroupCommandRun &run)
    {
        QStringList list;
        for (int i = 0; i < run.count(); ++i)
            list << run.result(i).name + ": " + GroupCommandRun::statusText(run.result(i));
        return list;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QTermWidget *>();
        // Three ports of one server; the client trusts its key on each.
        const quint16 second = freePort();
        const quint16 third = freePort();
        server.setServerOptions("ListenAddress 127.0.0.1:" + QByteArray::number(second) +
                                "\nListenAddress 127.0.0.1:" + QByteArray::number(third) + "\n");
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        server.usePathWithWrapper();
        ports = {server.port(), second, third};
        QFile known(server.knownHostsPath());
        QVERIFY(known.open(QIODevice::ReadWrite | QIODevice::Append));
        known.seek(0);
        const QByteArray key = known.readLine().split(' ').mid(1).join(' ').trimmed();
        known.seek(known.size());
        for (quint16 port : {second, third})
            known.write("[127.0.0.1]:" + QByteArray::number(port) + ' ' + key + '\n');
    }
    void init()
    {
        profile = std::make_unique<TestProfile>();
        store = std::make_unique<SSHSessionStore>(QString(), nullptr);
        tabs = std::make_unique<SessionTabManager>(&profile->settings, nullptr);
        tabs->resize(900, 600);
        tabs->show();
        controller = std::make_unique<SSHSessionController>(store.get(), tabs.get(), tabs.get());
        for (const QString &name : QDir(server.scratchDir()).entryList({"*.out"}, QDir::Files))
            QFile::remove(server.scratchDir() + "/" + name);
    }
    void cleanup()
    {
        controller.reset();
        if (tabs)
            tabs->closeAllTabs();
        tabs.reset();
        store.reset();
        profile.reset();
    }

    // Three hosts: one tab, a row of two over one, each pane logged in to its own host;
    // broadcast reaches the panes not left out, and only those.
    void groupAsPanesWithOneLeftOut()
    {
        // Each pane appends the lines it reads to a file named by the port it came in on.
        const QString collect =
            QStringLiteral("while read -r line; do echo \"$line\" >> '%1'/\"${SSH_CONNECTION##* }\".out; "
                           "done")
                .arg(server.scratchDir());
        const QVector<SSHSession> hosts{hostAt(ports.at(0), "web1", collect),
                                        hostAt(ports.at(1), "web2", collect),
                                        hostAt(ports.at(2), "web3", collect)};
        SSHGroup group;
        group.name = "Web";
        controller->connectSessionsInOneTab(group, hosts);
        QCOMPARE(tabs->count(), 1);
        TerminalTab *tab = tabs->tabAt(0);
        QCOMPARE(tabs->tabTitle(0), QString("Web"));
        const QList<TerminalSession *> panes = tab->sessions();
        QCOMPARE(panes.size(), 3);
        QSplitter *rows = tab->rootSplitter();
        QVERIFY(rows);
        QCOMPARE(rows->orientation(), Qt::Vertical);
        QCOMPARE(rows->count(), 2);
        QCOMPARE(qobject_cast<QSplitter *>(rows->widget(0))->count(), 2);
        QCOMPARE(rows->widget(1), panes.at(2)->widget());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(panes.at(i)->sshSession().port, int(ports.at(i)));
        QVERIFY(!tabs->isBroadcasting(0));

        tabs->setBroadcastExcluded(panes.at(1), true);
        tabs->setBroadcasting(0, true);
        tab->focusSession(panes.at(0));
        QCOMPARE(panes.at(1)->widget()->mark(), PaneFrame::Mark::Excluded);
        QCOMPARE(panes.at(2)->widget()->mark(), PaneFrame::Mark::Broadcast);
        // Typed into the first pane: it and the third write the line, the second does not.
        QTest::keyClicks(terminalDisplay(panes.at(0)->terminal()), "to all");
        QTest::keyClick(terminalDisplay(panes.at(0)->terminal()), Qt::Key_Return);
        QStringList expected{QStringLiteral("%1.out: to all").arg(ports.at(0)),
                             QStringLiteral("%1.out: to all").arg(ports.at(2))};
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(collected(), expected, scaledTimeout(60000));
        // Typed into the pane left out: it alone gets it.
        tab->focusSession(panes.at(1));
        QTest::keyClicks(terminalDisplay(panes.at(1)->terminal()), "alone");
        QTest::keyClick(terminalDisplay(panes.at(1)->terminal()), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(collected().size(), 3, scaledTimeout(60000));
        expected << QStringLiteral("%1.out: alone").arg(ports.at(1));
        expected.sort();
        QCOMPARE(collected(), expected);
    }

    // More sessions than a tab holds: asked, and "Open in Tabs" gives each its own; nothing
    // opens for an empty group.
    void tooManyForOneTabAsks()
    {
        SSHGroup group;
        group.name = "Fleet";
        controller->connectSessionsInOneTab(group, {});
        QCOMPARE(tabs->count(), 0);
        // Nothing listens there: the tabs stay with their message, and no login is made.
        const quint16 refused = freePort();
        QVector<SSHSession> many;
        for (int i = 0; i < 17; ++i)
            many << hostAt(refused, QStringLiteral("h%1").arg(i));
        QString asked;
        whenModalShown([&asked](QWidget *box) {
            asked = box->objectName();
            pressButton(box, QStringLiteral("Cancel"));
        });
        controller->connectSessionsInOneTab(group, many);
        QCOMPARE(asked, QString("tooManyPanesBox"));
        QCOMPARE(tabs->count(), 0);
        whenModalShown([](QWidget *box) { pressButton(box, QStringLiteral("Open 17 Tabs")); });
        controller->connectSessionsInOneTab(group, many);
        QCOMPARE(tabs->count(), 17);
    }

    // One command on every host, two at a time: exit 0, exit 3, a refused port, a host that
    // wants a password, one that never answers; failures listed first, and run again alone.
    void runOnGroup()
    {
        profile->settings.setValue(SettingKeys::runCommandParallel, 2);
        profile->settings.setValue(SettingKeys::runCommandTimeout, 3);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        SSHSession password = hostAt(ports.at(0), "locked");
        password.authMethod = "password";
        const QVector<SSHSession> hosts{hostAt(ports.at(0), "ok"), hostAt(ports.at(1), "three"),
                                        hostAt(freePort(), "refused"), password,
                                        hostAt(silent.serverPort(), "silent")};
        // Said once for all hosts; the remote shell decides by the port it was reached on.
        const QString command =
            QStringLiteral("[ \"${SSH_CONNECTION##* }\" = %1 ] && exit 3; echo \"ran on $((1+1))\"")
                .arg(ports.at(1));
        SSHGroup group;
        group.name = "Mixed";
        const int callsBefore = server.recordedCalls().size();
        GroupCommandWindow *window = controller->runCommandOn(group, hosts, command);
        QVERIFY(window);
        QVERIFY(!window->isModal());
        QSignalSpy finished(window, &GroupCommandWindow::runFinished);
        QVERIFY(finished.wait(scaledTimeout(60000)));
        GroupCommandRun *run = window->run();
        QCOMPARE(statuses(*run), (QStringList{"ok: exit 0", "three: exit 3", "refused: unreachable",
                                              "locked: needs a login", "silent: timed out"}));
        QCOMPARE(run->result(0).output, QString("ran on 2\n"));
        QVERIFY2(run->result(2).output.contains("Connection refused"), qPrintable(run->result(2).output));
        // The command reached ssh as one argument, after batch mode and no terminal.
        const QStringList args = server.recordedCalls().value(callsBefore);
        QCOMPARE(args.constLast(), command);
        QCOMPARE(args.mid(0, 3), (QStringList{"-T", "-o", "BatchMode=yes"}));

        QCOMPARE(window->findChild<QLabel *>("runSummary")->text(),
                 QString("Mixed \u2014 %1: done, 5 hosts, 4 failed").arg(command));
        auto *results = window->findChild<QTreeWidget *>("runResults");
        QStringList order;
        for (int i = 0; i < results->topLevelItemCount(); ++i)
            order << results->topLevelItem(i)->text(0);
        QCOMPARE(order, (QStringList{"three", "refused", "locked", "silent", "ok"}));
        // A row opens to its output, and the chosen host's whole output is there to copy.
        QCOMPARE(results->topLevelItem(4)->child(0)->text(0), QString("ran on 2"));
        results->setCurrentItem(results->topLevelItem(4));
        QCOMPARE(window->findChild<QPlainTextEdit *>("runOutput")->toPlainText(), QString("ran on 2\n"));

        auto *again = window->findChild<QPushButton *>("runAgainButton");
        QVERIFY(again->isEnabled());
        again->click();
        QVERIFY(finished.wait(scaledTimeout(60000)));
        QCOMPARE(statuses(*window->run()), (QStringList{"three: exit 3", "refused: unreachable",
                                                        "locked: needs a login", "silent: timed out"}));
        window->close();
    }

    // A host that prints 100 MB: the run keeps its beginning and end and says it cut the rest;
    // Cancel stops a host still running and the ones not started.
    void floodAndCancel()
    {
        SSHGroup group;
        group.name = "Flood";
        GroupCommandWindow *window =
            controller->runCommandOn(group, {hostAt(ports.at(0), "flood")},
                                     "echo first; head -c 100000000 /dev/zero | tr '\\0' x; echo; echo last");
        QSignalSpy finished(window, &GroupCommandWindow::runFinished);
        QVERIFY(finished.wait(scaledTimeout(120000)));
        const GroupCommandRun::Result &flood = window->run()->result(0);
        QCOMPARE(GroupCommandRun::statusText(flood), QString("exit 0"));
        QVERIFY(flood.outputCut);
        QVERIFY(flood.output.size() < 1024 * 1024);
        QVERIFY(flood.output.startsWith("first\nxxx"));
        QVERIFY(flood.output.endsWith("xxx\nlast\n"));
        QVERIFY(flood.output.contains("output cut"));
        window->close();

        profile->settings.setValue(SettingKeys::runCommandParallel, 1);
        window = controller->runCommandOn(group, {hostAt(ports.at(0), "slow"), hostAt(ports.at(1), "next")},
                                          "sleep 30");
        QSignalSpy cancelled(window, &GroupCommandWindow::runFinished);
        QTRY_COMPARE_WITH_TIMEOUT(window->run()->result(0).status, GroupCommandRun::Status::Running,
                                  scaledTimeout(10000));
        window->findChild<QPushButton *>("cancelRunButton")->click();
        QVERIFY(cancelled.count() == 1 || cancelled.wait(scaledTimeout(10000)));
        QCOMPARE(statuses(*window->run()), (QStringList{"slow: cancelled", "next: cancelled"}));
        window->close();
    }
};

QTEST_MAIN(TestGroupFleet)
#include "tst_groupfleet.moc"
