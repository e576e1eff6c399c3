// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "preferencesdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontInfo>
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
#include "settings/theme.h"

namespace {

// A tab page: group boxes from top to bottom, then a stretch.
QWidget *newPage(const QList<QGroupBox *> &groups)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (QGroupBox *group : groups)
        layout->addWidget(group);
    layout->addStretch();
    return page;
}

QGroupBox *newGroup(const QString &title, QFormLayout **form)
{
    auto *group = new QGroupBox(title);
    *form = new QFormLayout(group);
    return group;
}

// Out-of-range stored values land on the nearest bound.
QSpinBox *newSpinBox(const char *name, int minimum, int maximum, int step, int value)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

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
    const int index = combo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return combo;
}

} // namespace

PreferencesDialog::PreferencesDialog(Settings *settings, QWidget *parent)
    : QDialog(parent), settings(settings)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setMinimumSize(450, 400);

    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("preferencesTabs"));
    tabs->addTab(createGeneralTab(), QStringLiteral("General"));
    tabs->addTab(createAppearanceTab(), QStringLiteral("Appearance"));
    tabs->addTab(createSessionTab(), QStringLiteral("Session"));
    layout->addWidget(tabs);

    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    buttons->setObjectName(QStringLiteral("preferencesButtons"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &PreferencesDialog::apply);
}

QWidget *PreferencesDialog::createGeneralTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *shellGroup = newGroup(QStringLiteral("Shell"), &form);
    shellEdit = new QLineEdit(settings->value(QStringLiteral("shell")).toString());
    shellEdit->setObjectName(QStringLiteral("shellEdit"));
    shellEdit->setPlaceholderText(QStringLiteral("Leave empty for default ($SHELL)"));
    form->addRow(QStringLiteral("Shell:"), shellEdit);

    QGroupBox *behaviorGroup = newGroup(QStringLiteral("Behavior"), &form);
    scrollbackSpin = newSpinBox("scrollbackSpin", 100, 100000, 1000,
                                settings->value(QStringLiteral("scrollback_lines"), 10000).toInt());
    form->addRow(QStringLiteral("Scrollback lines:"), scrollbackSpin);
    confirmCloseCheck =
        newCheckBox("confirmCloseCheck", QStringLiteral("Confirm close when processes are running"),
                    settings->value(QStringLiteral("confirm_close_running"), true).toBool());
    form->addRow(confirmCloseCheck);

    return newPage({shellGroup, behaviorGroup});
}

QWidget *PreferencesDialog::createAppearanceTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *themeGroup = newGroup(QStringLiteral("Theme"), &form);
    themeCombo = newChoiceBox("themeCombo", themeNames(),
                              settings->value(QStringLiteral("theme"), QStringLiteral("Dark")).toString());
    form->addRow(QStringLiteral("Theme:"), themeCombo);

    QGroupBox *fontGroup = newGroup(QStringLiteral("Font"), &form);
    fontFamilyBox = new QFontComboBox;
    fontFamilyBox->setObjectName(QStringLiteral("fontFamilyBox"));
    // Terminals want fixed-width fonts. A proportional family chosen before is offered too,
    // first in the list, so opening and closing the dialog never replaces it.
    fontFamilyBox->setFontFilters(QFontComboBox::MonospacedFonts);
    const QString family =
        settings->value(QStringLiteral("font_family"), QStringLiteral("Monospace")).toString();
    fontFamilyBox->setCurrentFont(QFont(family));
    auto *families = qobject_cast<QStringListModel *>(fontFamilyBox->model());
    if (families && !QFontInfo(QFont(family)).fixedPitch()) {
        families->insertRows(0, 1);
        families->setData(families->index(0), family);
        fontFamilyBox->setCurrentIndex(0);
    }
    form->addRow(QStringLiteral("Family:"), fontFamilyBox);
    fontSizeSpin =
        newSpinBox("fontSizeSpin", 6, 72, 1, settings->value(QStringLiteral("font_size"), 11).toInt());
    form->addRow(QStringLiteral("Size:"), fontSizeSpin);

    QGroupBox *cursorGroup = newGroup(QStringLiteral("Cursor"), &form);
    cursorStyleCombo = newChoiceBox(
        "cursorStyleCombo", {QStringLiteral("block"), QStringLiteral("underline"), QStringLiteral("bar")},
        settings->value(QStringLiteral("cursor_style"), QStringLiteral("block")).toString());
    form->addRow(QStringLiteral("Style:"), cursorStyleCombo);
    blinkCheck = newCheckBox("blinkCheck", QStringLiteral("Blink cursor"),
                             settings->value(QStringLiteral("cursor_blink"), true).toBool());
    form->addRow(blinkCheck);

    QGroupBox *terminalGroup = newGroup(QStringLiteral("Terminal"), &form);
    paddingSpin =
        newSpinBox("paddingSpin", 0, 32, 2, settings->value(QStringLiteral("terminal_padding"), 4).toInt());
    form->addRow(QStringLiteral("Padding:"), paddingSpin);

    return newPage({themeGroup, fontGroup, cursorGroup, terminalGroup});
}

