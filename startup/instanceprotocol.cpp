// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "startup/instanceprotocol.h"

#include <QtEndian>

namespace InstanceProtocol {

namespace {

// Packs requests and replies into frames and takes them apart again. The encoders turn their
// values into byte fields for frame(); the decoders have unframe() check and split the bytes, then
// check the fields for their kind. Nothing is remembered between calls, so a caller collects bytes
// and decodes the whole buffer again until the result is no longer Incomplete.
const char magic[] = "KLVR";
constexpr char requestKind = 'Q';
constexpr char replyKind = 'A';

void appendNumber(QByteArray *out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out->append(bytes, 4);
}

QByteArray frame(char kind, const QList<QByteArray> &fields)
{
    QByteArray payload;
    for (const QByteArray &field : fields) {
        // The length counts bytes, not characters. An empty field still takes its four length
        // bytes, so its place in the list is kept.
        appendNumber(&payload, quint32(field.size()));
        payload.append(field);
    }
    // The array also holds a closing NUL; the length of 4 keeps it out of the frame.
    QByteArray out(magic, 4);
    out.append(char(version));
    out.append(kind);
    // An accepted reply with an empty message has a payload of 4 + 8 + 4 + 0 = 16 bytes, which
    // makes a frame of 26.
    appendNumber(&out, quint32(payload.size()));
    return out + payload;
}

// Splits a frame of `kind` into its fields; fields are only read from a whole frame.
Decoded unframe(const QByteArray &bytes, char kind, QList<QByteArray> *fields)
{
    const QByteArray expected = QByteArray(magic, 4) + char(version) + kind;
    // Only the part of the prefix that has arrived is compared: "KL" may still become a frame,
    // while "KX" is malformed at once.
    const int known = qMin(bytes.size(), expected.size());
    if (bytes.left(known) != expected.left(known))
        return Decoded::Malformed;
    if (bytes.size() < headerSize)
        return Decoded::Incomplete;
    // The length follows four bytes of magic, the version and the kind, hence offset 6.
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 6);
    // Checked before waiting for the payload, so an oversized frame is turned down from its header
    // alone.
    if (length > quint32(maxPayload))
        return Decoded::Malformed;
    if (quint32(bytes.size() - headerSize) < length)
        return Decoded::Incomplete;
    // Bytes after the frame are an error, not the start of a next one.
    if (quint32(bytes.size() - headerSize) > length)
        return Decoded::Malformed;
    int at = headerSize;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4)
            return Decoded::Malformed;
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at);
        at += 4;
        // Compared with the bytes left, not added to the position, so a huge length cannot
        // overflow; past this check it fits an int.
        if (size > quint32(bytes.size() - at))
            return Decoded::Malformed;
        fields->append(bytes.mid(at, int(size)));
        at += int(size);
    }
    return Decoded::Complete;
}

// Text that is UTF-8 exactly (nothing replaced on the way in) and holds no NUL.
bool readText(const QByteArray &bytes, QString *text)
{
    if (bytes.contains('\0'))
        return false;
    *text = QString::fromUtf8(bytes);
    return text->toUtf8() == bytes;
}

// Allows printable ASCII without spaces. An empty token passes, as a launch may have none.
bool isToken(const QByteArray &bytes)
{
    if (bytes.size() > maxTokenSize)
        return false;
    for (const char c : bytes) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

} // namespace

QByteArray encodeRequest(const InstanceRequest &request)
{
    QList<QByteArray> fields{request.directory.toUtf8(), request.activationToken};
    for (const QString &argument : request.arguments)
        fields.append(argument.toUtf8());
    return frame(requestKind, fields);
}

Decoded decodeRequest(const QByteArray &bytes, InstanceRequest *request)
{
    QList<QByteArray> fields;
    const Decoded framed = unframe(bytes, requestKind, &fields);
    if (framed != Decoded::Complete)
        return framed;
    // Filled aside, so a request that fails a later check leaves the caller's object as it was.
    InstanceRequest read;
    // The count is checked first because the two fields are read right after it. Exactly two
    // fields means a request without arguments.
    if (fields.size() < 2 || !readText(fields[0], &read.directory) || !isToken(fields[1]))
        return Decoded::Malformed;
    // The folder a process runs in is absolute; none at all when it was deleted meanwhile.
    if (!read.directory.isEmpty() && !read.directory.startsWith(QLatin1Char('/')))
        return Decoded::Malformed;
    read.activationToken = fields[1];
    for (int i = 2; i < fields.size(); ++i) {
        QString argument;
        if (!readText(fields[i], &argument))
            return Decoded::Malformed;
        read.arguments.append(argument);
    }
    *request = read;
    return Decoded::Complete;
}

QByteArray encodeReply(const InstanceReply &reply)
{
    return frame(replyKind, {reply.accepted ? QByteArrayLiteral("accepted") : QByteArrayLiteral("refused"),
                             reply.message.toUtf8()});
}

Decoded decodeReply(const QByteArray &bytes, InstanceReply *reply)
{
    QList<QByteArray> fields;
    const Decoded framed = unframe(bytes, replyKind, &fields);
    if (framed != Decoded::Complete)
        return framed;
    InstanceReply read;
    // The status word must match exactly, and a reply with a further field is malformed.
    if (fields.size() != 2 || (fields[0] != "accepted" && fields[0] != "refused") ||
        !readText(fields[1], &read.message))
        return Decoded::Malformed;
    read.accepted = fields[0] == "accepted";
    *reply = read;
    return Decoded::Complete;
}

} // namespace InstanceProtocol
