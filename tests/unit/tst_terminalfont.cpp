// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QFontInfo>
#include <QImage>
#include <QTextCodec>
#include <QtTest>

#include <qtermwidget.h>

#include "support/terminaltest.h"
#include "support/testdeadline.h"
#include "support/testfonts.h"
#include "terminal/terminalsetup.h"
#include "ui/terminalfont.h"

// The font a terminal draws with, on a font configuration where "monospace" means a
// proportional family; the symbols the window and common programs print; the terminal
// library's lines on standard error.
class TestTerminalFont : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resolution_data();
    void resolution();
    void glyphs_data();
    void glyphs();
    void quietLibrary();

private:
    // The terminal's screen once it shows `text` alone, without a cursor.
    static QImage screenShowing(const QString &text);

    QImage blank, missing;
};

void TestTerminalFont::initTestCase()
{
    blank = screenShowing(QString());
    // A character no font has: what a glyph that did not render looks like.
    missing = screenShowing(QString::fromUcs4(U"\U0010FFFD"));
}

void TestTerminalFont::resolution_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("drawnWith");
    QTest::addColumn<bool>("fixedPitch");
    QTest::addColumn<int>("pointSize");
    // Only one fixed-pitch family exists here, and "monospace" is mapped away from it.
    QTest::newRow("the default") << "Monospace" << 11 << "DejaVu Sans Mono" << true << 11;
    QTest::newRow("the default, any case") << "monospace" << 14 << "DejaVu Sans Mono" << true << 14;
    QTest::newRow("zoomed out past one point") << "Monospace" << -3 << "DejaVu Sans Mono" << true << 1;
    QTest::newRow("a fixed-width choice") << "DejaVu Sans Mono" << 9 << "DejaVu Sans Mono" << true << 9;
    QTest::newRow("a proportional choice is kept") << "DejaVu Sans" << 11 << "DejaVu Sans" << false << 11;
}

void TestTerminalFont::resolution()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(QString, drawnWith);
    QFETCH(bool, fixedPitch);
    QFETCH(int, pointSize);
    const QFont font = terminalFont(family, size);
    const QFontInfo info(font);
    QCOMPARE(info.family(), drawnWith);
    QCOMPARE(info.fixedPitch(), fixedPitch);
    QCOMPARE(font.pointSize(), pointSize);
}

// Box drawing, check marks, arrows and the symbols of the tab marks, in the default font: each
// leaves ink on the screen, and not the ink of a glyph no font has.
void TestTerminalFont::glyphs_data()
{
    QTest::addColumn<QString>("glyph");
    for (const char *glyph : {"─", "│", "┼", "╔", "█", "✓", "✗", "→", "⇶", "•", "♪", "★", "…", "⚠"})
        QTest::newRow(glyph) << QString::fromUtf8(glyph);
}

void TestTerminalFont::glyphs()
{
    QFETCH(QString, glyph);
    const QImage shown = screenShowing(glyph);
    QVERIFY2(shown != blank, "no ink");
    QVERIFY2(shown != missing, "drawn as a missing glyph");
}

QImage TestTerminalFont::screenShowing(const QString &text)
{
    QTermWidget terminal(0);
    terminal.setTextCodec(QTextCodec::codecForName("UTF-8"));
    terminal.setTerminalFont(terminalFont(QStringLiteral("Monospace"), 16));
    terminal.setBlinkingCursor(false);
    terminal.setShellProgram(QStringLiteral("/bin/sh"));
    terminal.setArgs(
        {QStringLiteral("-c"), QStringLiteral("printf '\\033[?25l%s' \"$0\"; exec sleep 60"), text});
    terminal.resize(160, 80);
    terminal.show();
    terminal.startShellProgram();
    QWidget *display = terminalDisplay(&terminal);
    if (!QTest::qWaitFor([&] { return terminalText(&terminal).contains(text); }, scaledTimeout(10000)))
        return QImage();
    // What the program printed reaches the screen within the library's longest batch, 40 ms.
    QTest::qWait(100);
    return display->grab().toImage();
}

void TestTerminalFont::quietLibrary()
{
    static QStringList lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
    const auto variableWidth = [] { return lines.filter(QStringLiteral("variable-width")).size(); };
    QTermWidget(0).setTerminalFont(QFont(QStringLiteral("DejaVu Sans")));
    const int loud = variableWidth(); // the line this is about
    QVERIFY(loud > 0);

    quietTerminalLibrary();
    QTermWidget(0).setTerminalFont(QFont(QStringLiteral("DejaVu Sans")));
    qWarning("a real warning");
    qInstallMessageHandler(previous);
    QCOMPARE(variableWidth(), loud);
    QVERIFY(lines.contains(QStringLiteral("a real warning")));
}

KELVORA_TEST_MAIN_OWN_FONTS(TestTerminalFont)
#include "tst_terminalfont.moc"
