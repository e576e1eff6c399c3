// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QStringList>
#include <QTabWidget>

#include "settings/settings.h"
#include "support/modaltest.h"
#include "support/testenv.h"

// A private home with a settings store whose local tabs run /bin/sh, for tests that open
// real terminals. Create one per test function; the settings go before the home.
struct TestProfile
{
    TestProfile() { settings.setValue(SettingKeys::shell, QStringLiteral("/bin/sh")); }

    TestHome home;
    Settings settings;
};

// The texts of all tabs, left to right.
inline QStringList tabTexts(const QTabWidget &tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts << tabs.tabText(i);
    return texts;
}
