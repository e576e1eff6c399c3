// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "splashscreen.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include "app/applicationstyle.h"
#include "buildconfig.h"

namespace {

const int cardWidth = 420;
const int cardHeight = 360;
const int logoMaxWidth = 180;

const QColor backgroundTop(QStringLiteral("#f5f7fa"));
const QColor backgroundBottom(QStringLiteral("#e8ecf1"));
const QColor outlineColor(QStringLiteral("#c0c8d4"));
const QColor nameDarkColor(QStringLiteral("#2c2c2c"));
const QColor accentColor(QStringLiteral("#0047FF"));
const QColor mutedColor(QStringLiteral("#6e7a8a"));
const QColor trackColor(QStringLiteral("#d0d5dd"));
const QColor versionColor(QStringLiteral("#8a94a0"));

int centredX(int width)
{
    return (cardWidth - width) / 2;
}

// Elements start 8 pixels below their place and rise as they fade in.
double slide(double progress)
{
    return 8.0 * (1.0 - progress);
}

QFont splashFont(int pointSize, int weight)
{
    return QFont(QStringLiteral("Segoe UI"), pointSize, weight, false);
}

// One line of text centred on the card, with its ascent starting at `top`.
void drawCentredLine(QPainter &painter, const QString &text, const QFont &font, const QColor &color, int top,
                     double opacity)
{
    const QFontMetrics metrics(font);
    painter.setOpacity(opacity);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(centredX(metrics.horizontalAdvance(text)), top + metrics.ascent(), text);
    painter.setOpacity(1);
}

} // namespace

SplashScreen::SplashScreen(const QString &version, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), version(version)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Takes the keyboard while it is the program's only window (see showEvent), so a key can
    // end its wait.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(cardWidth, cardHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QPixmap image = readPngFile(QStringLiteral(":/resources/kel-logo.png"));
    if (image.isNull())
        image = readPngFile(QStringLiteral(KELVORA_INSTALL_DIR "/resources/kel-logo.png"));
    setLogo(image);

    createAnimations();
}

void SplashScreen::createAnimations()
{
    const struct
    {
        const char *property;
        int delay;
    } steps[] = {{"fadeLogo", 0},     {"fadeName", 200}, {"fadeTagline", 400},
                 {"fadeLoader", 600}, {"fadeUrl", 800},  {"fadeVersion", 1000}};
    for (const auto &step : steps) {
        auto *fade = new QPropertyAnimation(this, step.property, this);
        fade->setDuration(600);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fades.append(fade);
        QTimer::singleShot(step.delay, fade, [this, fade] {
            // Nobody sees a hidden card fade in: jump to the end instead of animating.
            if (isVisible())
                fade->start();
            else
                setProperty(fade->propertyName().constData(), fade->endValue());
        });
    }

    loaderAnimation = new QPropertyAnimation(this, "loaderPos", this);
    loaderAnimation->setDuration(1400);
    loaderAnimation->setStartValue(0.0);
    loaderAnimation->setEndValue(1.0);
    loaderAnimation->setEasingCurve(QEasingCurve::InOutSine);
    loaderAnimation->setLoopCount(-1);
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The desktop may hand the keyboard to a new tool window or not; ask for it.
    activateWindow();
    if (loaderAnimation->state() != QAbstractAnimation::Running)
        loaderAnimation->start();
}

void SplashScreen::hideEvent(QHideEvent *event)
{
    // The card stays alive until the program ends; once hidden, nothing of it may keep
    // waking the program up at the animation frame rate.
    loaderAnimation->stop();
    for (QPropertyAnimation *fade : qAsConst(fades)) {
        if (fade->state() == QAbstractAnimation::Running)
            fade->setCurrentTime(fade->totalDuration());
    }
    QWidget::hideEvent(event);
    // Nor hold on to its window and the pixels behind it (a translucent 420 x 360 buffer
    // in the X server's shared memory): once back in the event loop, let them go. A later
    // show() makes a new window.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            destroy();
    });
}

void SplashScreen::waitThenFinish(int milliseconds)
{
    if (dismissed)
        return finishWait();
    if (!waitTimer) {
        waitTimer = new QTimer(this);
        waitTimer->setSingleShot(true);
        connect(waitTimer, &QTimer::timeout, this, &SplashScreen::finishWait);
    }
    waitTimer->start(milliseconds);
}

