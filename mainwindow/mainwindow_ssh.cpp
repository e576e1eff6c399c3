// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Saved SSH sessions: the sidebar's requests, connecting, editing and deleting.
#include "mainwindow.h"

#include <QAction>
#include <QMessageBox>

#include "ssh/sshgroupdialog.h"
#include "ssh/sshsessiondialog.h"
#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"
#include "terminal/sessiontabmanager.h"

namespace {

// Names may come from imported files; as plain text, markup in them cannot reword the question.
bool confirmed(QWidget *parent, const QString &title, const QString &question)
{
    // Yes and No are the only buttons, so closing the box or pressing Escape counts as No and the
    // callers then change nothing.
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void MainWindow::toggleSSHPanel()
{
    sidebar->setVisible(sshPanelAction->isChecked());
}

void MainWindow::focusSidebar()
{
    // Goes through the action instead of showing the sidebar directly, because toggleSSHPanel
    // takes the panel's visibility from the action's checked state and the two have to agree.
    sshPanelAction->setChecked(true);
    sidebar->focusSessions();
}

void MainWindow::onSSHConnect(const SSHSession &session)
{
    tabManager->openSshTab(session, QString());
}

void MainWindow::onQuickConnect(const QString &input)
{
    // Input that yields no host is dropped silently. Otherwise the typed text goes along as the
    // second argument, where a saved session passes an empty string, and nothing is added to the
    // store.
    const SSHSession session = sessionForDestination(input);
    if (!session.host.isEmpty())
        tabManager->openSshTab(session, input);
}

void MainWindow::showSSHConnectDialog()
{
    SSHSessionDialog dialog(sessionStore, SSHSession(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SSHSession session = dialog.session();
    // Named here rather than by the store, so the new tab carries the stored copy's id.
    session.id = generateId(QStringLiteral("s"));
    // Stored before the tab opens, so that a lookup by id, such as the one in updateStatusBar, can
    // already find the session.
    sessionStore->addSession(session);
    sidebar->refresh();
    onSSHConnect(session);
}

void MainWindow::onNewSession()
{
    showSSHConnectDialog();
}

void MainWindow::onEditSession(const SSHSession &session)
{
    SSHSessionDialog dialog(sessionStore, session, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    sessionStore->updateSession(dialog.session());
    sidebar->refresh();
}

void MainWindow::onDeleteSession(const SSHSession &session)
{
    if (!confirmed(this, QStringLiteral("Delete Session"),
                   QStringLiteral("Delete SSH session \"%1\"?").arg(session.displayName())))
        return;
    // Only the stored record is removed here; no tab is closed, so updateStatusBar has to cope
    // with an id that the store no longer knows.
    sessionStore->removeSession(session.id);
    sidebar->refresh();
}

void MainWindow::onNewGroup()
{
    SSHGroupDialog dialog(SSHGroup(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    sessionStore->addGroup(dialog.group());
    sidebar->refresh();
}

void MainWindow::onEditGroup(const SSHGroup &group)
{
    SSHGroupDialog dialog(group, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    sessionStore->updateGroup(dialog.group());
    sidebar->refresh();
}

void MainWindow::onDeleteGroup(const SSHGroup &group)
{
    if (!confirmed(
            this, QStringLiteral("Delete Group"),
            QStringLiteral("Delete group \"%1\"? Sessions will be moved to ungrouped.").arg(group.name)))
        return;
    // Nothing here moves the group's sessions: the ungrouping announced in the question rests on
    // removeGroup.
    sessionStore->removeGroup(group.id);
    sidebar->refresh();
}

void MainWindow::onDuplicateSession(const SSHSession &session)
{
    SSHSession copy = session;
    // The copy keeps the other fields of the source, its group included, but needs an id of its
    // own because the store updates, moves and removes sessions by id. A session displayed as
    // "web" is offered as "web (copy)".
    copy.id = generateId(QStringLiteral("s"));
    copy.name = session.displayName() + QStringLiteral(" (copy)");
    // Stored only once the dialog is accepted, so cancelling leaves no stray copy.
    SSHSessionDialog dialog(sessionStore, copy, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    sessionStore->addSession(dialog.session());
    sidebar->refresh();
}

void MainWindow::onMoveSession(const SSHSession &session, const QString &groupId)
{
    // For an unknown group the store returns a record with an empty id, so a move to a group that
    // no longer exists is ignored. An empty groupId skips this test and is passed on to
    // moveSession.
    if (!groupId.isEmpty() && sessionStore->group(groupId).id.isEmpty())
        return;
    sessionStore->moveSession(session.id, groupId);
    sidebar->refresh();
}

void MainWindow::focusSessionFilter()
{
    sshPanelAction->setChecked(true);
    sidebar->focusFilter();
}
