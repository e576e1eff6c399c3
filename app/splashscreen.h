// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPropertyAnimation;
class QTimer;

// The borderless card shown while the program starts: logo, wordmark, tagline, a running
// loader with a status message, the web address and the version, fading in one by one.
// Start-up then lets it wait a moment before the window shows; a click or a key ends the wait.
class SplashScreen : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double fadeLogo READ fadeLogo WRITE setFadeLogo)
    Q_PROPERTY(double fadeName READ fadeName WRITE setFadeName)
    Q_PROPERTY(double fadeTagline READ fadeTagline WRITE setFadeTagline)
    Q_PROPERTY(double fadeLoader READ fadeLoader WRITE setFadeLoader)
    Q_PROPERTY(double fadeUrl READ fadeUrl WRITE setFadeUrl)
    Q_PROPERTY(double fadeVersion READ fadeVersion WRITE setFadeVersion)
    Q_PROPERTY(double loaderPos READ loaderPos WRITE setLoaderPos)
public:
    explicit SplashScreen(const QString &version, QWidget *parent = nullptr);

    // Waits `milliseconds`, or until a click or key on the card (one made before counts too),
    // then emits waitOver() once.
    void waitThenFinish(int milliseconds);
    // Whether a click or key has asked to end the wait.
    bool isDismissed() const { return dismissed; }

    void setMessage(const QString &message);
    QString message() const { return messageText; }

    // Replaces the logo; an image wider than 180 pixels is scaled down to that width.
    void setLogo(const QPixmap &image);
    QPixmap logo() const { return logoImage; }

    double fadeLogo() const { return fadeLogoValue; }
    double fadeName() const { return fadeNameValue; }
    double fadeTagline() const { return fadeTaglineValue; }
    double fadeLoader() const { return fadeLoaderValue; }
    double fadeUrl() const { return fadeUrlValue; }
    double fadeVersion() const { return fadeVersionValue; }
    double loaderPos() const { return loaderPosValue; }
    void setFadeLogo(double value) { store(fadeLogoValue, value); }
    void setFadeName(double value) { store(fadeNameValue, value); }
    void setFadeTagline(double value) { store(fadeTaglineValue, value); }
    void setFadeLoader(double value) { store(fadeLoaderValue, value); }
    void setFadeUrl(double value) { store(fadeUrlValue, value); }
    void setFadeVersion(double value) { store(fadeVersionValue, value); }
    void setLoaderPos(double value) { store(loaderPosValue, value); }

signals:
    void waitOver();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createAnimations();
    // Every property write repaints the whole card.
    void store(double &field, double value);
    void dismiss();
    void finishWait();

    QString version;
    QString messageText;
    QPixmap logoImage;
    double fadeLogoValue = 0;
    double fadeNameValue = 0;
    double fadeTaglineValue = 0;
    double fadeLoaderValue = 0;
    double fadeUrlValue = 0;
    double fadeVersionValue = 0;
    double loaderPosValue = 0;
    QList<QPropertyAnimation *> fades;
    QPropertyAnimation *loaderAnimation = nullptr;
    QTimer *waitTimer = nullptr;
    bool dismissed = false;
    bool waitEnded = false;
};
