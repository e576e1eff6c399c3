// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QColorDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "sshui/sshgroupdialog.h"
#include "sshui/sshimportdialog.h"
#include "sshui/sshsessiondialog.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsessionstore.h"
#include "support/modaltest.h"
#include "support/testenv.h"

namespace {

// Looks the widget up by type and objectName, at whatever depth. A miss ends the whole run through
// qFatal instead of failing one test, so callers use the result without a null check; where
// absence is the expected outcome, call findChild directly.
template <typename T> T *child(QWidget &parent, const char *name)
{
    T *widget = parent.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

// Goes through the real OK button, so the dialog's own check runs as it would for a user. Where
// that check is expected to warn, use okRefused, which has a handler ready for the box.
void clickOk(QDialog &dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// Presses OK on a shown dialog whose check must refuse; returns the warning's title and text.
QString okRefused(QDialog &dialog)
{
    QString shown;
    // The handler is set before the click because the warning comes up during it, and `shown` is
    // read as soon as clickOk returns. It is captured by reference, so the box has to be dealt
    // with before this function ends.
    whenModalShown([&](QWidget *box) {
        // A box of another kind is dismissed too but leaves the result empty, which then fails the
        // caller's comparison. Title and text are joined by a bar so that one comparison covers
        // both, as in "Validation|Host is required."
        if (auto *message = qobject_cast<QMessageBox *>(box))
            shown = message->windowTitle() + "|" + message->text();
        pressButton(box, "OK");
    });
    clickOk(dialog);
    return shown;
}

// A fully filled record whose values differ from what a new dialog shows: port 2222 against 22,
// "password" against "key". The group is the second of the two that init() adds, and the identity
// file is set although the password method does not enable its field.
SSHSession sampleSession()
{
    SSHSession session;
    session.id = "s-0123456789ab";
    session.groupId = "g-000000000002";
    session.name = "Build box";
    session.host = "build01";
    session.port = 2222;
    session.username = "deploy";
    session.authMethod = "password";
    session.identityFile = "~/.ssh/id_build";
    session.startupCommand = "tmux attach";
    session.color = "#112233";
    return session;
}

} // namespace

// QtTest runs the private slots as tests, apart from init and cleanup, which surround every test
// and data row, and the slots ending in _data, which supply the rows for the test of the same
// name.
class TestSSHDialogs : public QObject
{
    Q_OBJECT

private:
    // Both are created in init() and deleted in cleanup(), so no test sees groups or files left by
    // another. Neither is valid outside that span.
    TestHome *home = nullptr;
    SSHSessionStore *store = nullptr;

private slots:
    void init()
    {
        // The home comes first because the store's file lies inside it.
        home = new TestHome;
        store = new SSHSessionStore(home->path() + "/ssh_sessions.json");
        // Two groups of the same name: the dialog must pick by id, not by text.
        for (const char *id : {"g-000000000001", "g-000000000002"}) {
            // Added in id order, after which the group combo holds "(None)" at index 0, the group
            // ending in 1 at index 1 and the one ending in 2 at index 2. The expected indexes in
            // editShowsRecord_data rest on this order.
            SSHGroup group;
            group.id = id;
            group.name = "Servers";
            store->addGroup(group);
        }
    }
    void cleanup()
    {
        // Reverse order of init(): the store goes while the folder of its file is still there.
        delete store;
        delete home;
    }

    void newSessionStartsBlank()
    {
        // Without a Purpose argument the dialog works out its title itself: a default record gives
        // "New SSH Session", while sampleSession() gives "Edit SSH Session" in editShowsRecord.
        SSHSessionDialog dialog(store, SSHSession(), nullptr);
        QCOMPARE(dialog.windowTitle(), QString("New SSH Session"));
        // The dialog is not shown in this test, so its layout is activated by hand; until then the
        // minimum width need not reflect what the layout requires.
        dialog.layout()->activate();
        QVERIFY(dialog.minimumWidth() >= 400);
        QCOMPARE(child<QSpinBox>(dialog, "portSpin")->value(), 22);
        // These limits matter to other tests: 70000 is cut to 65535 in
        // sessionIsTrimmedAndKeepsIdAndColor, and a stored port below 1 cannot be shown as it is.
        QCOMPARE(child<QSpinBox>(dialog, "portSpin")->minimum(), 1);
        QCOMPARE(child<QSpinBox>(dialog, "portSpin")->maximum(), 65535);
        QCOMPARE(child<QComboBox>(dialog, "authMethodCombo")->currentText(), QString("key"));
        QVERIFY(child<QLineEdit>(dialog, "identityFileEdit")->isEnabled());
        QVERIFY(child<QPushButton>(dialog, "browseButton")->isEnabled());
        QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->placeholderText(), QString("Optional display name"));
        QCOMPARE(child<QLineEdit>(dialog, "startupCommandEdit")->placeholderText(),
                 QString("Optional command to run after connect"));
        auto *groups = child<QComboBox>(dialog, "groupCombo");
        // "(None)" plus the two groups from init(). Its item data is an empty string, which is
        // also the groupId of a session without a group, so session() can hand the data back
        // directly.
        QCOMPARE(groups->count(), 3);
        QCOMPARE(groups->currentText(), QString("(None)"));
        QCOMPARE(groups->currentData().toString(), QString());
    }

    void editShowsRecord_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("groupId");
        // The "shown" columns hold what the widgets must display for the stored values in the
        // first three. shownGroup is an index into the combo, because both groups have the same
        // text and only the position tells them apart.
        QTest::addColumn<int>("shownPort");
        QTest::addColumn<QString>("shownMethod");
        QTest::addColumn<int>("shownGroup");
        QTest::newRow("as stored") << 2222 << "password"
                                   << "g-000000000002" << 2222 << "password" << 2;
        // Ports 0 and -4 must show as 22. Handing them straight to the spin box would give 1, its
        // minimum, so the dialog has to replace them before setting the value.
        QTest::newRow("port 0") << 0 << "key"
                                << "g-000000000001" << 22 << "key" << 1;
        QTest::newRow("negative port") << -4 << "key"
                                       << "" << 22 << "key" << 0;
        // Methods are matched exactly, with case: "Password" is not "password", so the combo falls
        // back to "key", just as it does for an unknown or an empty method.
        QTest::newRow("method in other case") << 22 << "Password"
                                              << "" << 22 << "key" << 0;
        QTest::newRow("unknown method") << 22 << "kerberos"
                                        << "" << 22 << "key" << 0;
        // A group id that the store does not have, or has only in other case, selects "(None)" at
        // index 0.
        QTest::newRow("group gone") << 22 << ""
                                    << "g-ffffffffffff" << 22 << "key" << 0;
        QTest::newRow("group id in other case") << 22 << ""
                                                << "G-000000000001" << 22 << "key" << 0;
    }
    void editShowsRecord()
    {
        QFETCH(int, port);
        QFETCH(QString, method);
        QFETCH(QString, groupId);
        // The row replaces just port, method and group; the remaining fields keep the sample's
        // values and must show up unchanged in the text fields below.
        SSHSession session = sampleSession();
        session.port = port;
        session.authMethod = method;
        session.groupId = groupId;
        SSHSessionDialog dialog(store, session, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Edit SSH Session"));
        QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->text(), session.name);
        QCOMPARE(child<QLineEdit>(dialog, "hostEdit")->text(), session.host);
        QCOMPARE(child<QLineEdit>(dialog, "usernameEdit")->text(), session.username);
        QCOMPARE(child<QLineEdit>(dialog, "identityFileEdit")->text(), session.identityFile);
        QCOMPARE(child<QLineEdit>(dialog, "startupCommandEdit")->text(), session.startupCommand);
        // QTEST compares with the named column of the current data row.
        QTEST(child<QSpinBox>(dialog, "portSpin")->value(), "shownPort");
        QTEST(child<QComboBox>(dialog, "authMethodCombo")->currentText(), "shownMethod");
        QTEST(child<QComboBox>(dialog, "groupCombo")->currentIndex(), "shownGroup");

        // Accepted unchanged, what was shown is what comes back.
        const SSHSession result = dialog.session();
        // Compared with the widgets rather than with the stored record, since the two can differ:
        // a record with port 0 comes back with 22, so accepting it untouched still changes it.
        QCOMPARE(result.port, child<QSpinBox>(dialog, "portSpin")->value());
        QCOMPARE(result.authMethod, child<QComboBox>(dialog, "authMethodCombo")->currentText());
        QCOMPARE(result.groupId, child<QComboBox>(dialog, "groupCombo")->currentData().toString());
    }

