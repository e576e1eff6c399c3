// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "closeconfirmation.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "settings/settings.h"
#include "terminal/terminalsession.h"
#include "settings/isolatedtext.h"

namespace {

// At most this many tabs are listed; the rest are counted.
constexpr int listedTabs = 5;

QString quoted(const QString &name)
{
    return QStringLiteral("\u201C%1\u201D").arg(name);
}

// "a", "a and b", "a, b and c".
QString joined(const QStringList &items)
{
    if (items.size() < 2)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}

bool ask(QWidget *parent, const char *name, const QString &title, const QString &text)
{
    // The style's question icon is the desktop theme's "dialog-question" where there is one.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Close | QMessageBox::Cancel, parent);
    box.setObjectName(QLatin1String(name));
    // Tab names and program names come from whatever runs in the terminals.
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Cancel);
    // Alt+C closes; Cancel has Esc, and no access key of the same letter.
    box.button(QMessageBox::Close)->setText(QStringLiteral("&Close"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    return box.exec() == QMessageBox::Close;
}

} // namespace

namespace CloseConfirmation {

QList<Running> running(const QString &tab, const QList<TerminalSession *> &sessions)
{
    QList<Running> found;
    for (const TerminalSession *session : sessions) {
        const QString program = session ? session->busyWith() : QString();
        if (!program.isEmpty())
            found.append({tab, program});
    }
    return found;
}

QString question(const QString &closing, const QList<Running> &running)
{
    // Tabs in order of first mention, each with what runs in it.
    QStringList tabs;
    QList<QStringList> programs;
    for (const Running &each : running) {
        int at = int(tabs.indexOf(each.tab));
        if (at < 0) {
            tabs.append(each.tab);
            programs.append(QStringList());
            at = int(tabs.size()) - 1;
        }
        programs[at].append(each.program);
    }
    if (tabs.size() == 1) {
        QString text = QStringLiteral("%1? %2 %3 still running")
                           .arg(closing, joined(programs.first()),
                                programs.first().size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        if (!closing.contains(quoted(tabs.first())))
            text += QStringLiteral(" in ") + quoted(tabs.first());
        return text + QLatin1Char('.');
    }
    QString text = closing + QStringLiteral("? Still running:");
    for (int i = 0; i < tabs.size() && i < listedTabs; ++i)
        text += QStringLiteral("\n%1: %2").arg(quoted(tabs.at(i)), joined(programs.at(i)));
    if (tabs.size() > listedTabs)
        text += QStringLiteral("\nand %1 more tabs").arg(tabs.size() - listedTabs);
    return text;
}

int busyCount(const QList<TerminalSession *> &sessions)
{
    int busy = 0;
    for (const TerminalSession *session : sessions) {
        if (session && session->isBusy())
            ++busy;
    }
    return busy;
}

bool mayClose(QWidget *parent, const Settings *settings, const QString &closing,
              const QList<Running> &running)
{
    if (running.isEmpty() || !settings->value(SettingKeys::confirmCloseRunning))
        return true;
    return ask(parent, "confirmCloseBox", QStringLiteral("Confirm Close"), question(closing, running));
}

bool mayCloseWindow(QWidget *window, const Settings *settings, const QList<Running> &running)
{
    // Idle prompts close without a word; tabs where a command runs or a connection is up count.
    if (running.isEmpty() || !settings->value(SettingKeys::confirmCloseRunning))
        return true;
    return ask(window, "confirmExitBox", QStringLiteral("Confirm Exit"),
               question(QStringLiteral("Close the window"), running));
}

bool answerWindowQuestion(QWidget *window)
{
    auto *box =
        window->findChild<QMessageBox *>(QStringLiteral("confirmExitBox"), Qt::FindDirectChildrenOnly);
    if (box)
        box->done(QMessageBox::Close);
    return box != nullptr;
}

bool mayReconnect(QWidget *parent, const Settings *settings, const TerminalSession *session)
{
    if (!session->isBusy() || !settings->value(SettingKeys::confirmCloseRunning))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Reconnect"),
                    QStringLiteral("Close the running connection to %1 and connect again?")
                        .arg(isolatedText(session->sshSession().displayName())),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("reconnectQuestion"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace CloseConfirmation
