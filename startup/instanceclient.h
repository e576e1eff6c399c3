// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

#include "startup/instanceprotocol.h"

// A later launch's end of the instance socket: sends its request to the running Kelvora and
// waits for the answer, without an event loop.
class InstanceClient
{
public:
    enum class Outcome {
        NoAnswer, // nothing listens, or nothing answered in time
        Accepted,
        Refused,
    };
    struct Result
    {
        Outcome outcome = Outcome::NoAnswer;
        QString message;
    };

    // Sends `request` to the socket at `path`; whatever does not answer with a whole reply
    // within `timeoutMs` of the start counts as no answer.
    static Result send(const QString &path, const InstanceRequest &request, int timeoutMs);
};
