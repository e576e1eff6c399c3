// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshui/sshkeybrowse.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

// Runs a modal file picker and takes an empty result as a cancel, so the field is not touched and
// emits no change signal.
void browseForSshKey(QLineEdit *edit)
{
    const QString path = QFileDialog::getOpenFileName(edit->window(), QStringLiteral("Select SSH Key"),
                                                      QDir::homePath() + QStringLiteral("/.ssh"));
    if (!path.isEmpty())
        edit->setText(path);
}
