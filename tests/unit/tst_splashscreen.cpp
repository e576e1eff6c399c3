// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QtTest>

#include "app/splashscreen.h"
#include "support/testdeadline.h"

namespace {

QImage paint(SplashScreen &splash)
{
    return splash.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void setAllFades(SplashScreen &splash, double value)
{
    splash.setFadeLogo(value);
    splash.setFadeName(value);
    splash.setFadeTagline(value);
    splash.setFadeLoader(value);
    splash.setFadeUrl(value);
    splash.setFadeVersion(value);
}

// The card's gradient runs top to bottom, so a row where nothing is drawn is one colour. The
// stretch checked keeps clear of the outline and its rounded corners. Returns the first row
// with something drawn on it, or -1.
int firstDrawnRow(const QImage &image, int fromY, int toY)
{
    for (int y = fromY; y <= toY; ++y) {
        const QRgb first = image.pixel(12, y);
        for (int x = 12; x <= 407; ++x) {
            if (image.pixel(x, y) != first)
                return y;
        }
    }
    return -1;
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Bounding box of the pixels in `area` that differ clearly from the card's background.
QRect inkRect(const QImage &image, const QRect &area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb background = image.pixel(12, y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (distance(image.pixel(x, y), background) > 60)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

bool isIndicatorBlue(QRgb pixel)
{
    return qBlue(pixel) - qRed(pixel) > 60;
}

QPixmap solidLogo(const QSize &size)
{
    QPixmap logo(size);
    logo.fill(Qt::red);
    return logo;
}

} // namespace

class TestSplashScreen : public QObject
{
    Q_OBJECT
private slots:
    void firstPaintShowsOnlyTheCard();
    void loaderIndicator_data();
    void loaderIndicator();
    void logoPlacement_data();
    void logoPlacement();
    void messageLine_data();
    void messageLine();
    void versionEndsFifteenPixelsFromTheRightEdge();
    void fadesFinishAndAnimationsStopWhenHidden();
    void clickOrKeyEndsTheWait_data();
    void clickOrKeyEndsTheWait();
    void waitEndsByItself();
};

void TestSplashScreen::firstPaintShowsOnlyTheCard()
{
    SplashScreen splash(QStringLiteral("2.2.0"));
    QCOMPARE(splash.size(), QSize(420, 360));
    // The compiled-in logo is found, and it is the square mark alone: the card writes the
    // name below it, so a wordmark in the image would show the name twice.
    QVERIFY(!splash.logo().isNull());
    QVERIFY(splash.logo().width() <= 180);
    QCOMPARE(splash.logo().width(), splash.logo().height());
    splash.setMessage(QStringLiteral("Loading settings..."));

    QImage image = paint(splash);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // outside the rounded corner
    QCOMPARE(qAlpha(image.pixel(210, 180)), 255);
    QCOMPARE(firstDrawnRow(image, 3, 356), -1);

    // The same card with everything faded in is not plain, so the check above can fail.
    setAllFades(splash, 1.0);
    image = paint(splash);
    QVERIFY(firstDrawnRow(image, 3, 356) >= 0);
}

void TestSplashScreen::loaderIndicator_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("offset");
    QTest::newRow("start") << 0.0 << 0;
    QTest::newRow("quarter") << 0.25 << 36;
    QTest::newRow("half, right end") << 0.5 << 72;
    QTest::newRow("three quarters, back") << 0.75 << 36;
}

void TestSplashScreen::loaderIndicator()
{
    QFETCH(double, position);
    QFETCH(int, offset);
    SplashScreen splash(QStringLiteral("2.2.0"));
    splash.setLogo(QPixmap()); // T = 74, track at y = 146
    splash.setFadeLoader(1.0);
    splash.setLoaderPos(position);
    const QImage image = paint(splash);

    const int y = 147; // middle row of the 3 pixel high track
    const QRect track = inkRect(image, QRect(100, y, 220, 1));
    QCOMPARE(track.left(), 150);
    QCOMPARE(track.right(), 269);

    int left = -1, right = -1;
    for (int x = track.left(); x <= track.right(); ++x) {
        if (isIndicatorBlue(image.pixel(x, y))) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    QCOMPARE(left - track.left(), offset);
    QCOMPARE(right - left + 1, 48);
    if (offset == 72)
        QCOMPARE(right, track.right());
}

void TestSplashScreen::logoPlacement_data()
{
    QTest::addColumn<QSize>("logoSize");
    QTest::addColumn<QRect>("drawn");
    QTest::addColumn<int>("trackTop"); // T + 72

    QTest::newRow("no logo") << QSize() << QRect() << 74 + 72;
    QTest::newRow("wide logo scaled to 180") << QSize(400, 100) << QRect(120, 50, 180, 45) << 74 + 45 + 72;
    QTest::newRow("small logo unscaled, centred")
        << QSize(100, 40) << QRect(160, 50, 100, 40) << 74 + 40 + 72;
}

void TestSplashScreen::logoPlacement()
{
    QFETCH(QSize, logoSize);
    QFETCH(QRect, drawn);
    QFETCH(int, trackTop);
    SplashScreen splash(QStringLiteral("2.2.0"));
    splash.setLogo(logoSize.isValid() ? solidLogo(logoSize) : QPixmap());
    splash.setFadeLogo(1.0);
    splash.setFadeLoader(1.0);
    const QImage image = paint(splash);

    QRect red;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                red |= QRect(x, y, 1, 1);
        }
    }
    QCOMPARE(red, drawn);

    // The loader track (right of the indicator, which sits at the left end, and below the
    // logo) marks T.
    const QRect track = inkRect(image, QRect(230, 100, 1, 240));
    QCOMPARE(track.top(), trackTop);
}

void TestSplashScreen::messageLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString();
    QTest::newRow("ready") << QStringLiteral("Ready");
}

void TestSplashScreen::messageLine()
{
    QFETCH(QString, message);
    SplashScreen splash(QStringLiteral("2.2.0"));
    splash.setLogo(QPixmap());
    splash.setFadeLoader(1.0);
    splash.setMessage(message);
    const QImage image = paint(splash);

    // Below the track (T + 72 .. T + 75) only the message may be drawn.
    QCOMPARE(firstDrawnRow(image, 150, 200) < 0, message.isEmpty());
    QVERIFY(!inkRect(image, QRect(150, 146, 120, 3)).isEmpty()); // the loader is still drawn
}

void TestSplashScreen::versionEndsFifteenPixelsFromTheRightEdge()
{
    SplashScreen splash(QStringLiteral("2.2.0"));
    splash.setFadeVersion(1.0);
    const QImage image = paint(splash);

    const QRect ink = inkRect(image, QRect(200, 300, 216, 56));
    QVERIFY(!ink.isEmpty());
    QFont font(QStringLiteral("Segoe UI"), 8);
    const int advance = QFontMetrics(font).horizontalAdvance(QStringLiteral("v2.2.0"));
    // Glyph ink sits inside the advance, within a pixel or two of its ends.
    QVERIFY2(ink.right() <= 404 && ink.right() >= 401, qPrintable(QString::number(ink.right())));
    QVERIFY2(qAbs(ink.left() - (405 - advance)) <= 2, qPrintable(QString::number(ink.left())));
    QVERIFY(ink.bottom() <= 341 && ink.bottom() >= 337); // baseline at 340
    QCOMPARE(firstDrawnRow(image, 3, 300), -1);          // nothing else is drawn
}

void TestSplashScreen::fadesFinishAndAnimationsStopWhenHidden()
{
    auto running = [](const SplashScreen &splash) {
        int n = 0;
        for (const QPropertyAnimation *a : splash.findChildren<QPropertyAnimation *>())
            n += a->state() == QAbstractAnimation::Running;
        return n;
    };
    SplashScreen splash(QStringLiteral("2.2.0"));
    QCOMPARE(splash.findChildren<QPropertyAnimation *>().size(), 7);

    splash.show();
    QTRY_COMPARE_WITH_TIMEOUT(splash.fadeVersion(), 1.0, scaledTimeout(15000));
    for (const char *name : {"fadeLogo", "fadeName", "fadeTagline", "fadeLoader", "fadeUrl"})
        QCOMPARE(splash.property(name).toDouble(), 1.0);
    // Only the endless loader is left, and it moves.
    QTRY_COMPARE_WITH_TIMEOUT(running(splash), 1, scaledTimeout(5000));
    const double before = splash.loaderPos();
    QTRY_VERIFY_WITH_TIMEOUT(splash.loaderPos() != before, scaledTimeout(5000));

    splash.close();
    QCOMPARE(running(splash), 0);
    // Its window, and the buffer behind it, go once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.windowHandle(), scaledTimeout(5000));

    // Shown again, the loader moves again.
    splash.show();
    QVERIFY(splash.windowHandle());
    QCOMPARE(running(splash), 1);
    splash.hide();
    QCOMPARE(running(splash), 0);

    // Hidden before the fades began, they still end fully in without animating.
    SplashScreen early(QStringLiteral("2.2.0"));
    early.show();
    early.hide();
    QTRY_COMPARE_WITH_TIMEOUT(early.fadeVersion(), 1.0, scaledTimeout(15000));
    QCOMPARE(early.fadeLogo(), 1.0);
    QCOMPARE(running(early), 0);
}

void TestSplashScreen::clickOrKeyEndsTheWait_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("before"); // made before the wait began
    QTest::addColumn<bool>("ends");
    QTest::newRow("click") << "click" << false << true;
    QTest::newRow("key") << "key" << false << true;
    QTest::newRow("click during start-up") << "click" << true << true;
    QTest::newRow("key during start-up") << "key" << true << true;
    QTest::newRow("a modifier alone") << "shift" << false << false;
}

