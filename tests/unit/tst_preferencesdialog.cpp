// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QTimer>
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include <qtermwidget.h>

#include <functional>

#include "preferences/preferencesdialog.h"
#include "settings/settings.h"
#include "support/filewrites.h"
#include "support/settingstest.h"
#include "support/modaltest.h"
#include "support/testenv.h"
#include "support/testfonts.h"
#include "support/windowtest.h"
#include "ui/terminalfont.h"

namespace {

// Counts the font changes each watched widget gets.
class FontChangeCounter : public QObject
{
public:
    // The hash is borrowed, not owned, so it must outlive the counter and the widgets' use of it
    // as a filter.
    explicit FontChangeCounter(QHash<QObject *, int> *counts) : counts(counts) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends this event to each widget whose own font changes, children that inherit it
        // included, so the counts are kept per widget. The first event for a widget inserts a 0
        // and raises it to 1.
        if (event->type() == QEvent::FontChange)
            ++(*counts)[watched];
        // Returning false passes the event on. Returning true would swallow it, and the watched
        // widget would not react to its new font.
        return false;
    }

private:
    QHash<QObject *, int> *counts;
};

} // namespace

// Qt Test runs a slot ending in _data first to build a table, then the slot it is named after once
// per row. Tests that build the dialog themselves create a TestHome before Settings, so what is
// read and written belongs to that row; the others drive a real window through okThroughMenu().
// Both kinds act on the dialog through its named child widgets, which makes those object names
// part of what is tested.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT
private slots:
    void okWritesEveryKeyAtOnce_data();
    void okWritesEveryKeyAtOnce();
    void storedValuesAreNormalised_data();
    void storedValuesAreNormalised();
    void applyThenCancel();
    void checkBoxChoice_data();
    void checkBoxChoice();
    void browseForKey_data();
    void browseForKey();
    void fontSizeReachesOpenTerminals();
    void okRestylesEachTerminalOnce_data();
    void okRestylesEachTerminalOnce();
    void fontFamiliesAreMonospaced_data();
    void fontFamiliesAreMonospaced();

private:
    // Sets the dialog's controls by object name: a spin box to a number, a check box on or off,
    // a combo box or line edit to a text.
    static void fill(PreferencesDialog &dialog, const QVariantMap &choices)
    {
        // A QVariantMap is walked in key order, so the controls are set alphabetically by object
        // name and not in the order a row lists them.
        for (auto it = choices.constBegin(); it != choices.constEnd(); ++it) {
            QWidget *control = dialog.findChild<QWidget *>(it.key());
            // A failed check here returns from fill() alone. The test is marked as failed, but its
            // caller carries on with the next statement.
            QVERIFY2(control, qPrintable(it.key()));
            // The cast picks the setter. A spin box clamps the number to its own range, and a
            // combo box that is not editable keeps its current entry if no entry has the given
            // text, so a row's values must be ones the control accepts.
            if (auto *spin = qobject_cast<QSpinBox *>(control))
                spin->setValue(it.value().toInt());
            else if (auto *check = qobject_cast<QCheckBox *>(control))
                check->setChecked(it.value().toBool());
            else if (auto *combo = qobject_cast<QComboBox *>(control))
                combo->setCurrentText(it.value().toString());
            else if (auto *edit = qobject_cast<QLineEdit *>(control))
                edit->setText(it.value().toString());
            else
                QFAIL(qPrintable(it.key()));
        }
    }
    static void click(PreferencesDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        // This goes through the button itself, so the dialog's own handlers run. They run before
        // click() returns, which lets callers check the result and the settings on the next line.
        dialog.findChild<QDialogButtonBox *>("preferencesButtons")->button(which)->click();
    }
    // Opens Preferences from the window's Tools menu, lets `choose` set it up, and presses OK.
    static void okThroughMenu(WindowFixture &fixture, const std::function<void(PreferencesDialog &)> &choose)
    {
        bool shown = false;
        // The handler has to be in place before the action is triggered, because the dialog is
        // filled in and closed while trigger() is still running.
        whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<PreferencesDialog *>(modal);
            // A modal of another kind is closed so that it cannot block the test. The flag then
            // stays false and the check after trigger() fails. The trailing void() gives this
            // return the same type as the lambda's normal end.
            if (!dialog)
                return modal->close(), void();
            shown = true;
            choose(*dialog);
            click(*dialog, QDialogButtonBox::Ok);
        });
        windowAction(*fixture.window, "preferencesAction")->trigger();
        QVERIFY(shown);
    }
};

