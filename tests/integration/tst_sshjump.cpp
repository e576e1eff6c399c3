// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "support/sessionbuilders.h"
#include "support/sshtestserver.h"
#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Jump hosts and port forwards against a real sshd on 127.0.0.1, which is its own bastion
// (reached as "localhost", since ssh refuses a jump to the very same name).
class TestSSHJump : public QObject
{
    Q_OBJECT

private:
    TestHome home;
    SSHTestServer server;
    QScopedPointer<Settings> settings;

    // Counts over the whole log, which grows from test to test; callers compare it with a value
    // taken before they connect.
    int logins() const { return server.serverLog().count("Accepted publickey"); }
    QString why() const { return QString::fromLocal8Bit(server.serverLog().right(2000)); }
    // listen() without a port lets the system choose a free one. The probe closes on return, which
    // releases the port for ssh to bind.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }
    // True when something accepts a connection on the port and greets like sshd.
    static bool answersLikeSshd(quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(scaledTimeout(3000)))
            return false;
        // A successful connect proves little, since ssh accepts on a forwarded port before it
        // reaches the target. The loop waits for the four bytes of "SSH-" and gives up when
        // nothing more arrives.
        while (socket.bytesAvailable() < 4 && socket.waitForReadyRead(scaledTimeout(5000))) {
        }
        return socket.readAll().startsWith("SSH-");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        server.usePathWithWrapper();
        settings.reset(new Settings);
    }

    void reachesTheServerThroughTheJumpHost()
    {
        const QString marker = server.scratchDir() + "/through-jump";
        SSHSession session = loginSession(server, "echo jumped > " + marker);
        session.jumpHosts =
            QStringList{QStringLiteral("%1@localhost:%2").arg(server.userName()).arg(server.port())};
        const int before = logins();
        SessionTabManager tabs(settings.data(), nullptr);
        // The tab closes itself once the command ends and may take the terminal with it; the
        // QPointer then turns null and the message below falls back to "(tab closed)".
        const QPointer<QTermWidget> terminal = tabs.openSshTab(session, QString())->terminal();
        // A failed tab ends the wait early; the next check tells the two endings apart.
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker) || tabs.isFailed(0), qPrintable(why()),
                                  scaledTimeout(60000));
        QVERIFY2(QFileInfo::exists(marker),
                 qPrintable((terminal ? terminalText(terminal) : QString("(tab closed)")) + why()));
        // One login on the jump host, one on the target behind it.
        QTRY_VERIFY2_WITH_TIMEOUT(logins() == before + 2, qPrintable(why()), scaledTimeout(20000));
        QVERIFY(server.recordedArgs().contains("-J"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 0, scaledTimeout(60000));
    }

    void localForwardLivesAsLongAsTheTab()
    {
        const quint16 port = freePort();
        // `cat` waits for input, so the connection stays open until the tab is closed.
        SSHSession session = loginSession(server, "exec cat");
        session.localForwards = QStringList{QStringLiteral("%1:127.0.0.1:%2").arg(port).arg(server.port())};
        SessionTabManager tabs(settings.data(), nullptr);
        const int before = logins();
        tabs.openSshTab(session, QString());
        QTRY_VERIFY2_WITH_TIMEOUT(logins() == before + 1, qPrintable(why()), scaledTimeout(60000));
        QTRY_VERIFY_WITH_TIMEOUT(answersLikeSshd(port), scaledTimeout(20000));
        tabs.closeAllTabs();
        // Polled, because ssh and its listening port may outlast closeAllTabs() for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(!answersLikeSshd(port), scaledTimeout(20000));
    }
};

QTEST_MAIN(TestSSHJump)
#include "tst_sshjump.moc"
