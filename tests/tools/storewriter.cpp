// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// A second Kelvora process, as far as the session store goes: adds COUNT sessions named
// PREFIX-0 ... PREFIX-(COUNT-1) to the store in the configuration folder, one change at a time.
//   kelvora_storewriter PREFIX COUNT
#include <QCoreApplication>
#include <QTextStream>

#include "ssh/sshsessionstore.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString prefix = args.at(1);
    const int count = args.at(2).toInt();
    SSHSessionStore store(QString(), nullptr);
    QTextStream out(stdout);
    for (int i = 0; i < count; ++i) {
        SSHSession session;
        session.name = QStringLiteral("%1-%2").arg(prefix).arg(i);
        session.host = session.name + QStringLiteral(".test");
        store.addSession(session);
        out << i << Qt::endl;
    }
    return 0;
}
