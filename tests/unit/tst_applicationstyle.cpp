// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QtTest>

#include "app/applicationstyle.h"

namespace {

// Reads the process's own memory map, which names the files mapped into it, and looks for a
// library from an imageformats folder. When the map can't be opened it answers true, so that a
// caller expecting no plug-in fails instead of passing unchecked.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("/imageformats/");
}

} // namespace

class TestApplicationStyle : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: everything later may load the plug-ins.
    void aWindowWithMenusAndToolBarLoadsNoImagePlugin()
    {
        // The baseline: with a plug-in already loaded, the check at the end could say nothing
        // about the style or the window.
        QVERIFY(!imagePluginLoaded());
        // The application takes ownership of the style, so nothing here deletes it.
        QApplication::setStyle(new ApplicationStyle);
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Quit"));
        window.addToolBar(QStringLiteral("Main"))->addAction(QStringLiteral("New Tab"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!imagePluginLoaded());
    }

    void extensionArrowsLookAsInFusion_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
        QTest::newRow("horizontal, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
        QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
    }

    void extensionArrowsLookAsInFusion()
    {
        QFETCH(int, which);
        QFETCH(Qt::LayoutDirection, direction);
        // Only the direction is set; it is what separates the two horizontal rows.
        QStyleOption option;
        option.direction = direction;
        const ApplicationStyle style;
        const QScopedPointer<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const auto pixmap = QStyle::StandardPixmap(which);
        const QIcon ours = style.standardIcon(pixmap, &option);
        const QIcon theirs = fusion->standardIcon(pixmap, &option);
        // Two null icons would both list no sizes, and the loop below would then compare nothing
        // and pass.
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.availableSizes(), theirs.availableSizes());
        // Each size is compared by its pixels, so an arrow of the right size but drawn differently
        // still fails.
        for (const QSize &size : ours.availableSizes())
            QCOMPARE(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage());
    }

    void readsPngFilesOnly()
    {
        QCOMPARE(readPngFile(QStringLiteral(":/resources/kel-logo.png")).size(), QSize(64, 64));
        // A path to another format and a path to nothing both give a null image.
        QVERIFY(readPngFile(QStringLiteral(":/resources/Kelvora.svg")).isNull());
        QVERIFY(readPngFile(QStringLiteral(":/resources/no-such-image.png")).isNull());
    }
};

QTEST_MAIN(TestApplicationStyle)
#include "tst_applicationstyle.moc"
