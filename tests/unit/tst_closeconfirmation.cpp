// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QElapsedTimer>
#include <QtTest>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "support/modaltest.h"
#include "support/testdeadline.h"
#include "support/testenv.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// What counts as a running program in a terminal of a real shell, and the question asked before
// a tab or pane with one closes.
class TestCloseConfirmation : public QObject
{
    Q_OBJECT

private:
    struct Question
    {
        int shown = 0;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    // Answers every question box with `answer` while the returned watcher lives, noting them.
    static QObject *answerQuestions(Question &question, const QString &answer)
    {
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [&question, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++question.shown;
            question.title = box->windowTitle();
            question.text = box->text();
            question.icon = box->icon();
            pressButton(box, answer);
        });
        timer->start(20);
        return timer;
    }

    // Waits until the shell ran `command` to its end: it touches a file in the next step.
    void runToEnd(TerminalSession *session, const QString &command)
    {
        const QString marker = home->path() + QStringLiteral("/done-%1").arg(++markers);
        session->terminal()->sendText(command + QStringLiteral("\ntouch '%1'\n").arg(marker));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), scaledTimeout(20000));
    }

    // A tab of `panes` panes; the first `busy` of them run a command in the foreground.
    QList<TerminalSession *> openTab(int panes, int busy)
    {
        QList<TerminalSession *> opened{tabs->newTerminalTab(QString(), QString())};
        while (opened.size() < panes)
            opened << tabs->splitCurrent(Qt::Horizontal);
        for (int i = 0; i < busy; ++i)
            opened.at(i)->terminal()->sendText(QStringLiteral("sleep 300\n"));
        // Busy from the fork on; named once the forked shell became the command.
        for (int i = 0; i < panes; ++i) {
            const bool running = i < busy;
            [&] { QTRY_COMPARE_WITH_TIMEOUT(opened.at(i)->isBusy(), running, scaledTimeout(20000)); }();
            [&] {
                QTRY_COMPARE_WITH_TIMEOUT(opened.at(i)->busyWith(), running ? QString("sleep") : QString(),
                                          scaledTimeout(20000));
            }();
        }
        return opened;
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SessionTabManager> tabs;
    int markers = 0;

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        settings = std::make_unique<Settings>();
        settings->setValue(SettingKeys::shell, QStringLiteral("/bin/bash"));
        tabs = std::make_unique<SessionTabManager>(settings.get(), nullptr);
        tabs->resize(900, 600);
        tabs->show();
    }
    void cleanup()
    {
        tabs.reset();
        settings.reset();
        home.reset();
    }

    // The shell's prompt is idle; a command it waits for is running, until it ends or is
    // interrupted; one left in the background is not in the way.
    void busyFollowsTheForeground_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::newRow("bash") << "/bin/bash";
        QTest::newRow("sh") << "/bin/sh";
    }
    void busyFollowsTheForeground()
    {
        QFETCH(QString, shell);
        TerminalSession *session = tabs->newTerminalTab(shell, QString());
        runToEnd(session, QStringLiteral("true"));
        QTRY_VERIFY_WITH_TIMEOUT(!session->isBusy(), scaledTimeout(20000));

        // The command is busy from the moment the shell hands it the terminal, a moment before
        // the forked shell becomes the program and stops catching Ctrl+C as the shell does: so
        // Ctrl+C goes again, a second later, if the first did not land, as a user would press it.
        QElapsedTimer sinceCtrlC;
        auto interrupted = [&] {
            if (!sinceCtrlC.isValid() || sinceCtrlC.elapsed() > 1000) {
                session->terminal()->sendText(QStringLiteral("\x03"));
                sinceCtrlC.start();
            }
            return !session->isBusy();
        };
        session->terminal()->sendText(QStringLiteral("sleep 300\n"));
        QTRY_VERIFY_WITH_TIMEOUT(session->isBusy(), scaledTimeout(20000));
        QTRY_VERIFY_WITH_TIMEOUT(interrupted(), scaledTimeout(20000));
        // Back at a prompt that takes a command again.
        runToEnd(session, QStringLiteral("true"));

        sinceCtrlC.invalidate();
        session->terminal()->sendText(QStringLiteral("sleep 300 | cat\n"));
        QTRY_VERIFY_WITH_TIMEOUT(session->isBusy(), scaledTimeout(20000));
        QTRY_VERIFY_WITH_TIMEOUT(interrupted(), scaledTimeout(20000));
        runToEnd(session, QStringLiteral("sleep 300 &"));
        QTRY_VERIFY_WITH_TIMEOUT(!session->isBusy(), scaledTimeout(20000));
    }

    // A tab started on a program that is not a shell runs that program until it ends.
    void programThatIsNotAShellIsBusy()
    {
        TerminalSession *session = tabs->newTerminalTab(QStringLiteral("/bin/cat"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(session->isBusy(), scaledTimeout(20000));
        Question question;
        std::unique_ptr<QObject> answering(answerQuestions(question, QStringLiteral("Cancel")));
        QVERIFY(!tabs->requestCloseTab(0));
        QCOMPARE(question.shown, 1);
        QCOMPARE(question.text, QString("Close \u201CTerm 1\u201D? cat is still running."));
        QCOMPARE(tabs->count(), 1);
        // The program's end closes its tab without a question.
        session->terminal()->sendText(QStringLiteral("\x04"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, scaledTimeout(20000));
        QCOMPARE(question.shown, 1);
    }

    void closingAsksWhileProgramsRun_data()
    {
        QTest::addColumn<QString>("target"); // "tab" (menu), "button" (the tab's X), "pane"
        QTest::addColumn<int>("panes");
        QTest::addColumn<int>("busy");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("asked"); // the question's text, empty when none
        QTest::addColumn<bool>("closed");
        // The tab asked about is the second, "Term 2".
        const QString one = "Close \u201CTerm 2\u201D? sleep is still running.";
        const QString pane = "Close this pane? sleep is still running in \u201CTerm 2\u201D.";
        QTest::newRow("idle tab") << "tab" << 1 << 0 << true << "Cancel" << QString() << true;
        QTest::newRow("busy tab, Cancel") << "tab" << 1 << 1 << true << "Cancel" << one << false;
        QTest::newRow("busy tab, Close") << "tab" << 1 << 1 << true << "Close" << one << true;
        QTest::newRow("busy tab, question off") << "tab" << 1 << 1 << false << "Cancel" << QString() << true;
        QTest::newRow("two busy panes of three, Cancel")
            << "tab" << 3 << 2 << true << "Cancel"
            << "Close \u201CTerm 2\u201D? sleep and sleep are still running." << false;
        QTest::newRow("busy tab by its button, Cancel")
            << "button" << 1 << 1 << true << "Cancel" << one << false;
        QTest::newRow("idle tab by its button")
            << "button" << 2 << 0 << true << "Cancel" << QString() << true;
        QTest::newRow("busy pane, Cancel") << "pane" << 2 << 1 << true << "Cancel" << pane << false;
        QTest::newRow("busy pane, Close") << "pane" << 2 << 1 << true << "Close" << pane << true;
        QTest::newRow("idle pane") << "pane" << 2 << 0 << true << "Cancel" << QString() << true;
        QTest::newRow("last busy pane, Close") << "pane" << 1 << 1 << true << "Close" << one << true;
    }
    void closingAsksWhileProgramsRun()
    {
        QFETCH(QString, target);
        QFETCH(int, panes);
        QFETCH(int, busy);
        QFETCH(bool, confirm);
        QFETCH(QString, answer);
        QFETCH(QString, asked);
        QFETCH(bool, closed);
        settings->setValue(SettingKeys::confirmCloseRunning, confirm);
        TerminalSession *other = tabs->newTerminalTab(QString(), QString());
        const QList<TerminalSession *> opened = openTab(panes, busy);
        QPointer<TerminalSession> first = opened.first();

        Question question;
        QScopedPointer<QObject> answering(answerQuestions(question, answer));
        if (target == "pane") {
            QCOMPARE(tabs->requestClosePane(first), closed);
        } else if (target == "button") {
            QTabBar *bar = tabs->tabBar();
            QAbstractButton *button = qobject_cast<QAbstractButton *>(bar->tabButton(1, QTabBar::RightSide));
            if (!button)
                button = qobject_cast<QAbstractButton *>(bar->tabButton(1, QTabBar::LeftSide));
            QVERIFY(button);
            button->click();
        } else {
            QCOMPARE(tabs->requestCloseTab(1), closed);
        }
        QCOMPARE(question.shown, asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) {
            QCOMPARE(question.title, QString("Confirm Close"));
            QCOMPARE(question.text, asked);
            QCOMPARE(question.icon, QMessageBox::Question);
        }
        // The pane or tab asked about is gone or intact; nothing else changed.
        const bool tabGone = closed && (target != "pane" || panes == 1);
        QCOMPARE(tabs->count(), tabGone ? 1 : 2);
        QCOMPARE(tabs->sessionAt(0), other);
        if (!tabGone)
            QCOMPARE(tabs->tabAt(1)->sessions().size(), closed ? panes - 1 : panes);
        QCOMPARE(first.isNull() || !tabs->sessions().contains(first), closed);
    }

    // Close All and Close Others ask once, counting the running terminals of all the tabs
    // they would close.
    void tabMenuAsksOnce_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("left");
        const QString all =
            "Close 3 tabs? Still running:\n\u201CTerm 1\u201D: sleep\n\u201CTerm 3\u201D: sleep";
        QTest::newRow("Close All, Cancel") << "closeAllTabsMenuAction"
                                           << "Cancel" << all << 3;
        QTest::newRow("Close All, Close") << "closeAllTabsMenuAction"
                                          << "Close" << all << 0;
        QTest::newRow("Close Others of a busy tab, Close")
            << "closeOtherTabsMenuAction"
            << "Close"
            << "Close 2 tabs? sleep is still running in \u201CTerm 3\u201D." << 1;
    }
    void tabMenuAsksOnce()
    {
        QFETCH(QString, choice);
        QFETCH(QString, answer);
        QFETCH(QString, asked);
        QFETCH(int, left);
        openTab(1, 1);
        openTab(1, 0);
        openTab(1, 1);
        Question question;
        QScopedPointer<QObject> answering(answerQuestions(question, answer));
        whenModalShown([choice](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QAction *chosen = menu ? menu->findChild<QAction *>(choice) : nullptr;
            QTimer::singleShot(0, popup, [popup, chosen] {
                if (chosen)
                    chosen->trigger();
                popup->close();
            });
        });
        emit tabs->tabBar()->customContextMenuRequested(tabs->tabBar()->tabRect(0).center());
        QCOMPARE(question.shown, 1);
        QCOMPARE(question.text, asked);
        QCOMPARE(tabs->count(), left);
    }
};

QTEST_MAIN(TestCloseConfirmation)
#include "tst_closeconfirmation.moc"
