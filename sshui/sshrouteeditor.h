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
class QSpinBox;

// The session dialog's advanced fields: jump hosts, port forwards, agent forwarding, and the
// connect timeout and keep-alive (0: the preferences' default).
class SSHRouteEditor : public QWidget
{
    Q_OBJECT
public:
    explicit SSHRouteEditor(const SSHSession &session, QWidget *parent = nullptr);

    // Copies the fields into `session`; the caller checks them with SSHRoute::routeError.
    void apply(SSHSession &session) const;
    // True when the session uses any of these fields, so they are worth showing at once.
    static bool isUsed(const SSHSession &session);

signals:
    // The forwards changed (one added or removed).
    void forwardsChanged();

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
    QSpinBox *connectTimeoutSpin;
    QSpinBox *serverAliveSpin;
};