void TestPreferencesDialog::okWritesEveryKeyAtOnce_data()
{
    QTest::addColumn<QVariantMap>("choices");
    QTest::addColumn<QStringList>("announced");
    // Pressing OK without an edit still writes the file once, but announces nothing.
    QTest::newRow("nothing changed") << QVariantMap() << QStringList();
    // The announced keys are listed alphabetically because the lists are compared element by
    // element. The blanks around the shell path are there to be trimmed: " /bin/sh " must be
    // stored as "/bin/sh".
    QTest::newRow("look and behaviour")
        << QVariantMap{{"fontSizeSpin", 14},  {"themeCombo", "Nord"}, {"blinkCheck", false},
                       {"keepAliveSpin", 60}, {"runParallelSpin", 3}, {"shellEdit", " /bin/sh "}}
        << QStringList{
               "cursor_blink", "font_size", "run_command_parallel", "shell", "ssh_server_alive_interval",
               "theme"};
    QTest::newRow("sharing off") << QVariantMap{{"connectionGraceSpin", 0}}
                                 << QStringList{"ssh_connection_grace"};
    QTest::newRow("paste question off")
        << QVariantMap{{"pasteQuestionCheck", false}} << QStringList{"confirm_multiline_paste"};
    // The padding is 4 already, so setting it to 4 is no change and its key must be missing from
    // the announcement. The splash choice goes from true to false and is the one key named.
    QTest::newRow("a value changed back")
        << QVariantMap{{"paddingSpin", 4}, {"splashCheck", false}} << QStringList{"show_splash"};
}

// One OK: every key is stored with one write of the file, and one announcement names exactly
// the keys whose value is new.
void TestPreferencesDialog::okWritesEveryKeyAtOnce()
{
    QFETCH(QVariantMap, choices);
    QFETCH(QStringList, announced);
    TestHome home;
    Settings settings;
    // Stored before the file is watched and the signal is spied on, so neither this write nor its
    // announcement is counted below.
    settings.setValue(SettingKeys::fontFamily, QString("DejaVu Sans Mono"));
    PreferencesDialog dialog(&settings, nullptr);
    fill(dialog, choices);
    FileWrites writes(Settings::filePath());
    // Without a working watch the write count further down would say nothing about the dialog.
    QVERIFY(writes.isWatching());
    QSignalSpy changed(&settings, &Settings::settingsChanged);
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QCOMPARE(writes.count(), 1);
    // The write count is 1 for every row, while the signal count depends on whether a value is
    // new: 0 for an empty list, otherwise 1 however many keys changed.
    QCOMPARE(changed.count(), announced.isEmpty() ? 0 : 1);
    if (!announced.isEmpty())
        QCOMPARE(changed.at(0).at(0).toStringList(), announced);

    // What the file must hold after OK: a row's choice where it made one, otherwise the default.
    // With fontSizeSpin at 14 the font_size entry is 14, and in rows without it 11. The shell is
    // spelled out separately because the stored text differs from the typed one. A setting added
    // to the dialog needs an entry here to be covered.
    const QVariantMap expected = {
        {"shell", choices.contains("shellEdit") ? "/bin/sh" : ""},
        {"scrollback_lines", 10000},
        {"confirm_close_running", true},
        {"show_splash", choices.value("splashCheck", true)},
        {"mark_tab_activity", true},
        {"mark_tab_bell", true},
        {"ctrl_copy_paste", true},
        {"f10_opens_menu", true},
        {"confirm_multiline_paste", choices.value("pasteQuestionCheck", true)},
        {"theme", choices.value("themeCombo", "Dark")},
        {"font_family", "DejaVu Sans Mono"},
        {"font_size", choices.value("fontSizeSpin", 11)},
        {"cursor_style", "block"},
        {"cursor_blink", choices.value("blinkCheck", true)},
        {"terminal_padding", 4},
        {"auto_save_session", true},
        {"restore_session", true},
        {"default_ssh_identity_file", ""},
        {"ssh_connect_timeout", 15},
        {"ssh_server_alive_interval", choices.value("keepAliveSpin", 30)},
        {"ssh_connection_grace", choices.value("connectionGraceSpin", 60)},
        {"run_command_timeout", 60},
        {"run_command_parallel", choices.value("runParallelSpin", 8)},
    };
    const QJsonObject saved = QJsonDocument::fromJson(readFile(Settings::filePath())).object();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // Both the file and the Settings object are checked, so a value that reached just one of
        // them is caught.
        QCOMPARE(saved.value(it.key()), QJsonValue::fromVariant(it.value()));
        QCOMPARE(settingByName(settings, it.key()), it.value());
    }
}

