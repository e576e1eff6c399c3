// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "modaltest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

// Lets a test answer windows that block it. A timer set up beforehand polls every 20 ms, and since
// a modal window runs its own event loop, the timer still fires while the opening call waits.
// whenFileChooserShown() builds on that watcher to fill in a chooser, and pressButton() can be
// used inside such an action.
QObject *whenModalShown(const std::function<void(QWidget *)> &action, int timeoutMs)
{
    auto *timer = new QTimer;
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, timeoutMs] {
        QWidget *modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before the action, which may open another window and run a nested event loop
            // in which the timer would fire again.
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock.elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return timer;
}

// seen is filled in later, from the timer, so it must outlive the wait.
void whenFileChooserShown(FileChooserSeen *seen, const QString &path)
{
    whenModalShown([seen, path](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        if (!chooser) {
            modal->close();
            return;
        }
        seen->title = chooser->windowTitle();
        seen->folder = chooser->directory().absolutePath();
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        // Typed: selectFile() depends on where the focus is.
        chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(chooser)->accept(); // runs the chooser's own accept
    });
}

bool pressButton(QWidget *box, const QString &text)
{
    const auto buttons = box->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        // Both "&Yes" and "Yes" match a button labelled "&Yes".
        if (button->text() == text || button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return true;
        }
    }
    return false;
}
