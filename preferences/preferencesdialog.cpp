// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "preferencesdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QStringListModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/settings.h"
#include "settings/settingschange.h"
#include "settings/theme.h"
#include "sshui/sshkeybrowse.h"
#include "ui/terminalfont.h"

namespace {

// A tab page: group boxes from top to bottom, then a stretch.
QWidget *newPage(const QList<QGroupBox *> &groups)
{
    // Made without a parent: addTab() takes the page over, and the page's layout in turn makes the
    // groups its children.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (QGroupBox *group : groups)
        layout->addWidget(group);
    // The stretch takes up the spare height, so the groups stay together at the top instead of
    // being spread over the page.
    layout->addStretch();
    return page;
}

// Returns the box and hands its form layout back through `form`. The callers pass the same
// variable each time, so addRow() goes to the newest group: the rows of one group must be added
// before the next call.
QGroupBox *newGroup(const QString &title, QFormLayout **form)
{
    auto *group = new QGroupBox(title);
    *form = new QFormLayout(group);
    return group;
}

// A spin box over the setting's range, showing its value.
QSpinBox *newSpinBox(const char *name, const Settings *settings, const SettingKeys::Number &key, int step)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    // The range comes before the value, because QSpinBox clamps setValue() to the range it has at
    // that moment. A new box goes from 0 to 99, so a value of 5000 set first would end up as 99.
    spin->setRange(int(key.minimum), int(key.maximum));
    // The step counts for the arrows, keys and wheel only; a number between two steps can still be
    // typed.
    spin->setSingleStep(step);
    spin->setValue(int(settings->value(key)));
    return spin;
}

// Seconds of an ssh option, where 0 leaves the option to ssh's own configuration.
QSpinBox *newSecondsBox(const char *name, const Settings *settings, const SettingKeys::Number &key)
{
    QSpinBox *spin = newSpinBox(name, settings, key, 5);
    spin->setSuffix(QStringLiteral(" s"));
    // Qt shows this text instead of the number when the box is at its minimum, so it stands for 0
    // only with a key whose range starts at 0. value() still returns the number, which is what
    // apply() stores.
    spin->setSpecialValueText(QStringLiteral("ssh default"));
    return spin;
}

// The caller passes the stored value in, so the box opens showing the setting. A click changes
// only the box until apply() reads it.
QCheckBox *newCheckBox(const char *name, const QString &text, bool checked)
{
    auto *check = new QCheckBox(text);
    check->setObjectName(QLatin1String(name));
    check->setChecked(checked);
    return check;
}

// A fixed choice list; a stored text that is none of them leaves the first item current.
QComboBox *newChoiceBox(const char *name, const QStringList &items, const QString &current)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(false);
    combo->addItems(items);
    // With no match findText() gives -1 and the first item, which became current when the items
    // were added, stays. Case counts: a stored "Block" does not find "block". As apply() stores
    // the text shown, pressing OK then replaces the unknown value with the first item.
    const int index = combo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return combo;
}

} // namespace

// Builds the three pages, whose widgets take their values from the settings as they are made, and
// then the buttons. From there on the widgets hold a copy: OK and Apply write it back through
// apply(), while Cancel just closes and leaves in place whatever an earlier Apply has written.
PreferencesDialog::PreferencesDialog(Settings *settings, QWidget *parent)
    : QDialog(parent), settings(settings)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setMinimumSize(450, 400);

    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("preferencesTabs"));
    // This page has to be made before the Session one: createWorkspaceTab() also sets the width of
    // shellEdit, which is created here.
    tabs->addTab(createGeneralTab(), QStringLiteral("General"));
    tabs->addTab(createAppearanceTab(), QStringLiteral("Appearance"));
    tabs->addTab(createWorkspaceTab(), QStringLiteral("Session"));
    layout->addWidget(tabs);

    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    buttons->setObjectName(QStringLiteral("preferencesButtons"));
    layout->addWidget(buttons);
    // The values are stored before the dialog closes, so whoever waits for it to be accepted
    // already finds the new settings.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply triggers neither accepted() nor rejected() of the button box, so its click is
    // connected on its own, and the dialog stays open.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &PreferencesDialog::apply);
}