QWidget *PreferencesDialog::createSessionTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *sessionGroup = newGroup(QStringLiteral("Session"), &form);
    autoSaveCheck = newCheckBox("autoSaveCheck", QStringLiteral("Auto-save session on exit"),
                                settings->value(QStringLiteral("auto_save_session"), true).toBool());
    form->addRow(autoSaveCheck);
    restoreCheck = newCheckBox("restoreCheck", QStringLiteral("Restore previous session on startup"),
                               settings->value(QStringLiteral("restore_session"), true).toBool());
    form->addRow(restoreCheck);

    QGroupBox *sshGroup = newGroup(QStringLiteral("SSH"), &form);
    defaultKeyEdit = new QLineEdit(settings->value(QStringLiteral("default_ssh_identity_file")).toString());
    defaultKeyEdit->setObjectName(QStringLiteral("defaultKeyEdit"));
    defaultKeyEdit->setPlaceholderText(QStringLiteral("Default identity file for all SSH sessions"));
    // Wide enough for the whole hint, borders and padding of any theme included.
    for (QLineEdit *edit : {shellEdit, defaultKeyEdit})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 24);
    auto *browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QStringLiteral("browseKeyButton"));
    connect(browse, &QPushButton::clicked, this, &PreferencesDialog::browseSSHKey);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(defaultKeyEdit);
    keyRow->addWidget(browse);
    form->addRow(QStringLiteral("Default SSH Key:"), keyRow);

    return newPage({sessionGroup, sshGroup});
}

void PreferencesDialog::apply()
{
    // Every key, changed or not, in a fixed order; each write announces itself.
    settings->setValue(QStringLiteral("shell"), shellEdit->text().trimmed());
    settings->setValue(QStringLiteral("scrollback_lines"), scrollbackSpin->value());
    settings->setValue(QStringLiteral("confirm_close_running"), confirmCloseCheck->isChecked());
    settings->setValue(QStringLiteral("theme"), themeCombo->currentText());
    settings->setValue(QStringLiteral("font_family"), fontFamilyBox->currentFont().family());
    settings->setValue(QStringLiteral("font_size"), fontSizeSpin->value());
    settings->setValue(QStringLiteral("cursor_style"), cursorStyleCombo->currentText());
    settings->setValue(QStringLiteral("cursor_blink"), blinkCheck->isChecked());
    settings->setValue(QStringLiteral("terminal_padding"), paddingSpin->value());
    settings->setValue(QStringLiteral("auto_save_session"), autoSaveCheck->isChecked());
    settings->setValue(QStringLiteral("restore_session"), restoreCheck->isChecked());
    settings->setValue(QStringLiteral("default_ssh_identity_file"), defaultKeyEdit->text().trimmed());
}

void PreferencesDialog::browseSSHKey()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select SSH Key"),
                                                      QDir::homePath() + QStringLiteral("/.ssh"));
    if (!path.isEmpty())
        defaultKeyEdit->setText(path);
}
