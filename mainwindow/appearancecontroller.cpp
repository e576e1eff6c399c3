// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "appearancecontroller.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "settings/settings.h"
#include "settings/theme.h"
#include "terminal/sessiontabmanager.h"

namespace {

Theme currentTheme(const Settings *settings)
{
    return themeForName(settings->value(SettingKeys::theme));
}

// What the stylesheet cannot reach follows the application palette: menus and dialogs
// without a parent, placeholder text, links, and the terminal's find bar.
QPalette themePalette(const Theme &theme)
{
    QPalette palette{QColor(theme.tabBar), QColor(theme.panel)};
    const QPair<QPalette::ColorRole, QString> roles[] = {
        {QPalette::WindowText, theme.panelText},          {QPalette::Base, theme.background},
        {QPalette::AlternateBase, theme.tabBar},          {QPalette::Text, theme.foreground},
        {QPalette::ButtonText, theme.panelText},          {QPalette::Highlight, theme.selection},
        {QPalette::HighlightedText, theme.selectionText}, {QPalette::ToolTipBase, theme.panel},
        {QPalette::ToolTipText, theme.panelText},         {QPalette::PlaceholderText, themeMutedColor(theme)},
        {QPalette::Link, themeLinkColor(theme)},          {QPalette::LinkVisited, themeLinkColor(theme)},
    };
    for (const auto &role : roles)
        palette.setColor(role.first, QColor(role.second));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(themeMutedColor(theme)));
    return palette;
}

// The stylesheet's text colour also becomes the placeholder colour, so an empty field would
// look filled in. Every line edit, in any window, gets the muted colour back whenever its
// palette is set.
class PlaceholderTint : public QObject
{
public:
    explicit PlaceholderTint(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

    void setColor(const QColor &muted)
    {
        color = muted;
        for (QWidget *widget : QApplication::allWidgets())
            tint(widget);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::Polish)
            tint(watched);
        return false;
    }

private:
    void tint(QObject *object) const
    {
        auto *edit = qobject_cast<QLineEdit *>(object);
        if (!edit || !color.isValid() || edit->palette().color(QPalette::PlaceholderText) == color)
            return;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::PlaceholderText, color);
        edit->setPalette(palette);
    }

    QColor color;
};

} // namespace

AppearanceController::AppearanceController(Settings *settings, SessionTabManager *tabs, QWidget *window)
    : QObject(window), settings(settings), tabs(tabs), window(window)
{
}

void AppearanceController::onSettingsChanged(const QStringList &keys)
{
    static const QStringList terminalKeys = {
        QLatin1String(SettingKeys::fontFamily.key),      QLatin1String(SettingKeys::fontSize.key),
        QLatin1String(SettingKeys::cursorStyle.key),     QLatin1String(SettingKeys::cursorBlink.key),
        QLatin1String(SettingKeys::scrollbackLines.key), QLatin1String(SettingKeys::terminalPadding.key),
    };
    // The theme brings the terminal profile along.
    if (keys.contains(QLatin1String(SettingKeys::theme.key))) {
        applyTheme();
        return;
    }
    // The paste question is part of the profile too.
    if (keys.contains(QLatin1String(SettingKeys::confirmMultilinePaste.key))) {
        applyProfile();
        return;
    }
    for (const QString &key : keys) {
        if (terminalKeys.contains(key)) {
            applyProfile();
            return;
        }
    }
}

void AppearanceController::applyTheme()
{
    const Theme theme = currentTheme(settings);
    QApplication::setPalette(themePalette(theme));
    window->setStyleSheet(themeStyleSheet(theme));
    const TabColors marks = themeTabColors(theme);
    tabs->setMarkColors({QColor(marks.broadcast), QColor(marks.activity), QColor(marks.bell)});
    static PlaceholderTint *placeholders = new PlaceholderTint(qApp);
    placeholders->setColor(QColor(themeMutedColor(theme)));
    applyProfile();
}

void AppearanceController::applyProfile()
{
    // Every terminal takes the profile as the settings now describe it, keeping its own zoom;
    // one whose session has a look of its own keeps that over the settings.
    tabs->applyProfiles();
}
