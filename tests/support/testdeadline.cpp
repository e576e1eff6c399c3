// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "testdeadline.h"

#include <QtGlobal>

#include <limits>

// Stretches test deadlines by a factor from the environment.
int testTimeoutFactor()
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("KELVORA_TEST_TIMEOUT_FACTOR", &ok);
    return ok && factor > 1 ? factor : 1;
}

int scaledTimeout(int milliseconds)
{
    // Multiplied in 64 bits, then capped: 2000000000 times 2 gives 2147483647 instead of
    // overflowing.
    const qint64 scaled = qint64(milliseconds) * testTimeoutFactor();
    return int(qMin<qint64>(scaled, std::numeric_limits<int>::max()));
}