void TestPreferencesDialog::storedValuesAreNormalised_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("written");

    QTest::newRow("scrollback below range") << "scrollback_lines" << QVariant(50) << QVariant(100);
    QTest::newRow("scrollback above range") << "scrollback_lines" << QVariant(250000) << QVariant(100000);
    QTest::newRow("font size above range") << "font_size" << QVariant(100) << QVariant(72);
    QTest::newRow("font size below range") << "font_size" << QVariant(2) << QVariant(6);
    QTest::newRow("padding above range") << "terminal_padding" << QVariant(40) << QVariant(32);
    QTest::newRow("unknown theme") << "theme" << QVariant("Neon") << QVariant("Dark");
    // Theme names are matched with regard to case: "nord" is not "Nord", so it falls back to
    // "Dark" just like an unknown name. Cursor styles behave the same, with "block" as the
    // fallback.
    QTest::newRow("theme in lower case") << "theme" << QVariant("nord") << QVariant("Dark");
    QTest::newRow("known theme") << "theme" << QVariant("Gruvbox") << QVariant("Gruvbox");
    QTest::newRow("cursor style in other case") << "cursor_style" << QVariant("Bar") << QVariant("block");
    QTest::newRow("known cursor style") << "cursor_style" << QVariant("underline") << QVariant("underline");
    QTest::newRow("shell with spaces") << "shell" << QVariant("  /bin/zsh \t") << QVariant("/bin/zsh");
    // Trimming leaves nothing here, and the empty text is stored as it is.
    QTest::newRow("shell of spaces") << "shell" << QVariant("   ") << QVariant("");
    QTest::newRow("key file with spaces")
        << "default_ssh_identity_file" << QVariant(" /k/id ") << QVariant("/k/id");
    QTest::newRow("connect timeout above range")
        << "ssh_connect_timeout" << QVariant(99999) << QVariant(3600);
    QTest::newRow("keep-alive below range") << "ssh_server_alive_interval" << QVariant(-4) << QVariant(0);
}

void TestPreferencesDialog::storedValuesAreNormalised()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, written);
    TestHome home;
    QJsonObject file;
    file.insert(key, QJsonValue::fromVariant(stored));
    // The file has to exist before Settings is constructed, since the stored value is meant to be
    // picked up from it.
    home.writeFile(".config/Kelvora/settings.json", QJsonDocument(file).toJson());

    Settings settings;
    // Numbers are clamped as they are read; other values reach the dialog as stored.
    const bool number = stored.type() == QVariant::Int;
    // A scrollback of 50 already reads as 100 at this point, before any dialog exists. The theme
    // "Neon" still reads as "Neon" and becomes "Dark" once OK is pressed.
    QCOMPARE(settingByName(settings, key).toString(), (number ? written : stored).toString());
    PreferencesDialog dialog(&settings, nullptr);
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(settingByName(settings, key).toString(), written.toString());
    // And so on disk.
    const QJsonObject saved = QJsonDocument::fromJson(readFile(Settings::filePath())).object();
    // Compared as text because JSON has a single number type: the value comes back as a double,
    // while the row holds an int.
    QCOMPARE(saved.value(key).toVariant().toString(), written.toString());
}

// Only families a terminal draws fixed-pitch are offered, each once, the default among them
// even where the font configuration maps "monospace" to a proportional family (this test's
// does); the stored family, proportional or not, survives opening the dialog and pressing OK.
void TestPreferencesDialog::fontFamiliesAreMonospaced_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("offeredFirst");
    // The flag is true where the stored family is proportional. Such a family would not be offered
    // otherwise, so the dialog has to add it, and does so at the top of the list.
    QTest::newRow("the default") << "Monospace" << false;
    QTest::newRow("a fixed-width choice") << "DejaVu Sans Mono" << false;
    QTest::newRow("a proportional choice") << "DejaVu Sans" << true;
}