void TestSplashScreen::clickOrKeyEndsTheWait()
{
    QFETCH(QString, input);
    QFETCH(bool, before);
    QFETCH(bool, ends);
    SplashScreen splash(QStringLiteral("2.2.0"));
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QSignalSpy over(&splash, &SplashScreen::waitOver);
    auto act = [&] {
        if (input == "click")
            QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(210, 180));
        else
            QTest::keyClick(&splash, input == "key" ? Qt::Key_Space : Qt::Key_Shift);
    };
    if (before)
        act();
    QCOMPARE(over.count(), 0); // nothing waits yet
    splash.waitThenFinish(60000);
    if (!before)
        act();
    QCOMPARE(over.count(), ends ? 1 : 0);
    QCOMPARE(splash.isDismissed(), ends);

    // Once, however often the user clicks.
    QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(210, 180));
    QTest::keyClick(&splash, Qt::Key_Escape);
    QCOMPARE(over.count(), 1);
}

// Without a click or key the wait lasts its time, and ends it once.
void TestSplashScreen::waitEndsByItself()
{
    SplashScreen splash(QStringLiteral("2.2.0"));
    QSignalSpy over(&splash, &SplashScreen::waitOver);
    QElapsedTimer clock;
    clock.start();
    splash.waitThenFinish(300);
    QVERIFY(over.wait(scaledTimeout(10000)));
    // A coarse timer may fire up to 5 % early, and both clocks count whole milliseconds.
    QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
    // Short and not scaled: it only looks for a second end, which must never come.
    QVERIFY(!over.wait(500));
    QCOMPARE(over.count(), 1);
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splashscreen.moc"
