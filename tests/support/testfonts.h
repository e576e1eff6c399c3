// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QApplication>
#include <QtTest>

// A font configuration of the test's own, so that what a test sees does not hang on the
// machine's fonts: only the DejaVu families (scripts/setup-deps installs them), with
// "monospace" mapped to the proportional DejaVu Sans, as some machines' configurations end up
// doing. Takes effect only before the application exists: use KELVORA_TEST_MAIN_OWN_FONTS.
void useOwnFontConfiguration();

// QTEST_MAIN with the font configuration above.
#define KELVORA_TEST_MAIN_OWN_FONTS(TestObject)                                                              \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        useOwnFontConfiguration();                                                                           \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
