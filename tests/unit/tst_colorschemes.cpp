// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QtTest>

#include <qtermwidget.h>

#include "settings/theme.h"
#include "support/terminaltest.h"

// The scheme files shipped with the program, as the terminal library reads them.
class TestColorSchemes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everySchemeIsListed();
    void terminalTakesSchemeBackground_data();
    void terminalTakesSchemeBackground();
};

void TestColorSchemes::initTestCase()
{
    // Runs once before the other tests, which all look schemes up by name in the terminal library.
    registerBuiltColorSchemes();
}

void TestColorSchemes::everySchemeIsListed()
{
    const QStringList available = QTermWidget::availableColorSchemes();
    for (const QString &name : themeNames())
        QVERIFY2(available.contains(themeForName(name).colorScheme), qPrintable(name));
}

void TestColorSchemes::terminalTakesSchemeBackground_data()
{
    QTest::addColumn<QString>("name");
    // One row for each theme name, so a theme added to the list is tested without a change here.
    for (const QString &name : themeNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestColorSchemes::terminalTakesSchemeBackground()
{
    QFETCH(QString, name);
    const Theme theme = themeForName(name);
    QTermWidget terminal(0);
    terminal.resize(400, 300);
    // Start from a scheme of a different background, so the change is seen.
    terminal.setColorScheme(theme.background == QLatin1String("#FFFFFF") ? QStringLiteral("KelvoraDark")
                                                                         : QStringLiteral("KelvoraLight"));
    // Shows that the starting colour differs, so the comparison below can't pass on a scheme that
    // was never applied.
    QVERIFY(terminalBackground(&terminal) != QColor(theme.background));
    terminal.setColorScheme(theme.colorScheme);
    // HexRgb gives lower-case digits, so "#ffffff" is raised to "#FFFFFF" before the comparison.
    // The match is by text: a theme background written in lower case would fail here.
    QCOMPARE(terminalBackground(&terminal).name(QColor::HexRgb).toUpper(), theme.background);
}

QTEST_MAIN(TestColorSchemes)
#include "tst_colorschemes.moc"
