// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

class QLineEdit;

// Lets the user pick a private key file, starting in ~/.ssh, over the window of `edit`; the
// chosen path replaces the text of `edit`, which stays as it was when the user cancels.
void browseForSshKey(QLineEdit *edit);
