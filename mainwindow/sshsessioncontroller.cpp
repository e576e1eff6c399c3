// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsessioncontroller.h"

#include <QInputDialog>
#include <QPushButton>

#include "ui/plaintext.h"
#include "settings/settings.h"
#include "ssh/sshcommandlaunch.h"
#include "ssh/sshconfig.h"
#include "sshui/groupcommandwindow.h"
#include "terminal/terminallauncher.h"
#include "workspace/workspacestate.h"
#include "sshui/sshgroupdialog.h"
#include "sshui/sshconnectdialog.h"
#include "sshui/sshsessiondialog.h"
#include "ssh/sshroute.h"
#include "ssh/sshsessionstore.h"
#include "terminal/sessiontabmanager.h"
#include "settings/isolatedtext.h"

namespace {

// Names may come from imported files; as plain text, markup in them cannot reword the question.
bool confirmed(QWidget *parent, const QString &title, const QString &question)
{
    // Only an explicit Yes counts; closing the box or pressing Escape is a refusal.
    return showPlainMessage(parent, QMessageBox::Question, title, question,
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Up to this many tabs open at once without a question.
constexpr int tabsWithoutAsking = 10;

} // namespace

// The window is the parent of this object and of its dialogs. The store and the tab manager are
// borrowed.
SSHSessionController::SSHSessionController(SSHSessionStore *store, SessionTabManager *tabs, QWidget *window)
    : QObject(window), store(store), tabs(tabs), window(window)
{
}

void SSHSessionController::connectSession(const SSHSession &session)
{
    tabs->openSshTab(session, QString());
}

// Returns true only when a tab was opened. Input without a host fails silently, while a
// destination that SSHRoute turns down is explained in a message first.
bool SSHSessionController::quickConnect(const QString &input)
{
    const SSHSession session = sessionForDestination(input);
    if (session.host.isEmpty())
        return false;
    const QString problem = SSHRoute::destinationError(session);
    if (!problem.isEmpty()) {
        showPlainMessage(window, QMessageBox::Warning, QStringLiteral("SSH Connect"), problem);
        return false;
    }
    // Named user@host as parsed, whatever spelling was typed.
    tabs->openSshTab(session, QString());
    return true;
}

void SSHSessionController::connectSessions(const SSHGroup &group, const QVector<SSHSession> &sessions)
{
    // The limit itself passes without a question: 10 sessions open at once, 11 ask first.
    if (sessions.size() > tabsWithoutAsking &&
        !confirmed(window, QStringLiteral("Open All"),
                   QStringLiteral("Open all %1 sessions of \"%2\", each in a tab of its own?")
                       .arg(sessions.size())
                       .arg(isolatedText(group.name))))
        return;
    for (const SSHSession &session : sessions)
        connectSession(session);
}

// Opens the sessions as panes of a single tab. When they exceed what a tab can hold, none is
// dropped: the user chooses between a tab for each and nothing at all.
void SSHSessionController::connectSessionsInOneTab(const SSHGroup &group, const QVector<SSHSession> &sessions)
{
    if (sessions.isEmpty())
        return;
    if (sessions.size() > WorkspaceState::maximumPanes) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Open All in One Tab"),
                        QStringLiteral("\"%1\" has %2 sessions; one tab holds at most %3 panes. Open each "
                                       "session in a tab of its own instead?")
                            .arg(isolatedText(group.name))
                            .arg(sessions.size())
                            .arg(WorkspaceState::maximumPanes),
                        QMessageBox::Cancel, window);
        box.setObjectName(QStringLiteral("tooManyPanesBox"));
        // The group name is part of the text, so markup in it has to show as typed.
        box.setTextFormat(Qt::PlainText);
        QAbstractButton *tabsButton =
            box.addButton(QStringLiteral("Open %1 Tabs").arg(sessions.size()), QMessageBox::AcceptRole);
        // Enter then cancels rather than opening a large number of tabs.
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        // The added button has no standard code to compare, so the clicked button itself is
        // checked. Any other way out of the box ends here.
        if (box.clickedButton() != tabsButton)
            return;
        // Connects directly instead of through connectSessions(), which could ask a second time
        // about the number of tabs just agreed to.
        for (const SSHSession &session : sessions)
            connectSession(session);
        return;
    }
    tabs->openSshGrid(sessions, group.name);
}

// Only asks for the command; runCommandOn() does the work and can be called without a dialog.
void SSHSessionController::runCommand(const SSHGroup &group, const QVector<SSHSession> &sessions)
{
    if (sessions.isEmpty())
        return;
    QInputDialog dialog(window);
    dialog.setObjectName(QStringLiteral("runCommandDialog"));
    dialog.setWindowTitle(QStringLiteral("Run Command"));
    dialog.setLabelText(
        QStringLiteral("Command to run on the %1 sessions of \"%2\" (no questions are answered; "
                       "a host that asks for a password is listed as needing a login):")
            .arg(sessions.size())
            .arg(isolatedText(group.name)));
    dialog.setOkButtonText(QStringLiteral("Run"));
    // A command of nothing but spaces is treated like a cancelled dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().trimmed().isEmpty())
        return;
    runCommandOn(group, sessions, dialog.textValue());
}

