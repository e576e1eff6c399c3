// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "update/httpfetch.h"

#include <QCoreApplication>
#include <QLibrary>

std::unique_ptr<HttpClient> loadHttpClient(QObject *parent, QString *error)
{
    // By its full path, never searched for: the program's own tree is the only place it may
    // come from. Once loaded it stays for the rest of the run.
    static QLibrary module(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/libkelvora_network.so"));
    auto create = reinterpret_cast<CreateHttpClient>(module.resolve(KELVORA_HTTP_CLIENT_ENTRY));
    if (!create) {
        if (error)
            *error = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<HttpClient>(create(parent));
}
