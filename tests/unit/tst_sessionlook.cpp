// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QComboBox>
#include <QTcpServer>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/theme.h"
#include "ssh/sshsessionstore.h"
#include "sshui/sshsidebarpanel.h"
#include "support/testdeadline.h"
#include "support/terminaltest.h"
#include "support/windowtest.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"
#include "terminal/terminalsession.h"

// A saved session's own terminal theme, read back from the colours real terminals paint: it
// reaches every terminal of the session (new, split, reconnected, restored), follows edits of
// the session, and holds while the window changes its theme under it.
class TestSessionLook : public QObject
{
    Q_OBJECT
private slots:
    void sessionThemeFollowsItsTerminals();
    void unknownThemeTakesTheWindows();

private:
    static QString background(const QString &theme) { return themeForName(theme).background.toUpper(); }
    static QString painted(TerminalSession *session)
    {
        return terminalBackground(session->terminal()).name(QColor::HexRgb).toUpper();
    }
    // A saved session whose ssh fails at once: nothing listens on its port.
    static QString addSession(SSHSessionStore *store, const QString &theme);
};

QString TestSessionLook::addSession(SSHSessionStore *store, const QString &theme)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    SSHSession session;
    session.name = QStringLiteral("production");
    session.host = QStringLiteral("127.0.0.1");
    session.port = probe.serverPort();
    session.terminalTheme = theme;
    return store->addSession(session);
}

void TestSessionLook::sessionThemeFollowsItsTerminals()
{
    WindowFixture fixture;
    SessionTabManager *tabs = fixture.window->tabs();
    auto *store = &fixture.model->sessionStore;
    const QString id = addSession(store, QStringLiteral("Light"));

    TerminalSession *plain = tabs->newTerminalTab(QString(), QString());
    TerminalSession *themed = tabs->openSshTab(store->session(id), QString());
    QCOMPARE(painted(plain), background("Dark"));
    QCOMPARE(painted(themed), background("Light"));

    TerminalSession *split = tabs->splitCurrent(Qt::Horizontal);
    QVERIFY(split);
    QCOMPARE(painted(split), background("Light"));

    // The same terminal runs ssh again, in the same look.
    QTRY_VERIFY_WITH_TIMEOUT(themed->isFailed(), scaledTimeout(30000));
    // Nothing listens, so the new attempt fails again at once (too soon for its state to show):
    // its second message says that it ran.
    QVERIFY(themed->reconnect());
    QTRY_COMPARE_WITH_TIMEOUT(terminalText(themed->terminal()).count("Press Enter to reconnect"), 2,
                              scaledTimeout(30000));
    QCOMPARE(painted(themed), background("Light"));

    // The window's theme moves the other terminals only.
    fixture.settings->setValue(SettingKeys::theme, QStringLiteral("Nord"));
    QCOMPARE(painted(plain), background("Nord"));
    QCOMPARE(painted(themed), background("Light"));
    QCOMPARE(painted(split), background("Light"));

    // Editing the session repaints its open terminals, and no other.
    auto *sidebar = fixture.window->findChild<SSHSidebarPanel *>();
    auto chooseTheme = [&](const QString &text) {
        whenModalShown([text](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("terminalThemeCombo"));
            combo->setCurrentIndex(combo->findText(text));
            pressButton(dialog, QStringLiteral("OK"));
        });
        emit sidebar->editSessionRequested(store->session(id));
    };
    chooseTheme(QStringLiteral("Gruvbox"));
    QCOMPARE(store->session(id).terminalTheme, QStringLiteral("Gruvbox"));
    QCOMPARE(painted(themed), background("Gruvbox"));
    QCOMPARE(painted(split), background("Gruvbox"));
    QCOMPARE(painted(plain), background("Nord"));

    // A restored workspace opens both panes in the session's look.
    const WorkspaceState state = WorkspaceTabs::capture(*tabs);
    tabs->closeAllTabs();
    QVERIFY(WorkspaceTabs::restore(*tabs, state));
    QCOMPARE(tabs->count(), 2);
    const QList<TerminalSession *> restored = tabs->tabAt(1)->sessions();
    QCOMPARE(restored.size(), 2);
    for (TerminalSession *pane : restored)
        QCOMPARE(painted(pane), background("Gruvbox"));
    QCOMPARE(painted(tabs->sessionAt(0)), background("Nord"));

    // Back to the window's theme: it follows the window again.
    chooseTheme(QStringLiteral("(Window theme)"));
    QCOMPARE(store->session(id).terminalTheme, QString());
    for (TerminalSession *pane : restored)
        QCOMPARE(painted(pane), background("Nord"));
    fixture.settings->setValue(SettingKeys::theme, QStringLiteral("Solarized Dark"));
    for (TerminalSession *pane : restored)
        QCOMPARE(painted(pane), background("Solarized Dark"));
}

void TestSessionLook::unknownThemeTakesTheWindows()
{
    // A name from a later version, or a hand edit, is no theme of ours: the window's colours,
    // not those of the fallback theme.
    WindowFixture fixture;
    fixture.settings->setValue(SettingKeys::theme, QStringLiteral("Light"));
    auto *store = &fixture.model->sessionStore;
    const QString id = addSession(store, QStringLiteral("Midnight Blue"));
    TerminalSession *session = fixture.window->tabs()->openSshTab(store->session(id), QString());
    QCOMPARE(painted(session), background("Light"));
}

QTEST_MAIN(TestSessionLook)
#include "tst_sessionlook.moc"
