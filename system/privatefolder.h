// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

// The folders our sockets live in: only this user may enter them.
namespace PrivateFolder {

// Accepts `folder` only as a real folder (not a link) of this user that no one else may enter
// or write to; otherwise says why in `problem` when it is given.
bool check(const QString &folder, QString *problem = nullptr);

// Makes `folder` (mode 0700) unless it exists, then checks it as above.
bool make(const QString &folder, QString *problem = nullptr);

} // namespace PrivateFolder
