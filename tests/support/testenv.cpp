// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

TestHome::TestHome()
{
    oldHome = qgetenv("HOME");
    oldConfig = qgetenv("XDG_CONFIG_HOME");
    oldData = qgetenv("XDG_DATA_HOME");
    oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/.cache")).toLocal8Bit());
}

TestHome::~TestHome()
{
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CACHE_HOME", oldCache);
}

QString TestHome::configDir() const
{
    return dir.path() + QStringLiteral("/.config/Kelvora");
}

QString TestHome::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString path = dir.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

FileSizeLimit::FileSizeLimit(long bytes)
{
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft = limit.rlim_cur;
    oldHard = limit.rlim_max;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit limit{static_cast<rlim_t>(oldSoft), static_cast<rlim_t>(oldHard)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
        if (button->text() == text || button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return true;
        }
    }
    return false;
}