    // Whitespace is removed at the ends of the text fields only, so the blank inside "/keys/web
    // key" survives. The id and colour are not touched here and have to be carried over from the
    // record passed in, or saving would lose them.
    void sessionIsTrimmedAndKeepsIdAndColor()
    {
        SSHSessionDialog dialog(store, sampleSession(), nullptr);
        child<QLineEdit>(dialog, "nameEdit")->setText("  Web  ");
        child<QLineEdit>(dialog, "hostEdit")->setText("\tweb01.example.org ");
        child<QLineEdit>(dialog, "usernameEdit")->setText(" www ");
        child<QLineEdit>(dialog, "identityFileEdit")->setText("  /keys/web key ");
        child<QLineEdit>(dialog, "startupCommandEdit")->setText("  htop  ");
        // Past the maximum on purpose: the spin box limits 70000 to 65535, and that is the port
        // expected below.
        child<QSpinBox>(dialog, "portSpin")->setValue(70000);
        // Index 0 is "(None)", so the sample's group must be taken off and come back as an empty
        // id.
        child<QComboBox>(dialog, "groupCombo")->setCurrentIndex(0);
        dialog.show();
        clickOk(dialog);
        // result() is Rejected from the start, so Accepted proves that the click got through the
        // dialog's check.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Read after the dialog has closed. That works because closing only hides it; the widgets
        // live until the dialog goes out of scope.
        const SSHSession result = dialog.session();
        QCOMPARE(result.id, QString("s-0123456789ab"));
        QCOMPARE(result.color, QString("#112233"));
        QCOMPARE(result.name, QString("Web"));
        QCOMPARE(result.host, QString("web01.example.org"));
        QCOMPARE(result.username, QString("www"));
        QCOMPARE(result.identityFile, QString("/keys/web key"));
        QCOMPARE(result.startupCommand, QString("htop"));
        QCOMPARE(result.port, 65535);
        QCOMPARE(result.groupId, QString());
    }