void TestPreferencesDialog::fontFamiliesAreMonospaced()
{
    QFETCH(QString, stored);
    QFETCH(bool, offeredFirst);
    TestHome home;
    Settings settings;
    settings.setValue(SettingKeys::fontFamily, stored);
    PreferencesDialog dialog(&settings, nullptr);
    auto *families = dialog.findChild<QFontComboBox *>("fontFamilyBox");
    QCOMPARE(families->currentText(), stored);
    if (offeredFirst)
        QCOMPARE(families->findText(stored), 0);
    QStringList offered;
    for (int i = 0; i < families->count(); ++i)
        offered << families->itemText(i);
    // removeDuplicates() returns how many entries it took out, so 0 means that each family was
    // listed once.
    QCOMPARE(offered.removeDuplicates(), 0);
    QVERIFY(offered.contains("Monospace"));
    QVERIFY(offered.contains("DejaVu Sans Mono"));
    // For "DejaVu Sans" the check starts at entry 1, as entry 0 is the proportional family itself.
    // QFontInfo describes the font actually matched, not the one asked for, so a family replaced
    // by a proportional one is caught too.
    for (int i = offeredFirst ? 1 : 0; i < offered.size(); ++i)
        QVERIFY2(QFontInfo(terminalFont(offered[i], 11)).fixedPitch(), qPrintable(offered[i]));
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(settings.value(SettingKeys::fontFamily), stored);
}

void TestPreferencesDialog::applyThenCancel()
{
    TestHome home;
    Settings settings;
    PreferencesDialog dialog(&settings, nullptr);
    auto *size = dialog.findChild<QSpinBox *>("fontSizeSpin");
    size->setValue(14);
    // Apply stores the 14 and leaves the dialog usable, so the edits below start from a saved
    // state that Cancel must not undo.
    click(dialog, QDialogButtonBox::Apply);
    QCOMPARE(int(settings.value(SettingKeys::fontSize)), 14);

    // The spy is created after Apply, so it sees just what happens from here on. Cancel must drop
    // both the 20 and the theme without a signal.
    QSignalSpy changed(&settings, &Settings::settingsChanged);
    size->setValue(20);
    dialog.findChild<QComboBox *>("themeCombo")->setCurrentText("Nord");
    click(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(int(settings.value(SettingKeys::fontSize)), 14);
    QCOMPARE(settings.value(SettingKeys::theme), QStringLiteral("Dark"));
}

void TestPreferencesDialog::checkBoxChoice_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("shown");
    const QString splash = "Show splash screen at start";
    const QString activity = "Mark background tabs that print";
    const QString bell = "Mark tabs that ring the bell and alert the desktop";
    // An empty file column means that no settings file is written, so the box shows the default.
    // The other rows write the given JSON first.
    QTest::newRow("splash, fresh: on") << "splashCheck"
                                       << "show_splash" << splash << QByteArray() << true;
    QTest::newRow("splash turned off")
        << "splashCheck"
        << "show_splash" << splash << QByteArray(R"({"show_splash": false})") << false;
    QTest::newRow("splash turned on")
        << "splashCheck"
        << "show_splash" << splash << QByteArray(R"({"show_splash": true})") << true;
    QTest::newRow("activity, fresh: on") << "activityCheck"
                                         << "mark_tab_activity" << activity << QByteArray() << true;
    QTest::newRow("activity turned off")
        << "activityCheck"
        << "mark_tab_activity" << activity << QByteArray(R"({"mark_tab_activity": false})") << false;
    QTest::newRow("bell, fresh: on") << "bellCheck"
                                     << "mark_tab_bell" << bell << QByteArray() << true;
    QTest::newRow("bell turned off") << "bellCheck"
                                     << "mark_tab_bell" << bell << QByteArray(R"({"mark_tab_bell": false})")
                                     << false;
}

// Each box shows the stored choice and writes the one the user makes.
void TestPreferencesDialog::checkBoxChoice()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QFETCH(bool, shown);
    TestHome home;
    if (!file.isEmpty())
        home.writeFile(".config/Kelvora/settings.json", file);
    Settings settings;
    PreferencesDialog dialog(&settings, nullptr);
    auto *check = dialog.findChild<QCheckBox *>(box);
    QVERIFY(check);
    QCOMPARE(check->text(), text);
    QCOMPARE(check->isChecked(), shown);
    // The opposite of what is shown is chosen, so every row stores a real change, whichever state
    // it started from.
    check->setChecked(!shown);
    click(dialog, QDialogButtonBox::Ok);
    const SettingKeys::Flag *flag = nullptr;
    // The row knows its key as text, while Settings is asked with a typed flag. The loop runs over
    // references, so the pointer kept refers to the entry in the table and stays valid after the
    // loop.
    for (const SettingKeys::Flag &each : SettingKeys::flags) {
        if (key == QLatin1String(each.key))
            flag = &each;
    }
    QVERIFY(flag);
    QCOMPARE(settings.value(*flag), !shown);
    QCOMPARE(QJsonDocument::fromJson(readFile(Settings::filePath())).object().value(key).toBool(), !shown);
}

