// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "settings/settings.h"
#include "support/testenv.h"
#include "update/updatechecker.h"
#include "update/updatemanifest.h"

namespace {

// JSON written with single quotes, to keep the table readable.
QByteArray json(const char *text)
{
    // Every single quote is replaced, so a text value in these tables cannot contain an
    // apostrophe.
    return QByteArray(text).replace('\'', '"');
}

} // namespace

// Each _data method fills a table, and Qt Test runs the method of the same name once per row. The
// version and manifest cases call plain functions, while the due cases need a home directory, a
// settings file and a fixed clock.
class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void versionComparison_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "2.2.0"
                               << "2.2.1" << true;
        QTest::newRow("equal") << "2.2.0"
                               << "2.2.0" << false;
        QTest::newRow("older") << "2.2.0"
                               << "2.1.9" << false;
        // As text "9" sorts after "1", so this row fails unless 9 and 10 are compared as numbers.
        QTest::newRow("numeric, not textual") << "2.9.9"
                                              << "2.10.0" << true;
        QTest::newRow("ten against three") << "3.0"
                                           << "10.0" << true;
        QTest::newRow("shorter remote") << "2.2.9"
                                        << "2.3" << true;
        QTest::newRow("missing parts are 0") << "2.2.0"
                                             << "2.2" << false;
        QTest::newRow("longer remote") << "2.2.0"
                                       << "2.2.0.1" << true;
        QTest::newRow("suffix counts as 0") << "2.2.0"
                                            << "2.2.0-beta" << false;
        // The last part is "1-beta", which is no number and counts as 0, so 2.2.0 meets 2.2.0.
        QTest::newRow("suffix on a newer part") << "2.2.0"
                                                << "2.2.1-beta" << false;
        QTest::newRow("prefix letter") << "2.2.0"
                                       << "v3.0.0" << false;
        QTest::newRow("empty remote") << "2.2.0"
                                      << "" << false;
        QTest::newRow("empty current") << ""
                                       << "0.0.1" << true;
        // The gap holds its place as 0: 2.0.1 is older than 2.0.2. Dropping it would give 2.1,
        // which is newer.
        QTest::newRow("empty parts") << "2..1"
                                     << "2.0.2" << true;
        // The second part is too large for a signed 64-bit integer and must not make the remote
        // version newer.
        QTest::newRow("huge part") << "2.2.0"
                                   << "2.99999999999999999999" << false;
    }
    void versionComparison()
    {
        QFETCH(QString, current);
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        QCOMPARE(UpdateChecker::isVersionNewer(current, remote), newer);
    }

    void manifestReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The order has to match the list built in manifestReading().
        QTest::addColumn<QStringList>("texts"); // version, download_url, changelog, sha256, signature
        QTest::addColumn<qint64>("size");
        const QStringList none{"", "", "", "", ""};
        // Both signatures are present and the expected one is release_signature. The unknown
        // member "extra" changes nothing.
        QTest::newRow("complete") << json("{'version':'2.2.1','download_url':'https://h/a.tar.gz', "
                                          "'changelog':'Fixes','sha256':'ab12','size':1234,'extra':[1], "
                                          "'signature':'digest','release_signature':'release'}")
                                  << QStringList{"2.2.1", "https://h/a.tar.gz", "Fixes", "ab12", "release"}
                                  << qint64(1234);
        // It covers the digest only, so it could vouch for an old archive offered as a new one.
        QTest::newRow("signature for earlier versions only")
            << json("{'signature':'digest'}") << none << qint64(0);
        QTest::newRow("empty object") << json("{}") << none << qint64(0);
        // A member of the wrong type reads as if it were absent. The size given as the text '100'
        // is not converted either.
        QTest::newRow("mistyped members")
            << json("{'version':2.3,'download_url':null,'changelog':['a'],'sha256':{},'size':'100',"
                    "'release_signature':1}")
            << none << qint64(0);
        QTest::newRow("fractional size") << json("{'size':1000.9}") << none << qint64(1000);
        // The fraction is cut towards zero, so -5.7 gives -5 and not -6. The reader passes
        // negative sizes on.
        QTest::newRow("negative fraction") << json("{'size':-5.7}") << none << qint64(-5);
        QTest::newRow("size beyond 64 bits") << json("{'size':1e300}") << none << qint64(0);
        // Above 4294967295, so the size would not survive a 32-bit integer.
        QTest::newRow("large size") << json("{'size':5000000000}") << none << qint64(5000000000);
    }
    void manifestReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, texts);
        QFETCH(qint64, size);
        // Text that does not parse gives an empty object here, so a row expecting none must hold
        // valid JSON to test what it names.
        const UpdateManifest manifest = readUpdateManifest(QJsonDocument::fromJson(json).object());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{manifest.version, manifest.downloadUrl, manifest.changelog, manifest.sha256,
                              manifest.signature}),
                 texts);
        QCOMPARE(manifest.size, size);
    }

    void checkDue_data()
    {
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<bool>("due");
        // Must stay equal to the time the clock in checkDue() returns, since the rows are offsets
        // from it.
        const qint64 now = 1800000000;
        QTest::newRow("never checked") << QVariant(0) << true;
        // One second short of a day. The next row shows that exactly 86400 s is already due.
        QTest::newRow("86399 s ago") << QVariant(now - 86399) << false;
        QTest::newRow("86400 s ago") << QVariant(now - 86400) << true;
        QTest::newRow("a minute ago") << QVariant(now - 60) << false;
        QTest::newRow("in the future") << QVariant(now + 3600) << false;
        // The limit itself still counts as a plausible time; one second more, in the next row,
        // does not.
        QTest::newRow("a day ahead") << QVariant(now + 86400) << false;
        // A clock once set ahead must not switch the daily check off until that day.
        QTest::newRow("more than a day ahead") << QVariant(now + 86401) << true;
        QTest::newRow("years ahead") << QVariant(now + 5 * 365 * 86400) << true;
        QTest::newRow("future plus a day passed") << QVariant(now - 86400 - 5) << true;
        QTest::newRow("not a number") << QVariant("soon") << true;
        QTest::newRow("beyond any time") << QVariant(1e300) << true;
    }
    void checkDue()
    {
        QFETCH(QVariant, lastCheck);
        QFETCH(bool, due);
        // The order matters: the home first, then the file in it, then Settings, which is given no
        // path.
        TestHome home;
        // As the file holds it, which may be no number at all.
        home.writeFile(
            ".config/Kelvora/settings.json",
            QJsonDocument(QJsonObject{{"last_update_check", QJsonValue::fromVariant(lastCheck)}}).toJson());
        Settings settings;
        UpdateChecker checker(&settings, "2.2.0");
        // Without a fixed clock the rows would depend on the day the test runs.
        checker.setClock([] { return qint64(1800000000); });
        QCOMPARE(checker.isCheckDue(), due);
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
