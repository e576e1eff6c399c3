// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshui/sshconnectdialog.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ssh/sshroute.h"
#include "sshui/sshkeybrowse.h"
#include "ui/plaintext.h"

// Builds a form for a one-off connection and turns its fields into an SSHSession on demand. Both
// accepting buttons go through acceptFor(), which builds the session, refuses it with a message
// when it has no host or SSHRoute finds a fault, and otherwise records which button was used
// before closing. Nothing is stored here: after acceptance the caller reads session() and
// saveRequested(), which work from the live widgets and a flag. The login choice decides whether
// the identity field is enabled and whether its text ends up in the session.
SSHConnectDialog::SSHConnectDialog(const QStringList &recentDestinations, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sshConnectDialog"));
    setWindowTitle(QStringLiteral("SSH Connect"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    // A field with the history as its completion, as the sidebar's quick connect: an editable
    // combo box would tell assistive technology of two focused objects and an unnamed field.
    destinationEdit = new QLineEdit(this);
    destinationEdit->setObjectName(QStringLiteral("destinationEdit"));
    destinationEdit->setPlaceholderText(QStringLiteral("user@host:port"));
    destinationEdit->setAccessibleName(QStringLiteral("Destination"));
    destinationEdit->setAccessibleDescription(destinationEdit->placeholderText());
    // Measured in the field's own font, so the minimum width grows with the user's font size.
    destinationEdit->setMinimumWidth(destinationEdit->fontMetrics().averageCharWidth() * 32);
    // Typed before, matched anywhere: "web" finds "ops@web-01".
    auto *history = new QCompleter(recentDestinations, destinationEdit);
    history->setFilterMode(Qt::MatchContains);
    history->setCaseSensitivity(Qt::CaseInsensitive);
    destinationEdit->setCompleter(history);
    form->addRow(QStringLiteral("&Destination:"), destinationEdit);

    authMethodCombo = new QComboBox(this);
    authMethodCombo->setObjectName(QStringLiteral("authMethodCombo"));
    // These texts are also the stored values: session() copies the current one into authMethod,
    // and "key" is compared literally in two places, so rewording them changes behaviour.
    authMethodCombo->addItems({QStringLiteral("key"), QStringLiteral("password")});
    form->addRow(QStringLiteral("&Auth Method:"), authMethodCombo);

    auto *identityRow = new QHBoxLayout;
    identityFileEdit = new QLineEdit(this);
    identityFileEdit->setObjectName(QStringLiteral("identityFileEdit"));
    identityFileEdit->setPlaceholderText(QStringLiteral("ssh's own choice"));
    // The label sits beside a row, not the field, so it does not name the field by itself.
    identityFileEdit->setAccessibleName(QStringLiteral("Identity File"));
    identityFileEdit->setAccessibleDescription(identityFileEdit->placeholderText());
    browseButton = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    identityRow->addWidget(identityFileEdit);
    identityRow->addWidget(browseButton);
    form->addRow(QStringLiteral("Identity File:"), identityRow);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // The box's accepted() signal is not connected; the button's own clicked() calls acceptFor(),
    // so one click validates once.
    QPushButton *connectButton = buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::AcceptRole);
    connectButton->setObjectName(QStringLiteral("connectButton"));
    connectButton->setDefault(true);
    // With ActionRole the box emits neither accepted() nor rejected() for this button, so it
    // closes the dialog only through acceptFor(true).
    QPushButton *saveButton =
        buttons->addButton(QStringLiteral("Save and Connect"), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("saveAndConnectButton"));
    layout->addWidget(buttons);

    connect(connectButton, &QPushButton::clicked, this, [this] { acceptFor(false); });
    connect(saveButton, &QPushButton::clicked, this, [this] { acceptFor(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(authMethodCombo, &QComboBox::currentTextChanged, this, &SSHConnectDialog::onAuthMethodChanged);
    connect(browseButton, &QPushButton::clicked, this, [this] { browseForSshKey(identityFileEdit); });
    // The signal reports later changes, so the starting state is set by hand; row 0, "key", leaves
    // both widgets enabled.
    onAuthMethodChanged();
    destinationEdit->setFocus(Qt::OtherFocusReason);
}

QString SSHConnectDialog::destination() const
{
    return destinationEdit->text().trimmed();
}

SSHSession SSHConnectDialog::session() const
{
    SSHSession result = sessionForDestination(destination());
    result.authMethod = authMethodCombo->currentText();
    // With "password" the typed path is not copied, although it stays in the disabled field and
    // counts again after switching back to "key".
    if (result.authMethod == QLatin1String("key"))
        result.identityFile = identityFileEdit->text().trimmed();
    return result;
}

void SSHConnectDialog::onAuthMethodChanged()
{
    const bool key = authMethodCombo->currentText() == QLatin1String("key");
    identityFileEdit->setEnabled(key);
    browseButton->setEnabled(key);
}

void SSHConnectDialog::acceptFor(bool andSave)
{
    const SSHSession wanted = session();
    QString problem;
    // Caught ahead of the route check, so an empty field gets a hint about the accepted forms.
    if (wanted.host.isEmpty())
        problem = QStringLiteral("Type where to connect: host, user@host or user@host:port.");
    else
        problem = SSHRoute::routeError(wanted);
    if (!problem.isEmpty()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("SSH Connect"), problem);
        destinationEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before accept(), which emits accepted(): a slot connected to it can already read
    // saveRequested(). A refused attempt leaves the flag as it was.
    save = andSave;
    QDialog::accept();
}
