// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "support/testfonts.h"

#include <QFile>
#include <QTemporaryDir>

// Writes a fontconfig file into a temporary folder and names it in FONTCONFIG_FILE, which
// fontconfig reads when it initialises.
void useOwnFontConfiguration()
{
    // Lives until the process ends: fontconfig reads the file and keeps its cache there.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    // Ends the test program rather than let it run on with the machine's fonts.
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
        qFatal("cannot write a font configuration under %s", qPrintable(folder.path()));
    file.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>%1</cachedir>
  <alias binding="strong">
    <family>monospace</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
</fontconfig>
)")
                   .arg(folder.filePath(QStringLiteral("cache")))
                   .toUtf8());
    // Flushes the buffered text, so that fontconfig finds the whole file once the variable names
    // it.
    file.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}
