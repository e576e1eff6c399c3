// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>

// Declares a dialog that keeps the settings store and its editor widgets as members, so that the
// constructor, the tab builders and the apply slot can share them. The widget classes are only
// forward declared, so code that calls into these members has to include their Qt headers itself.
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class Settings;

// Edits fifteen settings on three tabs. OK and Apply write all of them through the store,
// whose change signal lets the window re-apply them.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    PreferencesDialog(Settings *settings, QWidget *parent);

private slots:
    void apply();

private:
    QWidget *createGeneralTab();
    QWidget *createAppearanceTab();
    QWidget *createWorkspaceTab();

    // Unlike the editors it has no default value, so the constructor must set it before anything
    // reads it.
    Settings *settings;
    // The editors start as null, so none may be used before it has been created and assigned.
    QLineEdit *shellEdit = nullptr;
    QSpinBox *scrollbackSpin = nullptr;
    QCheckBox *confirmCloseCheck = nullptr;
    QCheckBox *splashCheck = nullptr;
    QCheckBox *activityCheck = nullptr;
    QCheckBox *bellCheck = nullptr;
    QCheckBox *ctrlCopyPasteCheck = nullptr;
    QCheckBox *pasteQuestionCheck = nullptr;
    QCheckBox *f10MenuCheck = nullptr;
    QComboBox *themeCombo = nullptr;
    QFontComboBox *fontFamilyBox = nullptr;
    QSpinBox *fontSizeSpin = nullptr;
    QComboBox *cursorStyleCombo = nullptr;
    QCheckBox *blinkCheck = nullptr;
    QSpinBox *paddingSpin = nullptr;
    QCheckBox *autoSaveCheck = nullptr;
    QCheckBox *restoreCheck = nullptr;
    QCheckBox *logOutputCheck = nullptr;
    QCheckBox *logStampsCheck = nullptr;
    QLineEdit *defaultKeyEdit = nullptr;
    QSpinBox *connectTimeoutSpin = nullptr;
    QSpinBox *keepAliveSpin = nullptr;
    QSpinBox *connectionGraceSpin = nullptr;
    QSpinBox *runTimeoutSpin = nullptr;
    QSpinBox *runParallelSpin = nullptr;
};