// The widgets kept in members here are read again in apply(). A new setting needs both a widget on
// a page and a line there; without the second, what the user picks is lost.
QWidget *PreferencesDialog::createGeneralTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *shellGroup = newGroup(QStringLiteral("Shell"), &form);
    shellEdit = new QLineEdit(settings->value(SettingKeys::shell));
    shellEdit->setObjectName(QStringLiteral("shellEdit"));
    // Shown only while the field is empty and never part of text(), so apply() cannot store the
    // hint as a shell.
    shellEdit->setPlaceholderText(QStringLiteral("Leave empty for default ($SHELL)"));
    form->addRow(QStringLiteral("Shell:"), shellEdit);

    QGroupBox *behaviorGroup = newGroup(QStringLiteral("Behavior"), &form);
    scrollbackSpin = newSpinBox("scrollbackSpin", settings, SettingKeys::scrollbackLines, 1000);
    form->addRow(QStringLiteral("Scrollback lines:"), scrollbackSpin);
    confirmCloseCheck =
        newCheckBox("confirmCloseCheck", QStringLiteral("Confirm close when processes are running"),
                    settings->value(SettingKeys::confirmCloseRunning));
    // With a single argument addRow() lets the box span both columns, as a check box carries its
    // own label.
    form->addRow(confirmCloseCheck);
    splashCheck = newCheckBox("splashCheck", QStringLiteral("Show splash screen at start"),
                              settings->value(SettingKeys::showSplash));
    form->addRow(splashCheck);

    QGroupBox *tabsGroup = newGroup(QStringLiteral("Tabs"), &form);
    activityCheck = newCheckBox("activityCheck", QStringLiteral("Mark background tabs that print"),
                                settings->value(SettingKeys::markTabActivity));
    form->addRow(activityCheck);
    bellCheck = newCheckBox("bellCheck", QStringLiteral("Mark tabs that ring the bell and alert the desktop"),
                            settings->value(SettingKeys::markTabBell));
    form->addRow(bellCheck);

    QGroupBox *keysGroup = newGroup(QStringLiteral("Keys"), &form);
    ctrlCopyPasteCheck =
        newCheckBox("ctrlCopyPasteCheck", QStringLiteral("Ctrl+C and Ctrl+V copy and paste at the prompt"),
                    settings->value(SettingKeys::ctrlCopyPaste));
    ctrlCopyPasteCheck->setToolTip(QStringLiteral(
        "Full-screen programs (vim, less, htop, mc) always get Ctrl+C and Ctrl+V. Off: they go to "
        "every program. Ctrl+Shift+C and Ctrl+Shift+V always copy and paste."));
    form->addRow(ctrlCopyPasteCheck);
    pasteQuestionCheck = newCheckBox("pasteQuestionCheck", QStringLiteral("Ask before pasting several lines"),
                                     settings->value(SettingKeys::confirmMultilinePaste));
    pasteQuestionCheck->setToolTip(
        QStringLiteral("Not asked where the program takes pastes bracketed (as bash does), so the "
                       "lines do not run as they arrive"));
    form->addRow(pasteQuestionCheck);
    f10MenuCheck = newCheckBox("f10MenuCheck", QStringLiteral("F10 opens the menu bar"),
                               settings->value(SettingKeys::f10OpensMenu));
    f10MenuCheck->setToolTip(QStringLiteral("Off: F10 goes to the program in the terminal"));
    form->addRow(f10MenuCheck);

    // The order in this list is the order on the page. A group left out of it would get no parent
    // and never be shown.
    return newPage({shellGroup, behaviorGroup, tabsGroup, keysGroup});
}

