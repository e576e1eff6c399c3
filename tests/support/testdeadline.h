// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

// Deadlines that only bound how long something may take: a slow build (the sanitizer pass
// sets KELVORA_TEST_TIMEOUT_FACTOR) stretches them, so slowness alone fails no test.
// A factor that is missing, not a whole number or below 1 counts as 1.
int testTimeoutFactor();
// `milliseconds` times the factor.
int scaledTimeout(int milliseconds);
