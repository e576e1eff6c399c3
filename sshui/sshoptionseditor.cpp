// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshoptionseditor.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QPlainTextEdit>

#include "ssh/sshextraoptions.h"

// Puts three ssh settings of a session into widgets and writes them back on request. The session
// is read once during construction and not kept; apply() later writes the widgets' state into
// whichever session it is given. The combo boxes hold the stored value as item data, apart from
// the visible text. apply() does no checking, so a caller asks problems() first and can use
// focusOptions() to lead the user to the text.
SSHOptionsEditor::SSHOptionsEditor(const SSHSession &session, QWidget *parent) : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);

    x11Combo = new QComboBox(this);
    x11Combo->setObjectName(QStringLiteral("x11ForwardingCombo"));
    // The enum travels as an int in the item data, and apply() casts it back.
    x11Combo->addItem(QStringLiteral("Off"), int(SSHSession::X11Forwarding::Off));
    x11Combo->addItem(QStringLiteral("Untrusted (-X)"), int(SSHSession::X11Forwarding::Untrusted));
    x11Combo->addItem(QStringLiteral("Trusted (-Y)"), int(SSHSession::X11Forwarding::Trusted));
    x11Combo->setCurrentIndex(x11Combo->findData(int(session.x11Forwarding)));
    form->addRow(QStringLiteral("X11 Forwarding:"), x11Combo);

    addKeysCombo = new QComboBox(this);
    addKeysCombo->setObjectName(QStringLiteral("addKeysToAgentCombo"));
    // The empty value means the option is not set: isUsed() ignores it, and a session without one
    // lands on this row.
    addKeysCombo->addItem(QStringLiteral("(ssh's configuration)"), QString());
    for (const char *value : {"yes", "no", "ask", "confirm"})
        addKeysCombo->addItem(QLatin1String(value), QLatin1String(value));
    int index = addKeysCombo->findData(session.addKeysToAgent);
    // A value this version does not offer stays as it was on OK (ssh is not given it).
    if (index < 0) {
        addKeysCombo->addItem(session.addKeysToAgent, session.addKeysToAgent);
        // The appended row is the last one: after the five fixed rows it gets index 5.
        index = addKeysCombo->count() - 1;
    }
    addKeysCombo->setCurrentIndex(index);
    form->addRow(QStringLiteral("Add Keys to Agent:"), addKeysCombo);

    optionsEdit = new QPlainTextEdit(session.extraOptions.join(QLatin1Char('\n')), this);
    optionsEdit->setObjectName(QStringLiteral("sshOptionsEdit"));
    optionsEdit->setAccessibleName(QStringLiteral("Further ssh options"));
    optionsEdit->setPlaceholderText(QStringLiteral("Name=value, one per line\nCompression=yes"));
    optionsEdit->setTabChangesFocus(true);
    // Without wrapping, one line on screen is one option, so the user's count of lines agrees with
    // the numbers in problems().
    optionsEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Four lines of text plus 12 pixels: a line spacing of 17 gives 80.
    optionsEdit->setFixedHeight(optionsEdit->fontMetrics().lineSpacing() * 4 + 12);
    optionsEdit->setToolTip(QStringLiteral("Options of ssh_config(5), passed as -o Name=value. Options "
                                           "that run local programs belong in ~/.ssh/config."));
    form->addRow(QStringLiteral("SSH Options:"), optionsEdit);
}

void SSHOptionsEditor::apply(SSHSession &session) const
{
    session.x11Forwarding = static_cast<SSHSession::X11Forwarding>(x11Combo->currentData().toInt());
    session.addKeysToAgent = addKeysCombo->currentData().toString();
    // The session passed in may still hold the options the editor was filled from; appending
    // without clearing would double them.
    session.extraOptions.clear();
    for (const QString &line : optionsEdit->toPlainText().split(QLatin1Char('\n'))) {
        // Blank lines are dropped here, and "  Compression=yes " is stored as "Compression=yes".
        if (!line.trimmed().isEmpty())
            session.extraOptions << line.trimmed();
    }
}

QStringList SSHOptionsEditor::problems() const
{
    // Numbered as the user sees the lines, blank ones included.
    return SSHExtraOptions::problems(optionsEdit->toPlainText().split(QLatin1Char('\n')));
}

void SSHOptionsEditor::focusOptions()
{
    optionsEdit->setFocus();
}

bool SSHOptionsEditor::isUsed(const SSHSession &session)
{
    return session.x11Forwarding != SSHSession::X11Forwarding::Off || !session.addKeysToAgent.isEmpty() ||
           !session.extraOptions.isEmpty();
}
