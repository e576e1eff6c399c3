// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a later launch asks of the running Kelvora: its command line without the program's
// name, the folder it was started in, and the activation token its launcher gave it.
struct InstanceRequest
{
    QStringList arguments;
    QString directory;
    QByteArray activationToken;
};

// The running Kelvora's answer: accepted, or refused with what the command line earned.
struct InstanceReply
{
    bool accepted = false;
    QString message;
};

// The frames on the instance socket. A frame is "KLVR", a version byte, a kind byte ('Q' for a
// request, 'A' for a reply), the payload's length as 32 bits big-endian (at most maxPayload)
// and the payload: fields, each a 32-bit big-endian length and that many bytes of UTF-8.
// A request's fields are the folder, the token, then the arguments; a reply's are "accepted"
// or "refused", then the message. One frame each way per connection.
namespace InstanceProtocol {

constexpr int version = 1;
constexpr int headerSize = 10;
constexpr int maxPayload = 64 * 1024;
// An activation token or startup id is an ASCII word well below this.
constexpr int maxTokenSize = 512;

enum class Decoded {
    Incomplete, // a correct start; more bytes are needed
    Complete,
    Malformed, // never a valid frame, whatever follows
};

QByteArray encodeRequest(const InstanceRequest &request);
Decoded decodeRequest(const QByteArray &bytes, InstanceRequest *request);
QByteArray encodeReply(const InstanceReply &reply);
Decoded decodeReply(const QByteArray &bytes, InstanceReply *reply);

} // namespace InstanceProtocol
