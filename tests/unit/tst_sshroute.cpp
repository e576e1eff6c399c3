// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "sshui/sshimportdialog.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshroute.h"
#include "sshui/sshsessiondialog.h"
#include "ssh/sshsessionstore.h"
#include "support/modaltest.h"
#include "support/testenv.h"

using SSHRoute::ForwardKind;
Q_DECLARE_METATYPE(ForwardKind)

// Jump hosts, forwards and agent forwarding: checks, the ssh command line, the file, the dialog.
class TestSSHRoute : public QObject
{
    Q_OBJECT

private:
    template <typename T> static T *child(QWidget &parent, const char *name)
    {
        T *widget = parent.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    // Runs `act` and answers the warning it shows; returns the warning's text.
    static QString warningFrom(const std::function<void()> &act)
    {
        QString shown;
        whenModalShown([&](QWidget *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box))
                shown = message->text();
            pressButton(box, "OK");
        });
        act();
        return shown;
    }

private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("kind"); // J, L, R or D; H and U for a session's host and user
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("hop: host") << "J"
                                   << "bastion" << true;
        QTest::newRow("hop: user, host, port") << "J"
                                               << "admin@bastion.example:2222" << true;
        QTest::newRow("hop: IPv6 with port") << "J"
                                             << "me@[fe80::1]:22" << true;
        QTest::newRow("hop: IPv6 alone") << "J"
                                         << "[::1]" << true;
        QTest::newRow("hop: option") << "J"
                                     << "-oProxyCommand=x" << false;
        QTest::newRow("hop: host is an option") << "J"
                                                << "me@-oProxyCommand=x" << false;
        QTest::newRow("hop: space") << "J"
                                    << "bastion extra" << false;
        QTest::newRow("hop: comma") << "J"
                                    << "a,b" << false;
        QTest::newRow("hop: port 0") << "J"
                                     << "bastion:0" << false;
        QTest::newRow("hop: port too big") << "J"
                                           << "bastion:65536" << false;
        QTest::newRow("hop: bare IPv6") << "J"
                                        << "fe80::1" << false;
        QTest::newRow("hop: open bracket") << "J"
                                           << "[::1:22" << false;
        QTest::newRow("hop: no user") << "J"
                                      << "@bastion" << false;
        QTest::newRow("hop: no host") << "J"
                                      << "me@:22" << false;
        // Characters a shell or ssh's configuration reads as more than a name.
        const QStringList shellCharacters{"`", "$", "(", ")", ";", "&", "|", "<", ">", "\\", "'", "\"", "\n"};
        for (const QString &c : shellCharacters) {
            QTest::newRow(qPrintable("hop: " + c)) << "J"
                                                   << "a" + c + "b@jump.example" << false;
            QTest::newRow(qPrintable("host: " + c)) << "H"
                                                    << "jump" + c + ".example" << false;
            QTest::newRow(qPrintable("user: " + c)) << "U"
                                                    << "u" + c << false;
        }
        QTest::newRow("hop: the reviewed one") << "J"
                                               << "a`id`@jump$(id).example" << false;
        QTest::newRow("host: plain") << "H"
                                     << "web-01.example" << true;
        QTest::newRow("host: link-local IPv6 with its zone") << "H"
                                                             << "fe80::1%eth0" << true;
        QTest::newRow("host: tab") << "H"
                                   << "a\tb" << false;
        QTest::newRow("host: directional override") << "H" << QString("a\u202Eb") << false;
        QTest::newRow("user: plain") << "U"
                                     << "d.o-e_1" << true;
        QTest::newRow("L: port:host:port") << "L"
                                           << "8080:localhost:80" << true;
        QTest::newRow("L: with bind") << "L"
                                      << "127.0.0.1:8080:db.internal:5432" << true;
        QTest::newRow("L: IPv6 target") << "L"
                                        << "8080:[::1]:80" << true;
        QTest::newRow("L: any address") << "L"
                                        << "*:8080:web:80" << true;
        QTest::newRow("L: port alone") << "L"
                                       << "8080" << false;
        QTest::newRow("L: option") << "L"
                                   << "-oProxyCommand=x" << false;
        QTest::newRow("L: target is an option") << "L"
                                                << "8080:-oX:80" << false;
        QTest::newRow("L: not a port") << "L"
                                       << "http:web:80" << false;
        QTest::newRow("L: too many parts") << "L"
                                           << "a:1:b:2:3" << false;
        QTest::newRow("L: space") << "L"
                                  << "8080:web :80" << false;
        QTest::newRow("R: port:host:port") << "R"
                                           << "9000:localhost:22" << true;
        QTest::newRow("R: listen only (SOCKS)") << "R"
                                                << "1080" << true;
        QTest::newRow("R: port 0 lets the server choose") << "R"
                                                          << "0:localhost:22" << true;
        QTest::newRow("D: port") << "D"
                                 << "1080" << true;
        QTest::newRow("D: bind and port") << "D"
                                          << "localhost:1080" << true;
        QTest::newRow("D: target given") << "D"
                                         << "1080:web:80" << false;
        QTest::newRow("D: empty") << "D"
                                  << "" << false;
    }
    void checks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QString error;
        SSHSession session;
        session.host = kind == "H" ? value : QStringLiteral("h");
        session.username = kind == "U" ? value : QString();
        if (kind == "J")
            error = SSHRoute::jumpHostError(value);
        else if (kind == "H" || kind == "U")
            error = SSHRoute::destinationError(session);
        else
            error = SSHRoute::forwardError(kind == "L"   ? ForwardKind::Local
                                           : kind == "R" ? ForwardKind::Remote
                                                         : ForwardKind::Dynamic,
                                           value);
        QVERIFY2(error.isEmpty() == valid, qPrintable(error));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("jumps");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<QStringList>("dynamic");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QStringList>("args");
        const QStringList none;
        QTest::newRow("direct: as before")
            << none << none << none << none << false << QStringList{"-p", "2222", "u@h"};
        QTest::newRow("jump hosts") << QStringList{"a", "me@b:22"} << none << none << none << false
                                    << QStringList{"-p", "2222", "-J", "a,me@b:22", "u@h"};
        QTest::newRow("local forwards")
            << none << QStringList{"8080:web:80", "9090:db:5432"} << none << none << false
            << QStringList{"-p", "2222", "-L", "8080:web:80", "-L", "9090:db:5432", "u@h"};
        QTest::newRow("remote forward") << none << none << QStringList{"9000:localhost:22"} << none << false
                                        << QStringList{"-p", "2222", "-R", "9000:localhost:22", "u@h"};
        QTest::newRow("dynamic forward") << none << none << none << QStringList{"1080"} << false
                                         << QStringList{"-p", "2222", "-D", "1080", "u@h"};
        QTest::newRow("agent") << none << none << none << none << true
                               << QStringList{"-p", "2222", "-A", "u@h"};
        QTest::newRow("all, in a fixed order")
            << QStringList{"bastion"} << QStringList{"1:a:2"} << QStringList{"3:b:4"} << QStringList{"5"}
            << true << QStringList{"-p", "2222",  "-J", "bastion", "-L", "1:a:2",
                                   "-R", "3:b:4", "-D", "5",       "-A", "u@h"};
        // From a hand-edited file: what would be an option, or break the vector, is left out.
        QTest::newRow("hostile entries dropped")
            << QStringList{"-oProxyCommand=x", "ok", "a,b"} << QStringList{"-oProxyCommand=x", "1:a:2"}
            << QStringList{"-fN"} << QStringList{"-oX", "1 2"} << false
            << QStringList{"-p", "2222", "-J", "ok", "-L", "1:a:2", "u@h"};
    }
    void commandLine()
    {
        SSHSession session;
        session.host = "h";
        session.username = "u";
        session.port = 2222;
        QFETCH(QStringList, jumps);
        session.jumpHosts = jumps;
        QFETCH(QStringList, local);
        session.localForwards = local;
        QFETCH(QStringList, remote);
        session.remoteForwards = remote;
        QFETCH(QStringList, dynamic);
        session.dynamicForwards = dynamic;
        QFETCH(bool, agent);
        session.forwardAgent = agent;
        QTEST(sshLaunch(session, SSHLaunchDefaults(), SSHConfig(QString())).arguments, "args");
    }

    void routeTextAndFirstError()
    {
        SSHSession session;
        session.name = "db";
        session.host = "db-01";
        session.username = "me";
        QCOMPARE(SSHRoute::routeText(session), QString("me@db-01"));
        session.jumpHosts = QStringList{"bastion", "inner"};
        QCOMPARE(SSHRoute::routeText(session), QString("me@db-01 via bastion, inner"));
        QCOMPARE(SSHRoute::splitJumpHosts(" a , ,b:22,"), (QStringList{"a", "b:22"}));
        QCOMPARE(SSHRoute::routeError(session), QString());
        session.remoteForwards = QStringList{"nonsense"};
        QCOMPARE(SSHRoute::routeError(session),
                 QString("Forward -R \"nonsense\" is not valid: \"nonsense\" is "
                         "not a port number (1-65535)."));
        session.jumpHosts << "-bad";
        QVERIFY(SSHRoute::routeError(session).startsWith("Jump host \"-bad\" is not valid"));
    }

    void storedAsAdditionalKeys()
    {
        TestHome home;
        const QString path = home.path() + "/ssh_sessions.json";
        SSHSession routed;
        routed.host = "db";
        routed.jumpHosts = QStringList{"bastion", "me@inner:2222"};
        routed.localForwards = QStringList{"8080:web:80"};
        routed.remoteForwards = QStringList{"9000:localhost:22"};
        routed.dynamicForwards = QStringList{"1080"};
        routed.forwardAgent = true;
        SSHSession plain;
        plain.host = "plain";
        {
            SSHSessionStore store(path);
            store.addSession(routed);
            store.addSession(plain);
        }
        const QJsonArray written =
            QJsonDocument::fromJson(readFile(path)).object().value("sessions").toArray();
        const QJsonObject first = written.at(0).toObject();
        QCOMPARE(first.value("jump_hosts").toArray(), QJsonArray({"bastion", "me@inner:2222"}));
        QCOMPARE(first.value("local_forwards").toArray(), QJsonArray({"8080:web:80"}));
        QCOMPARE(first.value("forward_agent").toBool(), true);
        QCOMPARE(first.value("host").toString(), QString("db"));
        // A session without a route is written exactly as before.
        QVERIFY(!written.at(1).toObject().contains("jump_hosts"));
        QVERIFY(!written.at(1).toObject().contains("forward_agent"));

        SSHSessionStore reloaded(path);
        const SSHSession back = reloaded.sessions().at(0);
        QCOMPARE(back.jumpHosts, routed.jumpHosts);
        QCOMPARE(back.localForwards, routed.localForwards);
        QCOMPARE(back.remoteForwards, routed.remoteForwards);
        QCOMPARE(back.dynamicForwards, routed.dynamicForwards);
        QVERIFY(back.forwardAgent);

        // Wrong types in a hand-edited file read as empty; the rest of the session stays.
        home.writeFile("odd.json", R"({"version":1,"groups":[],"sessions":[{"id":"s-000000000001","host":"h",
            "jump_hosts":"bastion","local_forwards":[1,"8080:web:80",null],"forward_agent":"yes"}]})");
        SSHSessionStore odd(home.path() + "/odd.json");
        QCOMPARE(odd.sessions().size(), 1);
        QCOMPARE(odd.sessions().at(0).host, QString("h"));
        QVERIFY(odd.sessions().at(0).jumpHosts.isEmpty());
        QCOMPARE(odd.sessions().at(0).localForwards, QStringList{"8080:web:80"});
        QVERIFY(!odd.sessions().at(0).forwardAgent);
    }

    void importListSaysWhatEachEntryDoes()
    {
        SSHSession proxied;
        proxied.name = "legacy";
        proxied.host = "legacy.example";
        proxied.importNote =
            "ProxyCommand not imported\nA Match exec block, not run on import, may set User otherwise";
        SSHSession plain;
        plain.name = "plain";
        SSHSession routed;
        routed.name = "db";
        routed.host = "db.internal";
        routed.username = "ops";
        routed.jumpHosts = QStringList{"bastion", "inner:2200"};
        routed.localForwards = QStringList{"15432:localhost:5432"};
        routed.dynamicForwards = QStringList{"1080"};
        routed.forwardAgent = true;
        routed.startupCommand = "tmux new -A";
        SSHImportDialog dialog({proxied, plain, routed}, "Select", nullptr,
                               {{"alpha", "already saved as 'alpha'"}, {"*.lan", "a pattern"}});
        auto *list = child<QListWidget>(dialog, "sessionList");
        QCOMPARE(list->accessibleName(), QString("Sessions to import"));
        QCOMPARE(list->item(0)->text(),
                 QString::fromUtf8("legacy  \u2014  legacy.example:22\n"
                                   "      ProxyCommand not imported\n"
                                   "      A Match exec block, not run on import, may set User otherwise"));
        QVERIFY(list->item(0)->toolTip().contains("ProxyCommand not imported"));
        QCOMPARE(list->item(1)->text(), QString("plain  \u2014  :22"));
        QVERIFY(list->item(1)->icon().isNull());
        QCOMPARE(list->item(2)->text(),
                 QString::fromUtf8("db  \u2014  ops@db.internal:22\n"
                                   "      Via bastion, inner:2200\n"
                                   "      Forwards -L 15432:localhost:5432, -D 1080\n"
                                   "      Forwards your SSH agent: the remote host can use your keys\n"
                                   "      Runs: tmux new -A"));
        // Agent forwarding is marked, not only said.
        QVERIFY(!list->item(2)->icon().isNull());

        auto *leftOut = child<QListWidget>(dialog, "leftOutList");
        QCOMPARE(leftOut->accessibleName(), QString("Not offered"));
        QCOMPARE(leftOut->count(), 2);
        QCOMPARE(leftOut->item(0)->text(), QString::fromUtf8("alpha  \u2014  already saved as 'alpha'"));
        QVERIFY(!(leftOut->item(0)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(child<QLabel>(dialog, "leftOutLabel")->buddy(), leftOut);

        // Nothing left out: no empty list.
        SSHImportDialog bare({plain}, "Select");
        QVERIFY(!bare.findChild<QListWidget *>("leftOutList"));
    }

    void dialogEditsTheRoute()
    {
        TestHome home;
        SSHSessionStore store(home.path() + "/s.json");
        SSHSession direct;
        direct.host = "db";
        {
            // A direct session opens with the section folded.
            SSHSessionDialog dialog(&store, direct);
            QVERIFY(!child<QToolButton>(dialog, "advancedButton")->isChecked());
            QVERIFY(child<QWidget>(dialog, "routeEditor")->isHidden());
        }
        SSHSession routed = direct;
        routed.localForwards = QStringList{"8080:web:80"};
        SSHSessionDialog dialog(&store, routed);
        dialog.show();
        QVERIFY(child<QToolButton>(dialog, "advancedButton")->isChecked());
        auto *list = child<QListWidget>(dialog, "forwardList");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("-L 8080:web:80"));

        // A bad forward is refused at once, naming it; the typed text stays for mending.
        child<QComboBox>(dialog, "forwardKindCombo")->setCurrentIndex(2);
        child<QLineEdit>(dialog, "forwardEdit")->setText("1080:web:80");
        QCOMPARE(warningFrom([&] { child<QPushButton>(dialog, "addForwardButton")->click(); }),
                 QString("Forward -D \"1080:web:80\" is not valid: it needs [bind_address:]port."));
        QCOMPARE(list->count(), 1);
        QCOMPARE(child<QLineEdit>(dialog, "forwardEdit")->text(), QString("1080:web:80"));
        child<QLineEdit>(dialog, "forwardEdit")->setText("1080");
        child<QPushButton>(dialog, "addForwardButton")->click();
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(0);
        child<QPushButton>(dialog, "removeForwardButton")->click();
        QCOMPARE(list->count(), 1);

        // A bad hop stops OK with a message naming it, and the other input is kept.
        child<QLineEdit>(dialog, "nameEdit")->setText("typed name");
        child<QLineEdit>(dialog, "jumpHostsEdit")->setText("bastion, -oProxyCommand=x");
        QCOMPARE(warningFrom([&] {
                     child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
                 }),
                 QString("Jump host \"-oProxyCommand=x\" is not valid: it may not begin with \"-\"."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->text(), QString("typed name"));

        child<QLineEdit>(dialog, "jumpHostsEdit")->setText("bastion, me@inner:2222");
        child<QCheckBox>(dialog, "forwardAgentCheck")->setChecked(true);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const SSHSession edited = dialog.session();
        QCOMPARE(edited.jumpHosts, (QStringList{"bastion", "me@inner:2222"}));
        QVERIFY(edited.localForwards.isEmpty());
        QCOMPARE(edited.dynamicForwards, QStringList{"1080"});
        QVERIFY(edited.forwardAgent);
    }
};

QTEST_MAIN(TestSSHRoute)
#include "tst_sshroute.moc"