void TestPreferencesDialog::browseForKey_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestPreferencesDialog::browseForKey()
{
    QFETCH(bool, choose);
    TestHome home;
    const QString key = home.writeFile(".ssh/id_test", "not really a key");
    Settings settings;
    // An old path is stored so that the cancelled row has something to preserve.
    settings.setValue(SettingKeys::defaultSshIdentityFile, "/old/key");
    PreferencesDialog dialog(&settings, nullptr);
    auto *edit = dialog.findChild<QLineEdit *>("defaultKeyEdit");
    QCOMPARE(edit->text(), QStringLiteral("/old/key"));

    FileChooserSeen chooser;
    // Set up before the click, as the chooser is answered while click() runs. An empty path stands
    // for cancelling it.
    whenFileChooserShown(&chooser, choose ? key : QString());
    dialog.findChild<QPushButton *>("browseKeyButton")->click();
    QCOMPARE(chooser.title, QStringLiteral("Select SSH Key"));
    QCOMPARE(chooser.folder, QDir(home.path() + "/.ssh").absolutePath());
    QCOMPARE(edit->text(), choose ? key : QStringLiteral("/old/key"));
    // Nothing is stored before OK or Apply.
    QCOMPARE(settings.value(SettingKeys::defaultSshIdentityFile), QStringLiteral("/old/key"));
}

// Through the Tools menu of a real window: the new size reaches every open terminal.
void TestPreferencesDialog::fontSizeReachesOpenTerminals()
{
    WindowFixture fixture;
    QTermWidget *first = fixture.openTab();
    QTermWidget *second = fixture.openTab();

    okThroughMenu(fixture, [](PreferencesDialog &dialog) {
        dialog.findChild<QSpinBox *>("fontSizeSpin")->setValue(17);
    });
    QCOMPARE(first->getTerminalFont().pointSize(), 17);
    QCOMPARE(second->getTerminalFont().pointSize(), 17);
}

void TestPreferencesDialog::okRestylesEachTerminalOnce_data()
{
    QTest::addColumn<QVariantMap>("choices");
    QTest::newRow("font and padding")
        << QVariantMap{{"fontSizeSpin", 17}, {"paddingSpin", 9}, {"blinkCheck", false}};
    QTest::newRow("theme and font") << QVariantMap{{"themeCombo", "Nord"}, {"fontSizeSpin", 17}};
}

// Several terminal settings changed by one OK reach each open terminal in one go: its font
// changes once, not once per key.
void TestPreferencesDialog::okRestylesEachTerminalOnce()
{
    QFETCH(QVariantMap, choices);
    WindowFixture fixture;
    // The tabs are opened before the filters are installed, so fonts set while a terminal is being
    // created are not counted.
    const QList<QTermWidget *> terminals = {fixture.openTab(), fixture.openTab()};
    // Font changes per widget, over each terminal and everything in it.
    QHash<QObject *, int> fontChanges;
    // Declared after the hash and the window, so it is destroyed before them. Qt drops a destroyed
    // filter from the objects it watched, and font events during the window's teardown cannot
    // reach a dead hash.
    FontChangeCounter counter(&fontChanges);
    for (QTermWidget *terminal : terminals) {
        terminal->installEventFilter(&counter);
        for (QWidget *part : terminal->findChildren<QWidget *>())
            part->installEventFilter(&counter);
    }

    okThroughMenu(fixture, [&](PreferencesDialog &dialog) {
        fill(dialog, choices);
        // The family is changed along with the size of 17 from the row, so at least two keys
        // affect the font in every row. Applying them one after the other would show up as two
        // changes.
        dialog.findChild<QFontComboBox *>("fontFamilyBox")->setCurrentText("DejaVu Sans Mono");
    });
    for (QTermWidget *terminal : terminals) {
        QCOMPARE(terminal->getTerminalFont().family(), QString("DejaVu Sans Mono"));
        QCOMPARE(terminal->getTerminalFont().pointSize(), 17);
        // The highest count is taken, not the sum, because one change of the terminal's font can
        // reach many widgets inside it. One event each gives 1, a second restyling gives 2, and a
        // terminal that was never restyled gives 0.
        int mostChanges = 0;
        for (auto it = fontChanges.constBegin(); it != fontChanges.constEnd(); ++it) {
            // The hash holds the widgets of both terminals, so the others are skipped here. The
            // terminal is compared separately because isAncestorOf() is false for the widget
            // itself.
            if (it.key() == terminal || terminal->isAncestorOf(qobject_cast<QWidget *>(it.key())))
                mostChanges = qMax(mostChanges, it.value());
        }
        QCOMPARE(mostChanges, 1);
    }
}

KELVORA_TEST_MAIN_OWN_FONTS(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
