// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The desktop entry and AppStream file as installed: both pass their validators, and the
// AppStream release list announces the version being built.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "buildconfig.h"
#include "support/testdeadline.h"
#include "support/testenv.h"

namespace {

// Starts from the folder of the built program: for /b/bin/app it gives /b/bin/../desktop/ and the
// name. The ".." stays in the path, which is harmless for opening the file.
QString generated(const QString &name)
{
    return QFileInfo(QStringLiteral(KELVORA_BINARY))
        .dir()
        .absoluteFilePath(QStringLiteral("../desktop/") + name);
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private slots:
    void validatorsAccept_data();
    void validatorsAccept();
    void newestReleaseIsThisVersion();
};

void TestDesktopFiles::validatorsAccept_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate") << QStringList()
                                   << generated(QStringLiteral("com.quillmark.Kelvora.desktop"));
    // Without network access the result doesn't depend on whether linked pages can be reached.
    QTest::newRow("appstream") << QStringLiteral("appstreamcli")
                               << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")}
                               << generated(QStringLiteral("com.quillmark.Kelvora.metainfo.xml"));
}

void TestDesktopFiles::validatorsAccept()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // A missing validator fails the test instead of skipping it, and the message says how to get
    // it.
    QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(),
             qPrintable(program + QStringLiteral(" is missing: run scripts/setup-deps --test")));

    QProcess validator;
    // Merged so that the failure message below also holds what the validator wrote to standard
    // error.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(program, args << file);
    // Also false when the validator could not be started.
    QVERIFY(validator.waitForFinished(scaledTimeout(60000)));
    // The exit code means something only after a normal exit, so both are checked.
    QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0,
             validator.readAll().constData());
}

void TestDesktopFiles::newestReleaseIsThisVersion()
{
    const QString metainfo =
        QString::fromUtf8(readFile(generated(QStringLiteral("com.quillmark.Kelvora.metainfo.xml"))));
    // Takes the first match in the file, so the newest release must be listed first, with version
    // as its first attribute. The required space after "release" keeps the enclosing "releases"
    // element from matching.
    const QRegularExpressionMatch first =
        QRegularExpression(QStringLiteral("<release\\s+version=\"([^\"]*)\"")).match(metainfo);
    QVERIFY(first.hasMatch());
    QCOMPARE(first.captured(1), QStringLiteral(KELVORA_VERSION));
}

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
