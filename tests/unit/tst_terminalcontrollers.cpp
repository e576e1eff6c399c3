// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <qtermwidget.h>

#include "mainwindow/terminalcommands.h"
#include "mainwindow/terminalkeyfilter.h"
#include "settings/settings.h"
#include "support/testenv.h"
#include "support/testdeadline.h"
#include "terminal/sessiontabmanager.h"

// The menu commands and the key filter on a tab manager of real terminals, without a window.
class TestTerminalControllers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        home.reset(new TestHome);
        settings.reset(new Settings);
        tabs.reset(new SessionTabManager(settings.data(), nullptr));
        commands = new TerminalCommands(settings.data(), tabs.data(), tabs.data());
        filter = new TerminalKeyFilter(settings.data(), commands, tabs.data());
        for (int i = 0; i < 3; ++i)
            tabs->newTerminalTab(QStringLiteral("/bin/sh"), QString());
    }

    void cleanup()
    {
        tabs.reset();
        settings.reset();
        home.reset();
    }

    void tabStepsGoRoundTheEnds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        QTest::newRow("next") << 0 << 1 << 1;
        QTest::newRow("next from the last") << 2 << 1 << 0;
        QTest::newRow("previous") << 2 << -1 << 1;
        QTest::newRow("previous from the first") << 0 << -1 << 2;
    }

    void tabStepsGoRoundTheEnds()
    {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(int, expected);
        tabs->setCurrentIndex(start);
        step > 0 ? commands->nextTab() : commands->prevTab();
        QCOMPARE(tabs->currentIndex(), expected);
    }

    // The stored level follows the terminal zoomed last; a reset brings every terminal back.
    void zoomIsPerTerminalAndResetForAll()
    {
        const QList<QTermWidget *> terminals = tabs->terminals();
        const qreal configured = terminals.at(0)->getTerminalFont().pointSizeF();
        tabs->setCurrentIndex(0);
        commands->zoomIn();
        commands->zoomIn();
        tabs->setCurrentIndex(1);
        commands->zoomOut();
        QCOMPARE(int(settings->value(SettingKeys::zoomLevel)), -1);
        QCOMPARE(terminals.at(0)->getTerminalFont().pointSizeF(), configured + 2);
        QCOMPARE(terminals.at(1)->getTerminalFont().pointSizeF(), configured - 1);
        QCOMPARE(terminals.at(2)->getTerminalFont().pointSizeF(), configured);

        commands->zoomReset();
        for (QTermWidget *terminal : terminals)
            QCOMPARE(terminal->getTerminalFont().pointSizeF(), configured);
        QCOMPARE(int(settings->value(SettingKeys::zoomLevel)), 0);
    }

    // Only the current terminal's selection counts, however often the tabs were switched:
    // a terminal that was current once must not speak for the one that is current now.
    void onlyTheCurrentTerminalsSelectionCounts()
    {
        const QList<QTermWidget *> terminals = tabs->terminals();
        QTermWidget *first = terminals.at(0);
        QTermWidget *second = terminals.at(1);
        for (int round = 0; round < 3; ++round) {
            filter->watch(first);
            filter->watch(second);
        }
        filter->watch(first);

        QVERIFY(QMetaObject::invokeMethod(second, "selectionChanged", Q_ARG(bool, true)));
        QVERIFY(!filter->hasSelection());
        QVERIFY(QMetaObject::invokeMethod(first, "selectionChanged", Q_ARG(bool, true)));
        QVERIFY(filter->hasSelection());
        QVERIFY(QMetaObject::invokeMethod(first, "selectionChanged", Q_ARG(bool, false)));
        QVERIFY(!filter->hasSelection());

        // A new current terminal starts without a selection.
        QVERIFY(QMetaObject::invokeMethod(first, "selectionChanged", Q_ARG(bool, true)));
        filter->watch(second);
        QVERIFY(!filter->hasSelection());
        filter->watch(nullptr);
        QVERIFY(QMetaObject::invokeMethod(second, "selectionChanged", Q_ARG(bool, true)));
        QVERIFY(!filter->hasSelection());
    }

    // A find bar waits outside the styled window until its tab's first Find: the style sheet
    // does not reach it before, it works after, and it goes with its terminal either way.
    void findBarIsStyledAtTheFirstFind()
    {
        tabs.reset(new SessionTabManager(settings.data(), nullptr));
        commands = new TerminalCommands(settings.data(), tabs.data(), tabs.data());
        tabs->setStyleSheet(QStringLiteral("QLabel { color: #FF0000; }"));
        tabs->resize(640, 400);
        tabs->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabs.data()));
        for (int i = 0; i < 3; ++i)
            tabs->newTerminalTab(QStringLiteral("/bin/sh"), QString());
        auto findLabels = [] {
            QList<QPointer<QLabel>> labels;
            for (QWidget *widget : QApplication::allWidgets()) {
                if (widget->objectName() == QLatin1String("SearchBar"))
                    labels << widget->findChild<QLabel *>();
            }
            return labels;
        };
        auto styled = [](QLabel *label) {
            return label->palette().color(QPalette::WindowText) == QColor(0xFF, 0, 0);
        };
        const QList<QPointer<QLabel>> labels = findLabels();
        QCOMPARE(labels.size(), 3);
        for (const QPointer<QLabel> &label : labels)
            QVERIFY(label && !styled(label));

        QTermWidget *current = tabs->currentTerminal();
        commands->find();
        auto *bar = current->findChild<QWidget *>(QStringLiteral("SearchBar"), Qt::FindDirectChildrenOnly);
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), scaledTimeout(5000));
        // Below the screen, across the terminal, in the window's style.
        QTRY_VERIFY_WITH_TIMEOUT(bar->geometry().bottom() >= current->height() - 2 &&
                                     bar->width() > current->width() / 2,
                                 scaledTimeout(5000));
        QVERIFY(styled(bar->findChild<QLabel *>()));
        // Its buttons show icons, not "X < > ...", and say what they do.
        for (const char *name : {"closeButton", "findPreviousButton", "findNextButton", "optionsButton"}) {
            auto *button = bar->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(button && !button->icon().isNull() &&
                         button->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->toolTip().isEmpty(),
                     name);
        }
        commands->find();
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), scaledTimeout(5000));
        int styledCount = 0;
        for (const QPointer<QLabel> &label : labels)
            styledCount += styled(label) ? 1 : 0;
        QCOMPARE(styledCount, 1);

        // A shelved bar and an opened one both go with their tabs.
        tabs->closeTab(tabs->currentIndex());
        tabs->closeTab(0);
        QTRY_COMPARE_WITH_TIMEOUT(findLabels().size(), 1, scaledTimeout(5000));
        tabs.reset();
        QTRY_VERIFY_WITH_TIMEOUT(findLabels().isEmpty(), scaledTimeout(5000));
    }

private:
    QScopedPointer<TestHome> home;
    QScopedPointer<Settings> settings;
    QScopedPointer<SessionTabManager> tabs;
    TerminalCommands *commands = nullptr;
    TerminalKeyFilter *filter = nullptr;
};

QTEST_MAIN(TestTerminalControllers)
#include "tst_terminalcontrollers.moc"
