// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "tablabel.h"

#include <QColor>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>

#include "terminal/terminalsession.h"
#include "ui/plaintext.h"
#include "settings/isolatedtext.h"

namespace TabLabel {

const QString failedMark = QStringLiteral("\u26A0 ");
const QString broadcastMark = QStringLiteral("\u21F6 ");
const QString activityMark = QStringLiteral("\u2022 ");
const QString bellMark = QStringLiteral("\u266A ");

} // namespace TabLabel

namespace {

// Longer names are cut in the middle, where a path or a host name says least.
constexpr int titleCharacters = 32;

} // namespace

namespace TabLabel {

QString text(const QString &title, TerminalTab::Marks marks, bool failed, bool broadcasting)
{
    QString shown = title;
    if (shown.size() > titleCharacters) {
        const int keep = (titleCharacters - 1) / 2;
        shown = shown.left(titleCharacters - 1 - keep) + QChar(0x2026) + shown.right(keep);
    }
    shown = isolatedText(shown);
    // A lone ampersand would underline the next letter as a shortcut.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (marks.activity)
        shown.prepend(activityMark);
    if (marks.bell)
        shown.prepend(bellMark);
    if (failed)
        shown.prepend(failedMark);
    if (broadcasting)
        shown.prepend(broadcastMark);
    return shown;
}

QString nextLocalTitle(const QList<TerminalSession *> &sessions)
{
    static const QRegularExpression numbered(QStringLiteral("^Term ([1-9][0-9]{0,8})$"));
    QSet<int> used;
    for (const TerminalSession *session : sessions) {
        const QRegularExpressionMatch match = numbered.match(session->userTitle());
        if (!session->isSsh() && match.hasMatch())
            used.insert(match.captured(1).toInt());
    }
    int number = 1;
    while (used.contains(number))
        ++number;
    return QStringLiteral("Term %1").arg(number);
}

QString toolTip(const QString &title, const QString &programTitle)
{
    QString tip = isolatedText(title);
    const QString program = programTitle.trimmed();
    if (!program.isEmpty() && program != title)
        tip += QLatin1Char('\n') + isolatedText(program);
    // The title comes from whatever runs in the terminal, possibly a remote program. A tooltip
    // that looks like markup would be rendered as such; this one shows the characters as sent.
    return plainToolTip(tip);
}

bool askName(QWidget *parent, QString *name)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("renameTabDialog"));
    dialog.setWindowTitle(QStringLiteral("Rename Tab"));
    dialog.setLabelText(QStringLiteral("Name (empty: named by what runs in it):"));
    dialog.setTextValue(*name);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setObjectName(QStringLiteral("renameTabEdit"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *name = dialog.textValue().trimmed();
    return true;
}

QIcon colorMark(const QString &color)
{
    const QColor fill(color);
    if (color.isEmpty() || !fill.isValid())
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline keeps a dot as dark or as light as the tab bar in sight.
    painter.setPen(QPen(fill.lightness() > 128 ? fill.darker(160) : fill.lighter(160), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    painter.end();
    return QIcon(pixmap);
}

QString windowTitle(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Kelvora")
                          : QStringLiteral("Kelvora - %1").arg(isolatedText(name));
}

} // namespace TabLabel