// Prepares one launch for each session and hands them all to a results window, which is shown
// without blocking and returned. Gives null when there are no sessions or the command is blank.
GroupCommandWindow *SSHSessionController::runCommandOn(const SSHGroup &group,
                                                       const QVector<SSHSession> &sessions,
                                                       const QString &command)
{
    if (sessions.isEmpty() || command.trimmed().isEmpty())
        return nullptr;
    const TerminalLauncher *launcher = tabs->launcher();
    // The defaults and the user's SSH configuration are read once before the loop, so every host
    // of a run is prepared from the same settings.
    const SSHLaunchDefaults defaults = launcher->sshDefaults();
    const SSHConfig userConfig = SSHConfig::clientConfig();
    QVector<GroupCommandRun::Host> hosts;
    for (const SSHSession &session : sessions)
        hosts.append({session.displayName(), sshCommandLaunch(session, defaults, userConfig, command)});
    const Settings *settings = launcher->settings();
    auto *results =
        new GroupCommandWindow(QStringLiteral("%1 \u2014 %2").arg(group.name, command.simplified()), hosts,
                               int(settings->value(SettingKeys::runCommandParallel)),
                               int(settings->value(SettingKeys::runCommandTimeout)), window);
    results->show();
    return results;
}

// Returns the destination as the dialog gives it, whether or not the session was saved, and an
// empty string when the dialog was cancelled, so the caller can tell whether there is one to
// remember.
QString SSHSessionController::connectForm(const QStringList &recentDestinations)
{
    SSHConnectDialog dialog(recentDestinations, window);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    SSHSession session = dialog.session();
    if (dialog.saveRequested()) {
        // Stored before connecting, so the tab opens with the id of the saved session.
        session.id = store->addSession(session);
        connectSession(session);
    } else {
        // Named user@host as parsed, as quick connect names it.
        tabs->openSshTab(session, QString());
    }
    return dialog.destination();
}

// An accepted session is stored in any case; connecting to it is a separate choice in the dialog.
void SSHSessionController::newSession()
{
    SSHSessionDialog dialog(store, SSHSession(), SSHSessionDialog::Purpose::New, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SSHSession session = dialog.session();
    // The new tab carries the stored copy's id.
    session.id = store->addSession(session);
    if (dialog.connectRequested())
        connectSession(session);
}

void SSHSessionController::editSession(const SSHSession &session)
{
    SSHSessionDialog dialog(store, session, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SSHSession edited = dialog.session();
    // The store and the open tabs are updated from the same edited copy, so they agree; a
    // cancelled dialog reaches neither.
    store->updateSession(edited);
    // Its open tabs take the new colour and terminal theme at once.
    tabs->setSessionLook(edited);
}

void SSHSessionController::duplicateSession(const SSHSession &session)
{
    SSHSession copy = session;
    // A fresh id keeps the copy apart from the original, which would otherwise share its identity
    // in the dialog.
    copy.id = generateId(QStringLiteral("s"));
    copy.name = session.displayName() + QStringLiteral(" (copy)");
    // Stored only once the dialog is accepted, so cancelling leaves no stray copy.
    SSHSessionDialog dialog(store, copy, SSHSessionDialog::Purpose::Duplicate, window);
    if (dialog.exec() == QDialog::Accepted)
        store->addSession(dialog.session());
}

void SSHSessionController::moveSession(const SSHSession &session, const QString &groupId)
{
    // An empty id stands for no group and is let through. Any other id must be known to the store,
    // which answers with an empty group when it isn't; the move is then dropped, so no session
    // ends up in a group that doesn't exist.
    if (groupId.isEmpty() || !store->group(groupId).id.isEmpty())
        store->moveSession(session.id, groupId);
}

// Same check of the group as in moveSession(), but this one also passes on the session to be
// placed before.
void SSHSessionController::placeSession(const SSHSession &session, const QString &groupId,
                                        const QString &beforeId)
{
    if (groupId.isEmpty() || !store->group(groupId).id.isEmpty())
        store->placeSession(session.id, groupId, beforeId);
}

void SSHSessionController::placeGroup(const SSHGroup &group, const QString &beforeId)
{
    store->placeGroup(group.id, beforeId);
}

void SSHSessionController::deleteSession(const SSHSession &session)
{
    if (confirmed(window, QStringLiteral("Delete Session"),
                  QStringLiteral("Delete SSH session \"%1\"?").arg(isolatedText(session.displayName())))) {
        // The session leaves the store before the signal goes out, so receivers find it already
        // gone. A refused question sends no signal.
        store->removeSession(session.id);
        emit sessionDeleted(session.id);
    }
}

// The dialog starts from an empty group, and the store changes only once it is accepted.
void SSHSessionController::newGroup()
{
    SSHGroupDialog dialog(SSHGroup(), window);
    if (dialog.exec() == QDialog::Accepted)
        store->addGroup(dialog.group());
}

void SSHSessionController::editGroup(const SSHGroup &group)
{
    SSHGroupDialog dialog(group, window);
    if (dialog.exec() == QDialog::Accepted)
        store->updateGroup(dialog.group());
}

// The question tells the user what becomes of the group's sessions, so its wording has to stay
// true to what the store's removeGroup() does with them.
void SSHSessionController::deleteGroup(const SSHGroup &group)
{
    if (confirmed(window, QStringLiteral("Delete Group"),
                  QStringLiteral("Delete group \"%1\"? Sessions will be moved to ungrouped.")
                      .arg(isolatedText(group.name))))
        store->removeGroup(group.id);
}
