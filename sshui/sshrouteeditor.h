// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QWidget>

#include "ssh/sshsession.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The session dialog's advanced fields: jump hosts, port forwards and agent forwarding.
class SSHRouteEditor : public QWidget
{
    Q_OBJECT
public:
    explicit SSHRouteEditor(const SSHSession &session, QWidget *parent = nullptr);

    // Copies the fields into `session`; the caller checks them with SSHRoute::routeError.
    void apply(SSHSession &session) const;
    // True when the session uses any of these fields, so they are worth showing at once.
    static bool isUsed(const SSHSession &session);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void addForward();
    void removeForward();

private:
    void addForwardItem(int kind, const QString &spec);

    QLineEdit *jumpHostsEdit;
    QListWidget *forwardList;
    QComboBox *forwardKindCombo;
    QLineEdit *forwardEdit;
    QPushButton *addForwardButton;
    QPushButton *removeForwardButton;
    QCheckBox *forwardAgentCheck;
};