    // The connect timeout and keep-alive sit with the advanced fields, open when set; 0 is
    // "Default" (the preferences'), and a value past the usual range survives OK unchanged.
    void timeoutsAreAdvancedFields_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("keepAlive");
        QTest::addColumn<bool>("open");
        // Only the timeout's text has a column; the keep-alive is checked by its value.
        QTest::addColumn<QString>("shownTimeout");
        QTest::newRow("none") << 0 << 0 << false << "Default";
        QTest::newRow("timeout only") << 10 << 0 << true << "10 s";
        // One of the two values is enough to open the advanced part, even while the timeout itself
        // still reads "Default".
        QTest::newRow("keep-alive only") << 0 << 45 << true << "Default";
        // Two days in seconds: 2 * 24 * 3600 = 172800. The spin box must have room for it,
        // otherwise opening the dialog and pressing OK would quietly shorten the stored value.
        QTest::newRow("two days") << 172800 << 0 << true << "172800 s";
    }
    void timeoutsAreAdvancedFields()
    {
        QFETCH(int, timeout);
        QFETCH(int, keepAlive);
        SSHSession session = sampleSession();
        session.connectTimeout = timeout;
        session.serverAliveInterval = keepAlive;
        SSHSessionDialog dialog(store, session, nullptr);
        QTEST(child<QToolButton>(dialog, "advancedButton")->isChecked(), "open");
        auto *timeoutSpin = child<QSpinBox>(dialog, "connectTimeoutSpin");
        auto *keepAliveSpin = child<QSpinBox>(dialog, "serverAliveSpin");
        QTEST(timeoutSpin->text(), "shownTimeout");
        // Read before any edit, so this checks that merely showing the values does not alter them.
        QCOMPARE(dialog.session().connectTimeout, timeout);
        QCOMPARE(dialog.session().serverAliveInterval, keepAlive);

        // Both directions are tried: a set timeout goes back to 0, in the row "timeout only" from
        // 10, and the keep-alive takes a new value. In the row "none" the advanced button starts
        // unchecked, and the edited value must be collected all the same.
        timeoutSpin->setValue(0);
        keepAliveSpin->setValue(25);
        dialog.show();
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.session().connectTimeout, 0);
        QCOMPARE(dialog.session().serverAliveInterval, 25);
    }

    // An imported session says that it connects through its alias, and can be let go of it,
    // as when the alias is gone from ~/.ssh/config and `ssh <alias>` no longer finds the host.
    void importedSessionCanLetGoOfItsAlias()
    {
        // Uses findChild itself, because child() would abort on the missing box that is wanted
        // here. The temporary dialog lives to the end of the full expression, long enough for the
        // search.
        QVERIFY(!SSHSessionDialog(store, sampleSession(), nullptr).findChild<QCheckBox *>("sshAliasCheck"));

        SSHSession session = sampleSession();
        // In ssh's syntax a remote command follows the destination. With the command cleared, the
        // destination is the last argument, which is what constLast() looks at below.
        session.startupCommand.clear();
        session.sshAlias = QStringLiteral("box");
        // The imported values equal the current ones, as in a session not edited since its import.
        // In that state the box starts ticked and the alias is in use.
        session.imported.host = session.host;
        session.imported.port = session.port;
        session.imported.username = session.username;
        session.imported.identityFile = session.identityFile;
        SSHSessionDialog dialog(store, session, nullptr);
        auto *check = child<QCheckBox>(dialog, "sshAliasCheck");
        QVERIFY(check->isChecked());
        QVERIFY2(check->text().contains(QStringLiteral("ssh box")), qPrintable(check->text()));
        QCOMPARE(dialog.session().sshAlias, QString("box"));
        // A configuration of the test's own, with nothing but the alias in it, handed to sshLaunch
        // by path. Closing the file flushes it, so the alias is on disk before it is read.
        QTemporaryDir sshDir;
        QFile config(sshDir.filePath(QStringLiteral("config")));
        QVERIFY(config.open(QIODevice::WriteOnly) && config.write("Host box\n") > 0);
        config.close();
        // Builds the ssh arguments for a session and reads the configuration anew on each call, so
        // the attached and the detached session are launched under the same conditions.
        const auto launched = [&config](const SSHSession &s) {
            return sshLaunch(s, SSHLaunchDefaults(), SSHConfig(config.fileName())).arguments;
        };
        // While the alias is kept, ssh gets just "box" as its destination and takes the host from
        // the configuration.
        QCOMPARE(launched(dialog.session()).constLast(), QString("box"));

        check->setChecked(false);
        dialog.show();
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const SSHSession detached = dialog.session();
        QVERIFY(detached.sshAlias.isEmpty());
        // The recorded import values go together with the alias, so the record no longer counts as
        // an imported one in part.
        QCOMPARE(detached.imported.host, QString());
        const QStringList args = launched(detached);
        // Without the alias the destination is spelled out, here "deploy@build01".
        QCOMPARE(args.constLast(), session.username + "@" + session.host);
        // On a list, contains() looks for a whole argument equal to "box", not for the letters
        // inside another argument.
        QVERIFY(!args.contains("box"));
    }

    // An edit that rules the alias out unticks and locks the box at once, and says why; undone,
    // the box is as the user left it.
    void aliasBoxFollowsTheEdits()
    {
        // Written before the dialog is built, so that the alias has an entry in the test home's
        // ssh configuration for as long as the dialog exists.
        const QString config = home->writeFile(".ssh/config", "Host box\n  HostName box.example\n");
        SSHSession session = sampleSession();
        session.sshAlias = QStringLiteral("box");
        // connectValues() gives the session's present connection values, so nothing differs from
        // the import yet and the box may start ticked and free.
        session.imported = session.connectValues();
        SSHSessionDialog dialog(store, session, nullptr);
        auto *check = child<QCheckBox>(dialog, "sshAliasCheck");
        auto *note = child<QLabel>(dialog, "sshAliasNote");
        // The dialog is not shown in this test, so isVisible() would be false for every widget in
        // it. isHidden() tells whether the note itself was hidden.
        QVERIFY(check->isChecked() && check->isEnabled() && note->isHidden());

        auto *host = child<QLineEdit>(dialog, "hostEdit");
        // A host with a blank in it rules the alias out. The box has to react to the text change
        // itself, without OK being pressed.
        host->setText("two words");
        QVERIFY(!check->isChecked() && !check->isEnabled() && !note->isHidden());
        QVERIFY2(note->text().contains("by its address"), qPrintable(note->text()));
        // session() follows the box as it stands, so the alias is missing from the result while
        // the edit lasts and returns once the host is put back.
        QCOMPARE(dialog.session().sshAlias, QString());
        host->setText(session.host);
        QVERIFY(check->isChecked() && check->isEnabled() && note->isHidden());
        QCOMPARE(dialog.session().sshAlias, QString("box"));
        QFile::remove(config);
    }

    void authMethodOnlyEnablesIdentityControls()
    {
        SSHSessionDialog dialog(store, sampleSession(), nullptr);
        auto *method = child<QComboBox>(dialog, "authMethodCombo");
        auto *identity = child<QLineEdit>(dialog, "identityFileEdit");
        auto *browse = child<QPushButton>(dialog, "browseButton");
        QCOMPARE(method->currentText(), QString("password"));
        QVERIFY(!identity->isEnabled() && !browse->isEnabled());
        method->setCurrentText("key");
        QVERIFY(identity->isEnabled() && browse->isEnabled());
        // The blanks are there to tell two things apart: the field keeps the text exactly as typed
        // when it is disabled, while session() trims it.
        identity->setText(" ~/.ssh/other ");
        method->setCurrentText("password");
        QVERIFY(!identity->isEnabled() && !browse->isEnabled());
        QCOMPARE(identity->text(), QString(" ~/.ssh/other "));
        // The path is returned although the method is "password" and the field disabled, so
        // switching the method back and forth does not lose the key.
        QCOMPARE(dialog.session().identityFile, QString("~/.ssh/other"));
        QCOMPARE(dialog.session().authMethod, QString("password"));
    }

    void blankHostIsRefused()
    {
        SSHSessionDialog dialog(store, SSHSession(), nullptr);
        dialog.show();
        // Focus is part of what is checked, so the window is made active before focus is moved
        // about.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *host = child<QLineEdit>(dialog, "hostEdit");
        // Blanks only: the check must look at the trimmed text, or this would pass as a host.
        host->setText("   ");
        // Focus is put elsewhere first, so finding it on the host field afterwards proves that the
        // refusal moved it there.
        child<QLineEdit>(dialog, "nameEdit")->setFocus();
        QCOMPARE(okRefused(dialog), QString("Validation|Host is required."));
        QVERIFY(dialog.isVisible());
        // Rejected is also the starting value and says little alone; together with isVisible() it
        // shows that the dialog was neither accepted nor closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.focusWidget(), host);

        // The same dialog is used again, since a refusal must leave it in a state from which OK
        // still works.
        host->setText(" db01 ");
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.session().host, QString("db01"));
    }

    // X11, the agent and further options open the advanced part; a line ssh must not get from
    // a session keeps the dialog open, with the line named, until it is mended.
    void tradeOptionsAreCheckedOnOk()
    {
        SSHSession session = sampleSession();
        session.addKeysToAgent = "1h"; // a value this version does not offer stays
        session.logOutput = true;
        SSHSessionDialog dialog(store, session, nullptr);
        QVERIFY(child<QToolButton>(dialog, "advancedButton")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "logOutputCheck")->isChecked());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *x11 = child<QComboBox>(dialog, "x11ForwardingCombo");
        // The item is found by its text, so the test does not depend on the order of the choices.
        // If the text were missing, findText() would give -1 and clear the selection.
        x11->setCurrentIndex(x11->findText("Trusted (-Y)"));
        auto *options = child<QPlainTextEdit>(dialog, "sshOptionsEdit");
        options->setPlainText("Compression yes\n\nProxyCommand=nc %h %p\n");
        const QString refused = okRefused(dialog);
        // Only the start of the message is compared: the line number, the option's name and the
        // kind of objection.
        QVERIFY2(
            refused.startsWith("Validation|Line 3: \u201CProxyCommand\u201D runs or loads a local program"),
            qPrintable(refused));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), options);

        // Comes back as two entries: the blanks at the ends are trimmed and the empty line is
        // dropped, while the "=" in the second option is kept as typed.
        options->setPlainText(" Compression yes\n\nServerAliveCountMax=2 ");
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const SSHSession edited = dialog.session();
        QCOMPARE(edited.x11Forwarding, SSHSession::X11Forwarding::Trusted);
        QCOMPARE(edited.addKeysToAgent, QString("1h"));
        QCOMPARE(edited.extraOptions, (QStringList{"Compression yes", "ServerAliveCountMax=2"}));
        QVERIFY(edited.logOutput);
    }

    void browseReplacesOnlyWhenAFileIsChosen()
    {
        // The file has to exist before the chooser is asked to pick it.
        const QString key = home->writeFile(".ssh/id_test", "not really a key");
        SSHSessionDialog dialog(store, sampleSession(), nullptr);
        auto *identity = child<QLineEdit>(dialog, "identityFileEdit");
        // The sample uses "password", which disables the browse button, and click() does nothing
        // on a disabled button.
        child<QComboBox>(dialog, "authMethodCombo")->setCurrentText("key");
        dialog.show();

        FileChooserSeen cancelled;
        // An empty path makes the helper cancel the chooser. As with the message boxes, the
        // handler has to be in place before the click that opens it.
        whenFileChooserShown(&cancelled, QString());
        child<QPushButton>(dialog, "browseButton")->click();
        QCOMPARE(cancelled.title, QString("Select SSH Key"));
        // The chooser opens in the .ssh folder of the test home, although the sample's key file
        // was not created there.
        QCOMPARE(cancelled.folder, QDir(home->path() + "/.ssh").absolutePath());
        QCOMPARE(identity->text(), QString("~/.ssh/id_build"));

        FileChooserSeen chosen;
        whenFileChooserShown(&chosen, key);
        child<QPushButton>(dialog, "browseButton")->click();
        QCOMPARE(chosen.title, QString("Select SSH Key"));
        // The chosen path goes into the field as it is, not shortened to the "~" form that the
        // sample's path has.
        QCOMPARE(identity->text(), key);
    }

    void purposeNamesTheDialogAndItsButtons_data()
    {
        // The enum travels as an int and is cast back in the test, so its type needs no
        // registration with QtTest.
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        // The button texts are listed alphabetically, because the test sorts what it finds before
        // comparing.
        QTest::newRow("new") << int(SSHSessionDialog::Purpose::New) << "New SSH Session"
                             << QStringList{"Cancel", "Save", "Save and Connect"};
        QTest::newRow("edit") << int(SSHSessionDialog::Purpose::Edit) << "Edit SSH Session"
                              << QStringList{"Cancel", "OK"};
        QTest::newRow("duplicate") << int(SSHSessionDialog::Purpose::Duplicate) << "Duplicate SSH Session"
                                   << QStringList{"Cancel", "OK"};
    }

    void purposeNamesTheDialogAndItsButtons()
    {
        QFETCH(int, purpose);
        QFETCH(QStringList, buttons);
        // The sample has an id, yet the row "new" must be titled "New SSH Session": a purpose
        // given outright outweighs what the record looks like.
        SSHSessionDialog dialog(store, sampleSession(), SSHSessionDialog::Purpose(purpose), nullptr);
        QTEST(dialog.windowTitle(), "title");
        QStringList shown;
        for (const QAbstractButton *button : child<QDialogButtonBox>(dialog, "buttonBox")->buttons())
            shown << button->text().remove('&');
        // The order in a QDialogButtonBox depends on the platform's style, so it is taken out of
        // the comparison. The "&" of the keyboard shortcuts is removed above for the same reason.
        shown.sort();
        QCOMPARE(shown, buttons);
        // Whichever accepts, the record is the same; only a new session's "Save" holds back the connection.
        for (const QString &text : buttons) {
            if (text == "Cancel")
                continue;
            // A fresh dialog for each button, since the press accepts and closes it.
            SSHSessionDialog again(store, sampleSession(), SSHSessionDialog::Purpose(purpose), nullptr);
            again.show();
            QVERIFY(pressButton(&again, text));
            QCOMPARE(again.result(), int(QDialog::Accepted));
            // True for "OK" as well as for "Save and Connect", so a caller cannot tell from this
            // flag alone which purpose the dialog had.
            QCOMPARE(again.connectRequested(), text != "Save");
            QCOMPARE(again.session().host, QString("build01"));
        }
        // "Save" checks the fields as the other button does.
        if (buttons.contains("Save")) {
            // A default record has no host, so the check has to refuse it. okRefused does not fit
            // here because it presses OK, and this dialog has "Save" instead.
            SSHSessionDialog blank(store, SSHSession(), SSHSessionDialog::Purpose::New, nullptr);
            blank.show();
            QString warned;
            whenModalShown([&](QWidget *box) {
                warned = box->windowTitle();
                pressButton(box, "OK");
            });
            QVERIFY(pressButton(&blank, "Save"));
            QCOMPARE(warned, QString("Validation"));
            QCOMPARE(blank.result(), int(QDialog::Rejected));
        }
    }

    void enterInTheForwardFieldAddsAndStays()
    {
        SSHSession session;
        // The host is needed for the last step, where Enter must get through the dialog's check.
        session.host = "web1";
        SSHSessionDialog dialog(store, session, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The forward field belongs to the advanced part, and a hidden widget cannot take the
        // keyboard focus.
        child<QToolButton>(dialog, "advancedButton")->setChecked(true);
        auto *edit = child<QLineEdit>(dialog, "forwardEdit");
        auto *list = child<QListWidget>(dialog, "forwardList");
        edit->setFocus();
        QTest::keyClicks(edit, "8080:localhost:80");
        QTest::keyClick(edit, Qt::Key_Return);
        // The kind at index 2 is the dynamic one: "1080" ends up in dynamicForwards, while the
        // first entry, added under the initial kind, ends up in localForwards.
        child<QComboBox>(dialog, "forwardKindCombo")->setCurrentIndex(2);
        QTest::keyClicks(edit, "1080");
        // The keypad's Enter is a key code of its own beside Return. Both must add the forward,
        // and neither may reach the dialog's default button.
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(list->count(), 2);
        QVERIFY(edit->text().isEmpty());
        // This is the application's focus, not just the dialog's, so typing can go on with the
        // next forward at once.
        QCOMPARE(QApplication::focusWidget(), edit);

        // A forward that is no forward is refused there and then; the dialog stays open even so.
        QTest::keyClicks(edit, "nonsense");
        QString warned;
        // Set before the key press, because the warning comes up while the key is being handled.
        whenModalShown([&](QWidget *box) {
            warned = box->windowTitle();
            pressButton(box, "OK");
        });
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(warned, QString("Validation"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(list->count(), 2);

        // Enter in an ordinary field still accepts the dialog.
        QTest::keyClick(child<QLineEdit>(dialog, "hostEdit"), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.session().localForwards, QStringList("8080:localhost:80"));
        QCOMPARE(dialog.session().dynamicForwards, QStringList("1080"));
    }

    void everyFieldIsReadable()
    {
        SSHSessionDialog dialog(store, sampleSession(), nullptr);
        // Opened so that the advanced fields are visible and get measured as well.
        child<QToolButton>(dialog, "advancedButton")->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // As opened, and as small as the dialog can be made.
        for (const QSize size : {dialog.size(), QSize(1, 1)}) {
            dialog.resize(size);
            // Lets the layout settle first; without it the widths read below could still belong to
            // the previous size.
            QApplication::processEvents();
            for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
                // The search also finds the line edit inside each spin box, whose parent is the
                // spin box; those hold short numbers and are left out, as are fields that are not
                // on screen.
                if (!edit->isVisible() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                    continue;
                // A typical entry shows whole: the hint where there is one, else a key's path.
                const QString sample = edit->placeholderText().isEmpty() ? QStringLiteral("~/.ssh/id_ed25519")
                                                                         : edit->placeholderText();
                // Measured in the field's own font, so the limit follows the fonts of the machine.
                // A sample that is 200 pixels wide asks for a field of at least 212.
                const int needed = edit->fontMetrics().horizontalAdvance(sample) + 12;
                QVERIFY2(edit->width() >= needed,
                         qPrintable(QStringLiteral("%1 is %2 px wide, needs %3 at %4x%5")
                                        .arg(edit->objectName())
                                        .arg(edit->width())
                                        .arg(needed)
                                        .arg(dialog.width())
                                        .arg(dialog.height())));
            }
        }
    }

    void newGroupStartsGreyWithoutColor()
    {
        SSHGroupDialog dialog(SSHGroup(), nullptr);
        QCOMPARE(dialog.windowTitle(), QString("New SSH Group"));
        QCOMPARE(dialog.minimumWidth(), 350);
        auto *swatch = child<QWidget>(dialog, "colorSwatch");
        QCOMPARE(swatch->size(), QSize(24, 24));
        // The grey is for display only: the colour of the returned group stays empty, so a group
        // without a colour does not gain one by being edited.
        QCOMPARE(swatch->styleSheet(), QString("background-color: #666666; border: 1px solid #666;"));
        child<QLineEdit>(dialog, "nameEdit")->setText("  Production ");
        const SSHGroup result = dialog.group();
        QCOMPARE(result.name, QString("Production"));
        QCOMPARE(result.color, QString());
        // A new group starts out expanded; the next test checks that a collapsed one stays
        // collapsed.
        QVERIFY(result.expanded);
    }

    void pickedColorIsLowerCaseHex()
    {
        SSHGroup group;
        group.id = "g-abcdefabcdef";
        group.name = "Lab";
        group.color = "#00AA00";
        group.expanded = false;
        SSHGroupDialog dialog(group, nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Edit SSH Group"));
        auto *swatch = child<QWidget>(dialog, "colorSwatch");
        // A stored colour is shown and kept in its own spelling, upper case included. Only a newly
        // picked one is written in lower case.
        QCOMPARE(swatch->styleSheet(), QString("background-color: #00AA00; border: 1px solid #666;"));
        dialog.show();

        QString title;
        QColor initial;
        whenModalShown([&](QWidget *box) {
            auto *chooser = qobject_cast<QColorDialog *>(box);
            // A failed check here leaves the handler, not the test; the title then stays empty and
            // the comparison after the click fails.
            QVERIFY(chooser);
            title = chooser->windowTitle();
            initial = chooser->currentColor();
            // Blue is selected before cancelling, so the test would notice if the dialog took the
            // chooser's current colour instead of heeding how it was closed.
            chooser->setCurrentColor(Qt::blue);
            chooser->reject();
        });
        child<QPushButton>(dialog, "pickColorButton")->click();
        QCOMPARE(title, QString("Pick Group Color"));
        QCOMPARE(initial, QColor(0, 0xaa, 0));
        QCOMPARE(dialog.group().color, QString("#00AA00"));

        whenModalShown([&](QWidget *box) {
            auto *chooser = qobject_cast<QColorDialog *>(box);
            QVERIFY(chooser);
            // Half transparent on purpose: the result must be plain "#ff0000", without the alpha
            // value 128.
            chooser->setCurrentColor(QColor(255, 0, 0, 128));
            chooser->accept();
        });
        child<QPushButton>(dialog, "pickColorButton")->click();
        const SSHGroup result = dialog.group();
        QCOMPARE(result.color, QString("#ff0000"));
        QCOMPARE(swatch->styleSheet(), QString("background-color: #ff0000; border: 1px solid #666;"));
        QCOMPARE(result.id, group.id);
        QCOMPARE(result.expanded, false);
    }

    void blankGroupNameIsRefused()
    {
        SSHGroupDialog dialog(SSHGroup(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = child<QLineEdit>(dialog, "nameEdit");
        // A tab between blanks counts as empty as well, since the name is trimmed before the
        // check.
        name->setText(" \t ");
        // Moves focus off the name field, so that its return there can be put down to the refusal.
        child<QPushButton>(dialog, "pickColorButton")->setFocus();
        QCOMPARE(okRefused(dialog), QString("Validation|Group name is required."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), name);
        name->setText("Lab");
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void importSelection_data()
    {
        // A comma-separated list of steps, carried out in order before "Import" is pressed.
        // "uncheck 1" and "partial 1" end in a row index counted from 0, so they mean the second
        // session.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        // The second candidate has no name, so it is listed by its address, put together from
        // user, host and port.
        QTest::newRow("all start checked") << "" << QStringList{"alpha", "deploy@build01:2222", "gamma"};
        QTest::newRow("deselect all") << "deselect" << QStringList{};
        QTest::newRow("second unchecked") << "uncheck 1" << QStringList{"alpha", "gamma"};
        // Only a full check mark selects a session; a test for "not unchecked" would let this row
        // through.
        QTest::newRow("partially checked does not count") << "partial 1" << QStringList{"alpha", "gamma"};
        QTest::newRow("deselect then select all")
            << "deselect,select" << QStringList{"alpha", "deploy@build01:2222", "gamma"};
    }
    void importSelection()
    {
        QFETCH(QString, action);
        // Each candidate covers one case: a name alone, an address without a name, and a name with
        // a startup command for the tooltip.
        QVector<SSHSession> candidates(3);
        candidates[0].name = "alpha";
        candidates[1].host = "build01";
        candidates[1].username = "deploy";
        candidates[1].port = 2222;
        candidates[2].name = "gamma";
        candidates[2].startupCommand = "tmux attach";
        SSHImportDialog dialog(candidates, "Select sessions to import from ~/.ssh/config:", nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Import SSH Sessions"));
        QCOMPARE(dialog.minimumSize(), QSize(450, 350));
        QCOMPARE(child<QLabel>(dialog, "promptLabel")->text(),
                 QString("Select sessions to import from ~/.ssh/config:"));
        auto *list = child<QListWidget>(dialog, "sessionList");
        // Skipping empty parts makes the empty action a list of no steps instead of one unknown
        // step.
        for (const QString &step : action.split(',', Qt::SkipEmptyParts)) {
            if (step == "deselect")
                child<QPushButton>(dialog, "deselectAllButton")->click();
            else if (step == "select")
                child<QPushButton>(dialog, "selectAllButton")->click();
            else if (step.startsWith("uncheck"))
                list->item(step.section(' ', 1).toInt())->setCheckState(Qt::Unchecked);
            else if (step.startsWith("partial"))
                list->item(step.section(' ', 1).toInt())->setCheckState(Qt::PartiallyChecked);
        }
        dialog.show();
        auto *ok = child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
        // The button is still the standard OK and is found as such; only its label is changed.
        QCOMPARE(ok->text(), QString("Import"));
        ok->click();
        // Holds for the row "deselect all" too: importing nothing is accepted and gives an empty
        // list.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList shown;
        for (const SSHSession &session : dialog.selectedSessions())
            shown << session.displayName();
        QTEST(shown, "expected");
        QCOMPARE(list->item(1)->text(), QString("deploy@build01:2222"));
        // The tooltip is for details the row does not show, so the session without a command has
        // none.
        QVERIFY(list->item(1)->toolTip().isEmpty());
        QVERIFY(list->item(2)->toolTip().contains("tmux attach"));
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestSSHDialogs)
#include "tst_sshdialogs.moc"
