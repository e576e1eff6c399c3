// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Commands that act on the current terminal, and the terminal key filter.
#include "mainwindow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsetup.h"

void MainWindow::newTab()
{
    tabManager->newTerminalTab(QString(), QString());
}

void MainWindow::closeTab()
{
    tabManager->closeTab(-1);
}

void MainWindow::onCopy()
{
    if (QTermWidget *term = tabManager->currentTerminal())
        term->copyClipboard();
}

void MainWindow::onPaste()
{
    if (QTermWidget *term = tabManager->currentTerminal())
        term->pasteClipboard();
}

void MainWindow::onFind()
{
    if (QTermWidget *term = tabManager->currentTerminal())
        term->toggleShowSearchBar();
}

void MainWindow::clearTerminal()
{
    if (QTermWidget *term = tabManager->currentTerminal())
        term->clear();
}

// The stored level is the zoom of the terminal zoomed last, which new terminals take on.
void MainWindow::zoomIn()
{
    if (QTermWidget *term = tabManager->currentTerminal())
        zoomTerminal(term, terminalZoom(term) + 1);
}

void MainWindow::zoomOut()
{
    if (QTermWidget *term = tabManager->currentTerminal())
        zoomTerminal(term, terminalZoom(term) - 1);
}

void MainWindow::zoomTerminal(QTermWidget *term, int steps)
{
    setTerminalZoom(term, settings, steps);
    settings->setValue(QStringLiteral("zoom_level"), terminalZoom(term));
}

// Every terminal returns to exactly the configured size, whatever zoom it had.
void MainWindow::zoomReset()
{
    for (int i = 0; i < tabManager->count(); ++i) {
        if (auto *term = qobject_cast<QTermWidget *>(tabManager->widget(i)))
            setTerminalZoom(term, settings, 0);
    }
    settings->setValue(QStringLiteral("zoom_level"), 0);
}

void MainWindow::nextTab()
{
    const int count = tabManager->count();
    if (count == 0)
        return;
    int i = tabManager->currentIndex() + 1;
    if (i >= count)
        i = 0;
    tabManager->setCurrentIndex(i);
}

void MainWindow::prevTab()
{
    const int count = tabManager->count();
    if (count == 0)
        return;
    int i = tabManager->currentIndex() - 1;
    if (i < 0)
        i = count - 1;
    tabManager->setCurrentIndex(i);
}

void MainWindow::toggleFullscreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void MainWindow::onTerminalChanged(QTermWidget *term)
{
    hasSelection = false;
    if (term) {
        connect(
            term, &QTermWidget::copyAvailable, this, [this](bool available) { hasSelection = available; },
            Qt::UniqueConnection);
        // Keys and clicks land on the terminal's inner display (its focus proxy), not on the
        // terminal object, so the filter watches both.
        term->installEventFilter(this);
        if (QWidget *display = term->focusProxy())
            display->installEventFilter(this);
        term->setFocus(Qt::OtherFocusReason);
    }
    updateStatusBar();
}

namespace {

// The terminal library does not announce selections made with the mouse through
// copyAvailable, so the current terminal's selected text counts as well.
bool selectionPresent(bool announced, const SessionTabManager *tabs)
{
    if (announced)
        return true;
    QTermWidget *term = tabs->currentTerminal();
    return term && !term->selectedText(true).isEmpty();
}

} // namespace

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt+letter belongs to the shell (forward-word, transpose...) while a terminal has
        // focus; the menus stay one F10 away, and keep their access keys everywhere else.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier) {
            if (key->key() == Qt::Key_C && selectionPresent(hasSelection, tabManager)) {
                onCopy();
                return true;
            }
            if (key->key() == Qt::Key_V) {
                onPaste();
                return true;
            }
        }
    } else if (event->type() == QEvent::ContextMenu) {
        if (QTermWidget *term = tabManager->currentTerminal()) {
            const bool selected = !term->selectedText(true).isEmpty();
            const QPointer<QTermWidget> target = term;
            QMenu menu(this);
            QAction *copy = menu.addAction(QStringLiteral("Copy"), this, &MainWindow::onCopy);
            copy->setEnabled(selected);
            menu.addAction(QStringLiteral("Paste"), this, &MainWindow::onPaste);
            menu.addSeparator();
            menu.addAction(QStringLiteral("Clear"), this, [target] {
                if (target)
                    target->clear();
            });
            menu.addSeparator();
            menu.addAction(QStringLiteral("Find"), this, &MainWindow::onFind);
            menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