QWidget *PreferencesDialog::createAppearanceTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *themeGroup = newGroup(QStringLiteral("Theme"), &form);
    // The names offered are also what apply() stores, so the setting holds a theme by its name.
    themeCombo = newChoiceBox("themeCombo", themeNames(), settings->value(SettingKeys::theme));
    form->addRow(QStringLiteral("Theme:"), themeCombo);

    QGroupBox *fontGroup = newGroup(QStringLiteral("Font"), &form);
    fontFamilyBox = new QFontComboBox;
    fontFamilyBox->setObjectName(QStringLiteral("fontFamilyBox"));
    // Terminals want fixed-width fonts, each family once. A family chosen before that is not
    // among them is offered too, first in the list, so opening and closing the dialog never
    // replaces it.
    fontFamilyBox->setFontFilters(QFontComboBox::MonospacedFonts);
    const QString family = settings->value(SettingKeys::fontFamily);
    QStringList offered = terminalFontFamilies();
    // With "A Mono" and "B Mono" offered and "C Sans" stored, the list becomes "C Sans", "A Mono",
    // "B Mono" and the index below is 0. With "B Mono" stored the list stays as it is and the
    // index is 1.
    if (!offered.contains(family))
        offered.prepend(family);
    // This must follow setFontFilters(), which fills the model itself and would overwrite the
    // list. The cast guards against a font box whose model is of another type; the box would then
    // keep its own families.
    if (auto *families = qobject_cast<QStringListModel *>(fontFamilyBox->model()))
        families->setStringList(offered);
    // Replacing the list resets the model, so the current item has to be chosen afterwards.
    // indexOf() always finds the family, since it was put in above if it was missing.
    fontFamilyBox->setCurrentIndex(offered.indexOf(family));
    form->addRow(QStringLiteral("Family:"), fontFamilyBox);
    fontSizeSpin = newSpinBox("fontSizeSpin", settings, SettingKeys::fontSize, 1);
    form->addRow(QStringLiteral("Size:"), fontSizeSpin);

    QGroupBox *cursorGroup = newGroup(QStringLiteral("Cursor"), &form);
    // These words are both shown and stored, as apply() writes the current text. Rewording or
    // translating one would change the value in the settings, and a value stored earlier would no
    // longer be found.
    cursorStyleCombo = newChoiceBox(
        "cursorStyleCombo", {QStringLiteral("block"), QStringLiteral("underline"), QStringLiteral("bar")},
        settings->value(SettingKeys::cursorStyle));
    form->addRow(QStringLiteral("Style:"), cursorStyleCombo);
    blinkCheck =
        newCheckBox("blinkCheck", QStringLiteral("Blink cursor"), settings->value(SettingKeys::cursorBlink));
    form->addRow(blinkCheck);

    QGroupBox *terminalGroup = newGroup(QStringLiteral("Terminal"), &form);
    paddingSpin = newSpinBox("paddingSpin", settings, SettingKeys::terminalPadding, 2);
    form->addRow(QStringLiteral("Padding:"), paddingSpin);

    return newPage({themeGroup, fontGroup, cursorGroup, terminalGroup});
}

QWidget *PreferencesDialog::createWorkspaceTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *workspaceGroup = newGroup(QStringLiteral("Session"), &form);
    autoSaveCheck = newCheckBox("autoSaveCheck", QStringLiteral("Auto-save session on exit"),
                                settings->value(SettingKeys::autoSaveWorkspace));
    form->addRow(autoSaveCheck);
    restoreCheck = newCheckBox("restoreCheck", QStringLiteral("Restore previous session on startup"),
                               settings->value(SettingKeys::restoreWorkspace));
    form->addRow(restoreCheck);

    QGroupBox *sshGroup = newGroup(QStringLiteral("SSH"), &form);
    defaultKeyEdit = new QLineEdit(settings->value(SettingKeys::defaultSshIdentityFile));
    defaultKeyEdit->setObjectName(QStringLiteral("defaultKeyEdit"));
    // Set before the loop below, which measures it: each field gets at least the width of its hint
    // plus 24 pixels, so a hint 260 pixels wide asks for 284.
    defaultKeyEdit->setPlaceholderText(QStringLiteral("Default identity file for all SSH sessions"));
    // Wide enough for the whole hint, borders and padding of any theme included.
    for (QLineEdit *edit : {shellEdit, defaultKeyEdit})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 24);
    auto *browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QStringLiteral("browseKeyButton"));
    connect(browse, &QPushButton::clicked, this, [this] { browseForSshKey(defaultKeyEdit); });
    // A form row has one place for a field, so the edit and its button go into a layout of their
    // own. addRow() takes that layout over and makes both widgets children of the group.
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(defaultKeyEdit);
    keyRow->addWidget(browse);
    form->addRow(QStringLiteral("Default SSH Key:"), keyRow);
    // For sessions that set no value of their own.
    connectTimeoutSpin = newSecondsBox("connectTimeoutSpin", settings, SettingKeys::sshConnectTimeout);
    form->addRow(QStringLiteral("Connect timeout:"), connectTimeoutSpin);
    keepAliveSpin = newSecondsBox("keepAliveSpin", settings, SettingKeys::sshServerAliveInterval);
    form->addRow(QStringLiteral("Keep-alive interval:"), keepAliveSpin);
    // How long a server's one login stays after its last pane closes; 0: every pane logs in.
    connectionGraceSpin = newSecondsBox("connectionGraceSpin", settings, SettingKeys::sshConnectionGrace);
    // Replaces the "ssh default" text from newSecondsBox(), because 0 is not left to ssh here but
    // turns the shared login off.
    connectionGraceSpin->setSpecialValueText(QStringLiteral("off"));
    connectionGraceSpin->setToolTip(
        QStringLiteral("Panes of a server share one login; it stays this long after the last pane closes"));
    form->addRow(QStringLiteral("Shared login grace:"), connectionGraceSpin);
    // Run Command on a group: a host's command ends after this long; this many hosts at once.
    QGroupBox *runGroup = newGroup(QStringLiteral("Run Command on a Group"), &form);
    // Made by newSpinBox() and not newSecondsBox(), so the lowest value is shown as a number like
    // the others and has no special meaning in the box.
    runTimeoutSpin = newSpinBox("runTimeoutSpin", settings, SettingKeys::runCommandTimeout, 10);
    runTimeoutSpin->setSuffix(QStringLiteral(" s"));
    form->addRow(QStringLiteral("Timeout:"), runTimeoutSpin);
    runParallelSpin = newSpinBox("runParallelSpin", settings, SettingKeys::runCommandParallel, 1);
    form->addRow(QStringLiteral("Hosts at once:"), runParallelSpin);

    QGroupBox *logGroup = newGroup(QStringLiteral("Logs"), &form);
    logOutputCheck =
        newCheckBox("logOutputCheck", QStringLiteral("Log the output of every terminal to a file"),
                    settings->value(SettingKeys::logTerminalOutput));
    logOutputCheck->setToolTip(QStringLiteral("Plain text in ~/.local/share/Kelvora/logs. A saved session "
                                              "can also log on its own (Log output to file)."));
    form->addRow(logOutputCheck);
    // Not tied to the box above: it can be ticked while that one is off, and apply() stores the
    // two separately.
    logStampsCheck = newCheckBox("logStampsCheck", QStringLiteral("Start each logged line with the time"),
                                 settings->value(SettingKeys::logTimeStamps));
    form->addRow(logStampsCheck);

    return newPage({workspaceGroup, sshGroup, runGroup, logGroup});
}