void SplashScreen::dismiss()
{
    dismissed = true;
    if (waitTimer && waitTimer->isActive())
        finishWait();
}

void SplashScreen::finishWait()
{
    if (waitTimer)
        waitTimer->stop();
    if (waitEnded)
        return;
    waitEnded = true;
    emit waitOver();
}

void SplashScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    dismiss();
}

void SplashScreen::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // A modifier alone is most likely the start of a switch to another window.
    static const QList<int> modifiers = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,    Qt::Key_AltGr,
                                         Qt::Key_Meta,  Qt::Key_Super_L, Qt::Key_Super_R};
    if (!modifiers.contains(event->key()))
        dismiss();
}

void SplashScreen::setMessage(const QString &message)
{
    messageText = message;
    update();
}

void SplashScreen::setLogo(const QPixmap &image)
{
    logoImage = image;
    if (!logoImage.isNull() && logoImage.width() > logoMaxWidth)
        logoImage = logoImage.scaledToWidth(logoMaxWidth, Qt::SmoothTransformation);
    update();
}

void SplashScreen::store(double &field, double value)
{
    field = value;
    update();
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Card.
    QLinearGradient gradient(0, 0, 0, cardHeight);
    gradient.setColorAt(0, backgroundTop);
    gradient.setColorAt(1, backgroundBottom);
    painter.setBrush(gradient);
    painter.setPen(QPen(outlineColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(QRectF(0, 0, cardWidth, cardHeight), 10, 10);

    // Logo; the content below it starts at T.
    int top = 74;
    if (!logoImage.isNull()) {
        painter.setOpacity(fadeLogoValue);
        painter.drawPixmap(centredX(logoImage.width()), int(50 + slide(fadeLogoValue)), logoImage);
        painter.setOpacity(1);
        top = 74 + logoImage.height();
    }

    // Wordmark in two colours.
    const QString name = QStringLiteral("Kelvora");
    const QString namePrefix = name.left(3);
    QFont nameFont = splashFont(26, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    const QFontMetrics nameMetrics(nameFont);
    const int nameX = centredX(nameMetrics.horizontalAdvance(name));
    const int nameY = int(top + slide(fadeNameValue)) + nameMetrics.ascent();
    painter.setOpacity(fadeNameValue);
    painter.setFont(nameFont);
    painter.setPen(nameDarkColor);
    painter.drawText(nameX, nameY, namePrefix);
    painter.setPen(accentColor);
    painter.drawText(nameX + nameMetrics.horizontalAdvance(namePrefix), nameY, name.mid(3));
    painter.setOpacity(1);

    drawCentredLine(painter, QStringLiteral("by Quillmark"), splashFont(10, QFont::Normal), mutedColor,
                    int(top + 36 + slide(fadeTaglineValue)), fadeTaglineValue);

    // Loader: the indicator runs from the left end of the track to the right end and back.
    const QRect track(150, top + 72, 120, 3);
    const double offset = (loaderPosValue < 0.5 ? loaderPosValue : 1 - loaderPosValue) * 2 * 72;
    painter.setOpacity(fadeLoaderValue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, 2, 2);
    painter.setClipRect(track, Qt::ReplaceClip);
    painter.setBrush(accentColor);
    painter.drawRoundedRect(QRectF(int(150 + offset), top + 72, 48, 3), 2, 2);
    painter.setClipping(false);
    painter.setOpacity(1);

    // Status message, faded with the loader.
    if (!messageText.isEmpty())
        drawCentredLine(painter, messageText, splashFont(9, QFont::Normal), mutedColor, top + 88,
                        fadeLoaderValue);

    drawCentredLine(painter, QStringLiteral(KELVORA_WEBSITE_URL), splashFont(11, QFont::DemiBold),
                    accentColor, int(top + 116 + slide(fadeUrlValue)), fadeUrlValue);

    // Version, right-aligned at the bottom.
    const QString versionText = QStringLiteral("v") + version;
    const QFont versionFont = splashFont(8, QFont::Normal);
    const QFontMetrics versionMetrics(versionFont);
    painter.setOpacity(fadeVersionValue);
    painter.setFont(versionFont);
    painter.setPen(versionColor);
    painter.drawText(405 - versionMetrics.horizontalAdvance(versionText), 340, versionText);
    painter.setOpacity(1);
}
