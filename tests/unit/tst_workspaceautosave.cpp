// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// session.json kept up to date while the tabs change, so a killed Kelvora loses none: one
// write a second after a change at most, none while nothing changes, none when the user
// turned saving off or the window is closing.
#include <QFileInfo>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

#include "mainwindow/workspaceautosave.h"
#include "support/testprofile.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"
#include "workspace/workspacestore.h"

class TestWorkspaceAutosave : public QObject
{
    Q_OBJECT

private slots:
    void writesOnceAfterAChange();
    void writesNothingWhileNothingChanges();
    void movingATabIsAChange();
    void stopsWhenToldOrTurnedOff();
};

void TestWorkspaceAutosave::writesOnceAfterAChange()
{
    TestProfile profile;
    SessionTabManager tabs(&profile.settings, nullptr);
    WorkspaceStore store;
    WorkspaceAutosave autosave(&profile.settings, &tabs, &store, nullptr);
    QSignalSpy saved(&autosave, &WorkspaceAutosave::saved);

    QElapsedTimer sinceChange;
    sinceChange.start();
    // A burst of changes is one write, made no sooner than the delay after the first.
    tabs.newTerminalTab(QString(), profile.home.path());
    tabs.newTerminalTab(QString(), profile.home.path());
    tabs.setCurrentIndex(0);
    QVERIFY(saved.wait(10000));
    QVERIFY(sinceChange.elapsed() >= WorkspaceAutosave::delayMs - 50);
    QCOMPARE(store.load(), WorkspaceTabs::capture(tabs));
    QCOMPARE(store.load().tabs.size(), 2);
    QCOMPARE(store.load().activeIndex, 0);

    tabs.closeTab(1);
    QVERIFY(saved.wait(10000));
    QCOMPARE(saved.count(), 2);
    QCOMPARE(store.load().tabs.size(), 1);
}

void TestWorkspaceAutosave::writesNothingWhileNothingChanges()
{
    TestProfile profile;
    SessionTabManager tabs(&profile.settings, nullptr);
    WorkspaceStore store;
    WorkspaceAutosave autosave(&profile.settings, &tabs, &store, nullptr);
    QSignalSpy saved(&autosave, &WorkspaceAutosave::saved);
    tabs.newTerminalTab(QString(), profile.home.path());
    QVERIFY(saved.wait(10000));
    const QDateTime written = QFileInfo(WorkspaceStore::filePath()).lastModified();

    // Signals that leave the tabs as they were (the same tab made current again) write nothing.
    emit tabs.currentChanged(0);
    QVERIFY(!saved.wait(3 * WorkspaceAutosave::delayMs));
    QCOMPARE(QFileInfo(WorkspaceStore::filePath()).lastModified(), written);
}

void TestWorkspaceAutosave::movingATabIsAChange()
{
    TestProfile profile;
    SessionTabManager tabs(&profile.settings, nullptr);
    WorkspaceStore store;
    tabs.newTerminalTab(QString(), profile.home.path());
    tabs.newTerminalTab(QString(), QDir::rootPath());
    WorkspaceAutosave autosave(&profile.settings, &tabs, &store, nullptr);
    QSignalSpy saved(&autosave, &WorkspaceAutosave::saved);

    tabs.tabBar()->moveTab(1, 0);
    QVERIFY(saved.wait(10000));
    QCOMPARE(store.load().tabs.first().cwd, QDir::rootPath());
}

void TestWorkspaceAutosave::stopsWhenToldOrTurnedOff()
{
    TestProfile profile;
    SessionTabManager tabs(&profile.settings, nullptr);
    WorkspaceStore store;
    WorkspaceAutosave autosave(&profile.settings, &tabs, &store, nullptr);
    QSignalSpy saved(&autosave, &WorkspaceAutosave::saved);

    profile.settings.setValue(SettingKeys::autoSaveWorkspace, false);
    tabs.newTerminalTab(QString(), profile.home.path());
    QVERIFY(!saved.wait(3 * WorkspaceAutosave::delayMs));

    // A window that closes has saved its tabs already: closing them is not a change to keep.
    profile.settings.setValue(SettingKeys::autoSaveWorkspace, true);
    tabs.newTerminalTab(QString(), profile.home.path());
    autosave.stop();
    tabs.closeAllTabs();
    QVERIFY(!saved.wait(3 * WorkspaceAutosave::delayMs));
    QVERIFY(!QFileInfo::exists(WorkspaceStore::filePath()));
}

QTEST_MAIN(TestWorkspaceAutosave)
#include "tst_workspaceautosave.moc"
