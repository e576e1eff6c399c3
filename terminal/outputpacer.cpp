// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/outputpacer.h"

#include <QCoreApplication>
#include <QEvent>

#include <qtermwidget.h>

namespace {

// The widget keeps its emulation to itself, outside its children. The emulation makes a child
// of its own while it is built, and the news of that child passes the application's filters:
// that is where it is caught.
class EmulationCatcher : public QObject
{
public:
    EmulationCatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~EmulationCatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!found && event->type() == QEvent::ChildAdded && qobject_cast<Konsole::Emulation *>(watched))
            found = watched;
        return false;
    }

    QObject *found = nullptr;
};

} // namespace

QTermWidget *OutputPacer::createTerminal(QWidget *parent)
{
    QObject *emulation = nullptr;
    QTermWidget *terminal = nullptr;
    {
        EmulationCatcher catcher;
        terminal = new QTermWidget(0, parent);
        emulation = catcher.found;
    }
    // The library's batching ends in its private slot showBulk(); without one there is nothing
    // to pace.
    if (emulation && emulation->metaObject()->indexOfMethod("showBulk()") >= 0)
        new OutputPacer(terminal, emulation);
    return terminal;
}

OutputPacer::OutputPacer(QTermWidget *terminal, QObject *emulation) : QObject(terminal), emulation(emulation)
{
    setObjectName(QStringLiteral("outputPacer"));
    // The signal comes once the emulation has taken the chunk in, so the screen it shows is whole.
    connect(terminal, &QTermWidget::receivedData, this, &OutputPacer::onReceived);
}

void OutputPacer::onReceived(const QString &chunk)
{
    const bool afterPause = !lastOutput.isValid() || lastOutput.elapsed() >= quietMs;
    lastOutput.start();
    // The chunk has started the library's timers; showing it now stops them, and any further
    // chunk of the burst starts them again.
    if (afterPause && chunk.size() <= smallChunkBytes && emulation)
        QMetaObject::invokeMethod(emulation, "showBulk", Qt::DirectConnection);
}
