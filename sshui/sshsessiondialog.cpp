// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshsessiondialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/plaintext.h"
#include "settings/theme.h"
#include "sshui/sshcolorchooser.h"
#include "sshui/sshkeybrowse.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshroute.h"
#include "sshui/sshoptionseditor.h"
#include "sshui/sshrouteeditor.h"
#include "ssh/sshsessionstore.h"

namespace {

// Edits a session and hands the result back through session(). The constructor fills the fields
// and keeps a copy in `original`; session() starts from that copy and lays the fields over it, so
// what has no field survives. Accepting leads to validate(), which checks the host, then the
// destination, then the further options, and closes the dialog once they pass. A session with an
// ssh alias gets an extra box, which updateAliasCheck() judges again when a watched field changes.
// Saving is left to the caller: the store is only read for its groups.
QLineEdit *lineEdit(const char *name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// Takes the purpose from the id, empty meaning New. A duplicate cannot be told from the id, so it
// has to come through the constructor below.
SSHSessionDialog::SSHSessionDialog(SSHSessionStore *store, const SSHSession &session, QWidget *parent)
    : SSHSessionDialog(store, session, session.id.isEmpty() ? Purpose::New : Purpose::Edit, parent)
{
}

// `purpose` decides the title and the buttons: New offers saving with or without connecting, Edit
// and Duplicate a plain OK. `store` is used during construction and not kept.
SSHSessionDialog::SSHSessionDialog(SSHSessionStore *store, const SSHSession &session, Purpose purpose,
                                   QWidget *parent)
    : QDialog(parent), original(session)
{
    setWindowTitle(purpose == Purpose::New         ? QStringLiteral("New SSH Session")
                   : purpose == Purpose::Duplicate ? QStringLiteral("Duplicate SSH Session")
                                                   : QStringLiteral("Edit SSH Session"));
    auto *layout = new QVBoxLayout(this);
    // Never smaller than the fields need: a dialog made narrower would squeeze them below their
    // minimum, down to a few letters.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto *form = new QFormLayout;

    nameEdit = lineEdit("nameEdit", session.name, this);
    nameEdit->setPlaceholderText(QStringLiteral("Optional display name"));
    form->addRow(QStringLiteral("Name:"), nameEdit);

    hostEdit = lineEdit("hostEdit", session.host, this);
    form->addRow(QStringLiteral("Host:"), hostEdit);

    portSpin = new QSpinBox(this);
    portSpin->setObjectName(QStringLiteral("portSpin"));
    portSpin->setRange(1, 65535);
    // A port of 0 or below becomes 22, the standard port of ssh; one above 65535 is clamped by the
    // range.
    portSpin->setValue(session.port <= 0 ? 22 : session.port);
    form->addRow(QStringLiteral("Port:"), portSpin);

    usernameEdit = lineEdit("usernameEdit", session.username, this);
    form->addRow(QStringLiteral("Username:"), usernameEdit);

    authMethodCombo = new QComboBox(this);
    authMethodCombo->setObjectName(QStringLiteral("authMethodCombo"));
    authMethodCombo->addItems({QStringLiteral("key"), QStringLiteral("password")});
    const int method =
        session.authMethod.isEmpty()
            ? -1
            : authMethodCombo->findText(session.authMethod, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty or unlisted method falls back to row 0, "key", and session() then returns "key" for
    // it.
    authMethodCombo->setCurrentIndex(method < 0 ? 0 : method);
    form->addRow(QStringLiteral("Auth Method:"), authMethodCombo);

    auto *identityRow = new QHBoxLayout;
    identityFileEdit = lineEdit("identityFileEdit", session.identityFile, this);
    // Room for a usual key path beside the button, borders and padding of any theme included.
    identityFileEdit->setMinimumWidth(
        identityFileEdit->fontMetrics().horizontalAdvance(QStringLiteral("~/.ssh/id_ed25519_work")) + 24);
    browseButton = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // The row's label names the row, not the field in it.
    identityFileEdit->setAccessibleName(QStringLiteral("Identity File"));
    identityRow->addWidget(identityFileEdit);
    identityRow->addWidget(browseButton);
    form->addRow(QStringLiteral("Identity File:"), identityRow);

    startupCommandEdit = lineEdit("startupCommandEdit", session.startupCommand, this);
    startupCommandEdit->setPlaceholderText(QStringLiteral("Optional command to run after connect"));
    // Wide enough for the whole hint, so it is not cut off while the field is empty.
    startupCommandEdit->setMinimumWidth(
        startupCommandEdit->fontMetrics().horizontalAdvance(startupCommandEdit->placeholderText()) + 24);
    form->addRow(QStringLiteral("Startup Cmd:"), startupCommandEdit);

    groupCombo = new QComboBox(this);
    groupCombo->setObjectName(QStringLiteral("groupCombo"));
    // Row 0 carries an empty id, which session() writes into groupId for a session outside the
    // groups.
    groupCombo->addItem(QStringLiteral("(None)"), QString());
    // The name is what the user sees and the id what is stored, so two groups of the same name
    // stay distinct.
    for (const SSHGroup &group : store->groups())
        groupCombo->addItem(group.name, group.id);
    if (!session.groupId.isEmpty()) {
        // A group the store does not have gives -1 and leaves "(None)" chosen, so accepting the
        // dialog clears the stale id.
        const int index =
            groupCombo->findData(session.groupId, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index > 0)
            groupCombo->setCurrentIndex(index);
    }
    form->addRow(QStringLiteral("Group:"), groupCombo);

    // The colour marks the session in the sidebar and on its tabs.
    colorChooser = new SSHColorChooser(session.color, QStringLiteral("transparent"),
                                       QStringLiteral("Pick Session Color"), true, this);
    colorChooser->setObjectName(QStringLiteral("colorChooser"));
    form->addRow(QStringLiteral("Color:"), colorChooser);

    terminalThemeCombo = new QComboBox(this);
    terminalThemeCombo->setObjectName(QStringLiteral("terminalThemeCombo"));
    // The empty value stands for a session without a theme of its own; it is also what the combo
    // box shows when the lookup below is skipped.
    terminalThemeCombo->addItem(QStringLiteral("(Window theme)"), QString());
    for (const QString &theme : themeNames())
        terminalThemeCombo->addItem(theme, theme);
    if (!session.terminalTheme.isEmpty()) {
        int index = terminalThemeCombo->findData(session.terminalTheme, Qt::UserRole,
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A theme this version does not know (written by a newer one) is kept, not lost on OK.
        if (index < 0) {
            terminalThemeCombo->addItem(session.terminalTheme, session.terminalTheme);
            index = terminalThemeCombo->count() - 1;
        }
        terminalThemeCombo->setCurrentIndex(index);
    }
    form->addRow(QStringLiteral("Terminal Theme:"), terminalThemeCombo);

    logOutputCheck = new QCheckBox(QStringLiteral("Log output to file"), this);
    logOutputCheck->setObjectName(QStringLiteral("logOutputCheck"));
    logOutputCheck->setChecked(session.logOutput);
    logOutputCheck->setToolTip(plainToolTip(QStringLiteral(
        "Its terminals write what they show, as plain text, to ~/.local/share/Kelvora/logs.")));
    form->addRow(QStringLiteral("Log:"), logOutputCheck);

    // An imported session connects as `ssh <alias>`, so ~/.ssh/config keeps a say in it; the
    // user sees that here, and can let go of the alias.
    if (!session.sshAlias.isEmpty()) {
        // An ampersand in a check box label marks a shortcut key, and a doubled one shows as
        // itself: the alias "a&b" goes in as "a&&b" and reads "a&b".
        aliasCheck =
            new QCheckBox(QStringLiteral("Connect as \u201Cssh %1\u201D, with its ~/.ssh/config settings")
                              .arg(QString(session.sshAlias).replace(QLatin1Char('&'), QLatin1String("&&"))),
                          this);
        aliasCheck->setObjectName(QStringLiteral("sshAliasCheck"));
        aliasCheck->setChecked(true);
        aliasCheck->setToolTip(plainToolTip(
            QStringLiteral("Only what is changed here is passed to ssh on top of the file's settings. "
                           "Clear it to connect to the address above alone. While the alias is gone "
                           "from the file, the session connects that way anyway.")));
        form->addRow(QStringLiteral("SSH Config:"), aliasCheck);
        aliasNote = new QLabel(this);
        aliasNote->setObjectName(QStringLiteral("sshAliasNote"));
        // The note quotes a reason built elsewhere; as plain text, characters in it that look like
        // markup are shown as they are.
        aliasNote->setTextFormat(Qt::PlainText);
        aliasNote->setWordWrap(true);
        aliasNote->hide();
        form->addRow(QString(), aliasNote);
    }

    layout->addLayout(form);

    // Jump hosts and forwards fold away: most sessions never need them.
    advancedButton = new QToolButton(this);
    advancedButton->setObjectName(QStringLiteral("advancedButton"));
    advancedButton->setText(QStringLiteral("Advanced"));
    advancedButton->setCheckable(true);
    advancedButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advancedButton->setAutoRaise(true);
    routeEditor = new SSHRouteEditor(session, this);
    routeEditor->setObjectName(QStringLiteral("routeEditor"));
    optionsEditor = new SSHOptionsEditor(session, this);
    optionsEditor->setObjectName(QStringLiteral("optionsEditor"));
    connect(advancedButton, &QToolButton::toggled, this, [this](bool open) {
        advancedButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        routeEditor->setVisible(open);
        optionsEditor->setVisible(open);
    });
    const bool used = SSHRouteEditor::isUsed(session) || SSHOptionsEditor::isUsed(session);
    // setChecked(false) on a button that is already unchecked emits no toggled(), so the handler
    // above would not run for a session that uses none of these fields. Arrow and visibility are
    // therefore set by hand, which covers both cases.
    advancedButton->setArrowType(used ? Qt::DownArrow : Qt::RightArrow);
    advancedButton->setChecked(used);
    routeEditor->setVisible(used);
    optionsEditor->setVisible(used);
    layout->addWidget(advancedButton);
    layout->addWidget(routeEditor);
    layout->addWidget(optionsEditor);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    if (purpose == Purpose::New) {
        // A new session is usually wanted at once, but can also be kept for later.
        QPushButton *saveAndConnect = buttons->button(QDialogButtonBox::Ok);
        saveAndConnect->setText(QStringLiteral("Save and Connect"));
        saveAndConnect->setDefault(true);
        // AcceptRole sends this button through accepted() and validate() as well; the two differ
        // only in connectAfter. That flag has a meaning after acceptance alone, since a click on
        // Cancel sets it too.
        QPushButton *saveOnly = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
        saveOnly->setObjectName(QStringLiteral("saveOnlyButton"));
        // clicked() comes before accepted(), so the choice is known when validate() accepts.
        connect(buttons, &QDialogButtonBox::clicked, this,
                [this, saveOnly](QAbstractButton *button) { connectAfter = button != saveOnly; });
    }

    connect(buttons, &QDialogButtonBox::accepted, this, &SSHSessionDialog::validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(authMethodCombo, &QComboBox::currentTextChanged, this, &SSHSessionDialog::onAuthMethodChanged);
    connect(browseButton, &QPushButton::clicked, this, [this] { browseForSshKey(identityFileEdit); });
    // The combo box got its value before the signal was connected, so the identity field's
    // starting state is set by this call.
    onAuthMethodChanged(authMethodCombo->currentText());
    if (aliasCheck) {
        // clicked() comes from the user and not from setChecked(), so aliasWanted keeps the user's
        // own choice while updateAliasCheck() ticks and clears the box.
        connect(aliasCheck, &QCheckBox::clicked, this, [this](bool on) { aliasWanted = on; });
        for (QLineEdit *edit : {hostEdit, usernameEdit, identityFileEdit, startupCommandEdit})
            connect(edit, &QLineEdit::textChanged, this, &SSHSessionDialog::updateAliasCheck);
        connect(portSpin, qOverload<int>(&QSpinBox::valueChanged), this, &SSHSessionDialog::updateAliasCheck);
        connect(routeEditor, &SSHRouteEditor::forwardsChanged, this, &SSHSessionDialog::updateAliasCheck);
        // Run once at the start, because the alias can have a problem before anything is edited.
        updateAliasCheck();
    }
}

// Judges the session twice with sshAliasProblem(), as edited and as it was opened. A problem in
// the edited one alone comes from the edit: the box is cleared and disabled. A problem in both was
// there before: the box stays usable and the note gives the reason. No problem hides the note. It
// uses aliasCheck without a test, so it may be called only when the session came with an alias.
void SSHSessionDialog::updateAliasCheck()
{
    SSHSession edited = session();
    // session() drops the alias and the imported values while the box is unticked. They are put
    // back so that the verdict depends on the fields and not on the box that this method itself
    // sets.
    edited.sshAlias = original.sshAlias;
    edited.imported = original.imported;
    // One object serves both checks below, so the edited and the original session are measured
    // against the same configuration.
    const SSHConfig config(SSHConfig::userConfigPath());
    const QString problem = sshAliasProblem(edited, config);
    // An alias gone from the file is kept for when it comes back; an edit that rules it out
    // takes it away on OK, and the box says so before.
    const bool byEdit = !problem.isEmpty() && sshAliasProblem(original, config).isEmpty();
    aliasCheck->setEnabled(!byEdit);
    // aliasWanted is left alone here, so undoing the edit ticks the box again for a user who had
    // it on.
    aliasCheck->setChecked(!byEdit && aliasWanted);
    aliasNote->setText(byEdit ? QStringLiteral("Connects by its address: %1.").arg(problem)
                              : QStringLiteral("Connects by its address while %1.").arg(problem));
    // With no problem the text set above has a gap where the reason goes; hiding the note keeps
    // that from being seen.
    aliasNote->setVisible(!problem.isEmpty());
}

// Does no checking, so before validate() has passed the result can be incomplete;
// updateAliasCheck() calls it while the user is still typing.
SSHSession SSHSessionDialog::session() const
{
    SSHSession result = original;
    result.name = nameEdit->text().trimmed();
    result.host = hostEdit->text().trimmed();
    result.port = portSpin->value();
    result.username = usernameEdit->text().trimmed();
    result.authMethod = authMethodCombo->currentText();
    // Kept whatever the method, so switching to "password" and back loses nothing.
    result.identityFile = identityFileEdit->text().trimmed();
    result.startupCommand = startupCommandEdit->text().trimmed();
    // The item's data and not its text: the id of the group, or an empty string for "(None)".
    result.groupId = groupCombo->currentData().toString();
    result.color = colorChooser->color();
    result.terminalTheme = terminalThemeCombo->currentData().toString();
    result.logOutput = logOutputCheck->isChecked();
    // The two editors replace the route and option values that came with the copy, clearing the
    // forward and option lists before they fill them.
    routeEditor->apply(result);
    optionsEditor->apply(result);
    // Alias and imported values are dropped as a pair, just as updateAliasCheck() restores them as
    // a pair. A box that an edit has disabled is unticked too, so that case also ends here.
    if (aliasCheck && !aliasCheck->isChecked()) {
        result.sshAlias.clear();
        result.imported = SSHConnectValues();
    }
    return result;
}

// Disables the field without clearing it; session() still reads the path from it.
void SSHSessionDialog::onAuthMethodChanged(const QString &method)
{
    const bool key = method == QLatin1String("key");
    identityFileEdit->setEnabled(key);
    browseButton->setEnabled(key);
}

// Reports one kind of fault at a time and leaves the dialog open; accept() is reached once none is
// left. The button box's accepted() signal does not close the dialog by itself, so this is the way
// out for the saving buttons.
void SSHSessionDialog::validate()
{
    // Trimmed as in session(), so a host made of spaces is refused too.
    if (hostEdit->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Validation"), QStringLiteral("Host is required."));
        hostEdit->setFocus();
        return;
    }
    const SSHSession edited = session();
    // The message is compared with the one from routeError() below. When they are the same, the
    // fault lies in a field that may be folded away, and the section is opened before the message
    // appears.
    const QString problem = SSHRoute::destinationError(edited);
    if (!problem.isEmpty()) {
        // The route's fields are under "Advanced"; the host and user are always in sight.
        if (SSHRoute::routeError(edited) == problem)
            advancedButton->setChecked(true);
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Validation"), problem);
        return;
    }
    const QStringList optionProblems = optionsEditor->problems();
    if (!optionProblems.isEmpty()) {
        // Has to come before the focus: toggled() shows the options editor, and a hidden field
        // cannot take the focus.
        advancedButton->setChecked(true);
        optionsEditor->focusOptions();
        // The faults of the option lines are shown together, one per line, so the user can correct
        // them in one go.
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Validation"),
                         optionProblems.join(QLatin1Char('\n')));
        return;
    }
    accept();
}
