// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshrouteeditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/plaintext.h"
#include "ssh/sshroute.h"

using SSHRoute::ForwardKind;

namespace {

// Edits a session's route settings and writes them back on request. Each forward is one list row
// that carries its kind and its bare spec as item data; the visible text adds the flag and is not
// parsed again. The kind is an index from 0 to 2, shared by the combo box, the `kinds` array and
// the `lists` arrays in the constructor and apply(), so their orders have to agree. Forwards typed
// by the user are checked before they become a row, while those from the session are taken as they
// are.
constexpr int kindRole = Qt::UserRole;
constexpr int specRole = Qt::UserRole + 1;

// A further kind would need the same position here, in the combo box and in both `lists` arrays,
// as well as a larger loop bound in the constructor.
const ForwardKind kinds[] = {ForwardKind::Local, ForwardKind::Remote, ForwardKind::Dynamic};

// Seconds of an ssh option; 0 takes the default of the preferences. A longer stored value than
// the box usually offers widens its range, so OK never changes it.
QSpinBox *newSecondsBox(const char *name, int seconds, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // A stored 30 gives a range of 0 to 86400, a stored 100000 one of 0 to 100000. With a fixed
    // upper end setValue() would clamp the larger number, and apply() would then save the clamped
    // one.
    spin->setRange(0, std::max(86400, seconds));
    spin->setSingleStep(5);
    spin->setSuffix(QStringLiteral(" s"));
    // Qt shows this text in place of the number at the box's minimum, so it stands for 0 only
    // while the range starts at 0.
    spin->setSpecialValueText(QStringLiteral("Default"));
    // A negative stored value becomes 0, is shown as "Default" and is written back as 0.
    spin->setValue(std::max(0, seconds));
    return spin;
}

} // namespace

SSHRouteEditor::SSHRouteEditor(const SSHSession &session, QWidget *parent) : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);

    jumpHostsEdit = new QLineEdit(session.jumpHosts.join(QStringLiteral(", ")), this);
    jumpHostsEdit->setObjectName(QStringLiteral("jumpHostsEdit"));
    jumpHostsEdit->setPlaceholderText(QStringLiteral("Optional: user@bastion:22, next-hop"));
    form->addRow(QStringLiteral("Jump Hosts:"), jumpHostsEdit);

    auto *forwards = new QVBoxLayout;
    // The list with its Remove button, then the entry row with Add: the entry field keeps the
    // row's width, so a whole forward shows as it is typed.
    auto *listRow = new QHBoxLayout;
    forwardList = new QListWidget(this);
    forwardList->setObjectName(QStringLiteral("forwardList"));
    forwardList->setMaximumHeight(90);
    forwardList->setAccessibleName(QStringLiteral("Forwards"));
    removeForwardButton = new QPushButton(QStringLiteral("Remove"), this);
    removeForwardButton->setObjectName(QStringLiteral("removeForwardButton"));
    listRow->addWidget(forwardList, 1);
    listRow->addWidget(removeForwardButton, 0, Qt::AlignTop);
    forwards->addLayout(listRow);
    auto *addRow = new QHBoxLayout;
    forwardKindCombo = new QComboBox(this);
    forwardKindCombo->setObjectName(QStringLiteral("forwardKindCombo"));
    forwardKindCombo->addItems(
        {QStringLiteral("Local (-L)"), QStringLiteral("Remote (-R)"), QStringLiteral("Dynamic (-D)")});
    forwardEdit = new QLineEdit(this);
    forwardEdit->setObjectName(QStringLiteral("forwardEdit"));
    forwardEdit->setPlaceholderText(QStringLiteral("8080:localhost:80"));
    forwardEdit->setAccessibleName(QStringLiteral("New forward"));
    forwardKindCombo->setAccessibleName(QStringLiteral("Forward kind"));
    // Room for a whole forward, borders and padding of any theme included.
    forwardEdit->setMinimumWidth(
        forwardEdit->fontMetrics().horizontalAdvance(QStringLiteral("127.0.0.1:8080:localhost:80")) + 24);
    // Enter adds the forward and stays: the dialog's default button must not see it.
    forwardEdit->installEventFilter(this);
    addForwardButton = new QPushButton(QStringLiteral("Add"), this);
    addForwardButton->setObjectName(QStringLiteral("addForwardButton"));
    addRow->addWidget(forwardKindCombo);
    addRow->addWidget(forwardEdit, 1);
    addRow->addWidget(addForwardButton);
    forwards->addLayout(addRow);
    form->addRow(QStringLiteral("Forwards:"), forwards);

    // Pointers into `session`, used just within this constructor; the position in the array is the
    // kind given to addForwardItem().
    const QStringList *lists[] = {&session.localForwards, &session.remoteForwards, &session.dynamicForwards};
    for (int kind = 0; kind < 3; ++kind) {
        for (const QString &spec : *lists[kind])
            addForwardItem(kind, spec);
    }

    forwardAgentCheck = new QCheckBox(QStringLiteral("Forward agent (-A)"), this);
    forwardAgentCheck->setObjectName(QStringLiteral("forwardAgentCheck"));
    forwardAgentCheck->setChecked(session.forwardAgent);
    auto *agentNote =
        new QLabel(QStringLiteral("Lets the remote host use your local keys while you are connected."), this);
    agentNote->setObjectName(QStringLiteral("forwardAgentNote"));
    agentNote->setTextFormat(Qt::PlainText);
    agentNote->setWordWrap(true);
    auto *agent = new QVBoxLayout;
    agent->addWidget(forwardAgentCheck);
    agent->addWidget(agentNote);
    form->addRow(QString(), agent);

    connectTimeoutSpin = newSecondsBox("connectTimeoutSpin", session.connectTimeout, this);
    connectTimeoutSpin->setToolTip(
        QStringLiteral("How long to wait for the host to answer (ConnectTimeout)"));
    form->addRow(QStringLiteral("Connect Timeout:"), connectTimeoutSpin);
    serverAliveSpin = newSecondsBox("serverAliveSpin", session.serverAliveInterval, this);
    serverAliveSpin->setToolTip(
        QStringLiteral("How often to check that the connection still holds (ServerAliveInterval)"));
    form->addRow(QStringLiteral("Keep-Alive:"), serverAliveSpin);

    connect(addForwardButton, &QPushButton::clicked, this, &SSHRouteEditor::addForward);
    connect(removeForwardButton, &QPushButton::clicked, this, &SSHRouteEditor::removeForward);
    // Connected after the stored forwards are loaded, so filling the list does not count as a
    // change by the user.
    connect(forwardList->model(), &QAbstractItemModel::rowsInserted, this, &SSHRouteEditor::forwardsChanged);
    connect(forwardList->model(), &QAbstractItemModel::rowsRemoved, this, &SSHRouteEditor::forwardsChanged);
}

