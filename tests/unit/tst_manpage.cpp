// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The manual page lists the same options, with the same value names, as `kelvora --help`
// prints, so an option added to the program without its man page entry is caught here.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "support/testdeadline.h"

namespace {

// "-e, --execute <shell>" -> "-e --execute <shell>": the option names and the value name.
QString normalised(const QString &optionColumn)
{
    static const QRegularExpression token(QStringLiteral("(--?[A-Za-z][A-Za-z0-9-]*|<[^>]+>)"));
    QStringList parts;
    auto it = token.globalMatch(optionColumn);
    while (it.hasNext())
        parts << it.next().captured(1);
    return parts.join(QLatin1Char(' '));
}

QStringList helpOptions(const QString &help)
{
    QStringList options;
    bool inOptions = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Options:"))) {
            inOptions = true;
            continue;
        }
        if (!inOptions || !line.trimmed().startsWith(QLatin1Char('-')))
            continue;
        // The option column ends where the description starts, after two or more blanks.
        options << normalised(line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}"))).first());
    }
    return options;
}

QStringList manPageOptions(const QString &roff)
{
    QStringList options;
    const QStringList lines = roff.split(QLatin1Char('\n'));
    bool inOptions = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String(".SH"))) {
            inOptions = lines[i].contains(QLatin1String("OPTIONS"));
            continue;
        }
        if (!inOptions || lines[i] != QLatin1String(".TP") || i + 1 >= lines.size())
            continue;
        QString tag = lines[i + 1];
        tag.remove(QRegularExpression(QStringLiteral("^\\.[A-Z]+ ")));
        tag.remove(QRegularExpression(QStringLiteral("\\\\f[A-Z]")));
        tag.replace(QLatin1String("\\-"), QLatin1String("-"));
        tag.remove(QLatin1Char('"'));
        // A value is written in italics in the page and in angle brackets by --help.
        tag.replace(QRegularExpression(QStringLiteral("(--?[A-Za-z][A-Za-z0-9-]*)\\s+([a-z][a-z-]*)$")),
                    QStringLiteral("\\1 <\\2>"));
        options << normalised(tag);
    }
    return options;
}

} // namespace

class TestManPage : public QObject
{
    Q_OBJECT

private slots:
    void listsTheOptionsOfHelp();
};

void TestManPage::listsTheOptionsOfHelp()
{
    QProcess program;
    program.start(QStringLiteral(KELVORA_BINARY), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(scaledTimeout(60000)));
    QCOMPARE(program.exitCode(), 0);
    const QStringList fromHelp = helpOptions(QString::fromUtf8(program.readAllStandardOutput()));
    QVERIFY2(fromHelp.size() >= 3, "--help printed no option list");

    QFile page(QStringLiteral(KELVORA_SOURCE_DIR "/resources/kelvora.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QStringList fromPage = manPageOptions(QString::fromUtf8(page.readAll()));

    QStringList helpSorted = fromHelp, pageSorted = fromPage;
    helpSorted.sort();
    pageSorted.sort();
    QCOMPARE(pageSorted, helpSorted);
}

QTEST_GUILESS_MAIN(TestManPage)
#include "tst_manpage.moc"
