// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// session.json kept up to date while the tabs change, so a killed Kelvora loses none: one
// write a second after a change at most, none while nothing changes, none when the user
// turned saving off or the window is closing. Most cases run with no delay, so the pending
// write comes with the next pass of the event loop instead of a second later.
#include <QFileInfo>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

#include "mainwindow/workspaceautosave.h"
#include "support/testdeadline.h"
#include "support/testprofile.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/workspacetabs.h"
#include "workspace/workspacestore.h"

namespace {
constexpr int noDelay = 0;

// Tabs with an autosave watching them from the start.
struct Autosaving
{
    explicit Autosaving(int delay = noDelay)
        : autosave(&profile.settings, &tabs, &store, nullptr, delay),
          saved(&autosave, &WorkspaceAutosave::saved)
    {
    }

    TestProfile profile;
    SessionTabManager tabs{&profile.settings, nullptr};
    WorkspaceStore store;
    WorkspaceAutosave autosave;
    QSignalSpy saved;
};
} // namespace

class TestWorkspaceAutosave : public QObject
{
    Q_OBJECT

private slots:
    void aChangeWaitsForTheDelay();
    void writesOnceAfterAChange();
    void writesNothingWhileNothingChanges();
    void movingATabIsAChange();
    void stopsWhenToldOrTurnedOff();
};

void TestWorkspaceAutosave::aChangeWaitsForTheDelay()
{
    Autosaving with(WorkspaceAutosave::delayMs);
    auto &[profile, tabs, store, autosave, saved] = with;

    // The window's own delay: the write neither happens with the change nor with the events
    // that follow it, and later changes join the write already waiting.
    tabs.newTerminalTab(QString(), profile.home.path());
    QCoreApplication::processEvents();
    tabs.newTerminalTab(QString(), profile.home.path());
    QCoreApplication::processEvents();
    QVERIFY(autosave.isPending());
    QCOMPARE(saved.count(), 0);
    QVERIFY(!QFileInfo::exists(WorkspaceStore::filePath()));
}

void TestWorkspaceAutosave::writesOnceAfterAChange()
{
    Autosaving with;
    auto &[profile, tabs, store, autosave, saved] = with;

    // A burst of changes is one write, made once the burst is over.
    tabs.newTerminalTab(QString(), profile.home.path());
    tabs.newTerminalTab(QString(), profile.home.path());
    tabs.setCurrentIndex(0);
    QCOMPARE(saved.count(), 0);
    QVERIFY(saved.wait(scaledTimeout(10000)));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(store.load(), WorkspaceTabs::capture(tabs));
    QCOMPARE(store.load().tabs.size(), 2);
    QCOMPARE(store.load().activeIndex, 0);

    tabs.closeTab(1);
    QVERIFY(saved.wait(scaledTimeout(10000)));
    QCOMPARE(saved.count(), 2);
    QCOMPARE(store.load().tabs.size(), 1);
}

void TestWorkspaceAutosave::writesNothingWhileNothingChanges()
{
    Autosaving with;
    auto &[profile, tabs, store, autosave, saved] = with;
    tabs.newTerminalTab(QString(), profile.home.path());
    QVERIFY(saved.wait(scaledTimeout(10000)));
    const QDateTime written = QFileInfo(WorkspaceStore::filePath()).lastModified();
    // Nothing waits once the tabs are written: an idle window does not tick.
    QVERIFY(!autosave.isPending());

    // Signals that leave the tabs as they were (the same tab made current again) write nothing.
    emit tabs.currentChanged(0);
    QVERIFY(autosave.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(!autosave.isPending(), scaledTimeout(5000));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(QFileInfo(WorkspaceStore::filePath()).lastModified(), written);
}

void TestWorkspaceAutosave::movingATabIsAChange()
{
    TestProfile profile;
    SessionTabManager tabs(&profile.settings, nullptr);
    WorkspaceStore store;
    tabs.newTerminalTab(QString(), profile.home.path());
    tabs.newTerminalTab(QString(), QDir::rootPath());
    WorkspaceAutosave autosave(&profile.settings, &tabs, &store, nullptr, noDelay);
    QSignalSpy saved(&autosave, &WorkspaceAutosave::saved);

    tabs.tabBar()->moveTab(1, 0);
    QVERIFY(saved.wait(scaledTimeout(10000)));
    QCOMPARE(store.load().tabs.first().cwd, QDir::rootPath());
}

void TestWorkspaceAutosave::stopsWhenToldOrTurnedOff()
{
    Autosaving with;
    auto &[profile, tabs, store, autosave, saved] = with;

    // Turned off, the change still comes due, and is not written.
    profile.settings.setValue(SettingKeys::autoSaveWorkspace, false);
    tabs.newTerminalTab(QString(), profile.home.path());
    QVERIFY(autosave.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(!autosave.isPending(), scaledTimeout(5000));
    QCOMPARE(saved.count(), 0);

    // A window that closes has saved its tabs already: closing them is not a change to keep.
    profile.settings.setValue(SettingKeys::autoSaveWorkspace, true);
    tabs.newTerminalTab(QString(), profile.home.path());
    autosave.stop();
    tabs.closeAllTabs();
    QVERIFY(!autosave.isPending());
    QCoreApplication::processEvents();
    QCOMPARE(saved.count(), 0);
    QVERIFY(!QFileInfo::exists(WorkspaceStore::filePath()));
}

QTEST_MAIN(TestWorkspaceAutosave)
#include "tst_workspaceautosave.moc"