// Sees the events of forwardEdit before the field does. Whatever is not an Enter key press there
// goes on to the base class and is handled as usual.
bool SSHRouteEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == forwardEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key, Key_Enter the one on the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addForward();
            // The key counts as handled even when addForward() refused the text, so a faulty
            // forward does not also press the dialog's default button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Seconds of 0 or below count as unused, in line with newSecondsBox(), which shows both as the
// default.
bool SSHRouteEditor::isUsed(const SSHSession &session)
{
    return !session.jumpHosts.isEmpty() || !session.localForwards.isEmpty() ||
           !session.remoteForwards.isEmpty() || !session.dynamicForwards.isEmpty() || session.forwardAgent ||
           session.connectTimeout > 0 || session.serverAliveInterval > 0;
}

void SSHRouteEditor::apply(SSHSession &session) const
{
    session.jumpHosts = SSHRoute::splitJumpHosts(jumpHostsEdit->text());
    QStringList *lists[] = {&session.localForwards, &session.remoteForwards, &session.dynamicForwards};
    // Cleared first, since `session` may already hold the forwards that the rows were made from.
    for (QStringList *list : lists)
        list->clear();
    for (int row = 0; row < forwardList->count(); ++row) {
        const QListWidgetItem *item = forwardList->item(row);
        // Rows go back to the list of their kind in row order: Local a, Dynamic b, Local c give
        // {a, c} as local and {b} as dynamic forwards.
        lists[item->data(kindRole).toInt()]->append(item->data(specRole).toString());
    }
    session.forwardAgent = forwardAgentCheck->isChecked();
    session.connectTimeout = connectTimeoutSpin->value();
    session.serverAliveInterval = serverAliveSpin->value();
}

// Does no checking of its own. `kind` has to be 0, 1 or 2, since it indexes `kinds` here and the
// session's lists in apply().
void SSHRouteEditor::addForwardItem(int kind, const QString &spec)
{
    auto *item =
        new QListWidgetItem(SSHRoute::forwardFlag(kinds[kind]) + QLatin1Char(' ') + spec, forwardList);
    item->setData(kindRole, kind);
    item->setData(specRole, spec);
}

void SSHRouteEditor::addForward()
{
    const QString spec = forwardEdit->text().trimmed();
    // The combo box has three fixed rows and the first is chosen from the start, so the index fits
    // `kinds`.
    const int kind = forwardKindCombo->currentIndex();
    const QString problem = SSHRoute::forwardProblem(kinds[kind], spec);
    if (!problem.isEmpty()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Validation"), problem);
        // The refused text stays in the field, ready to be corrected.
        forwardEdit->setFocus();
        return;
    }
    addForwardItem(kind, spec);
    // The kind stays chosen, so several forwards of one kind can be entered in a row.
    forwardEdit->clear();
}

void SSHRouteEditor::removeForward()
{
    // Deleting a QListWidgetItem also takes it out of its list, which sends rowsRemoved and so
    // forwardsChanged(). With no current row the pointer is null and the delete does nothing.
    delete forwardList->currentItem();
}