// Reads widgets of all three pages, so it can run only after the constructor has made them. The
// dialog does not track which fields were touched: a setting changed elsewhere while it is open is
// overwritten with the value shown here.
void PreferencesDialog::apply()
{
    // Every value, changed or not, in one change: one write of the file, and the terminals
    // restyled once.
    SettingsChange change;
    // Blanks around the shell and the key file are cut off, so a field holding nothing but blanks
    // is stored as empty, the same as one left alone with its hint showing.
    change.set(SettingKeys::shell, shellEdit->text().trimmed())
        .set(SettingKeys::scrollbackLines, scrollbackSpin->value())
        .set(SettingKeys::confirmCloseRunning, confirmCloseCheck->isChecked())
        .set(SettingKeys::showSplash, splashCheck->isChecked())
        .set(SettingKeys::markTabActivity, activityCheck->isChecked())
        .set(SettingKeys::markTabBell, bellCheck->isChecked())
        .set(SettingKeys::confirmMultilinePaste, pasteQuestionCheck->isChecked())
        .set(SettingKeys::ctrlCopyPaste, ctrlCopyPasteCheck->isChecked())
        .set(SettingKeys::f10OpensMenu, f10MenuCheck->isChecked())
        .set(SettingKeys::theme, themeCombo->currentText())
        .set(SettingKeys::fontFamily, fontFamilyBox->currentFont().family())
        .set(SettingKeys::fontSize, fontSizeSpin->value())
        .set(SettingKeys::cursorStyle, cursorStyleCombo->currentText())
        .set(SettingKeys::cursorBlink, blinkCheck->isChecked())
        .set(SettingKeys::terminalPadding, paddingSpin->value())
        .set(SettingKeys::autoSaveWorkspace, autoSaveCheck->isChecked())
        .set(SettingKeys::restoreWorkspace, restoreCheck->isChecked())
        .set(SettingKeys::defaultSshIdentityFile, defaultKeyEdit->text().trimmed())
        .set(SettingKeys::sshConnectTimeout, connectTimeoutSpin->value())
        .set(SettingKeys::sshServerAliveInterval, keepAliveSpin->value())
        .set(SettingKeys::sshConnectionGrace, connectionGraceSpin->value())
        .set(SettingKeys::runCommandTimeout, runTimeoutSpin->value())
        .set(SettingKeys::runCommandParallel, runParallelSpin->value())
        .set(SettingKeys::logTerminalOutput, logOutputCheck->isChecked())
        .set(SettingKeys::logTimeStamps, logStampsCheck->isChecked());
    // Up to here the values are only gathered; this call is what hands them to the settings.
    settings->apply(change);
}
