// The splash page offscreen: its texts, logo and entrance, and its chime.
#include "qml_view.h"
#include "screens/home/splash_screen.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using velmora::SplashScreenState;
using velmora::test::QmlView;

// Checks the page's fixed sizes first, then waits for the entrance to finish. The bar is only
// measured up front, since its opacity is part of what the wait below covers.
TEST(SplashScreen, ShowsLogoBarAndLoadingText)
{
    QmlView view(QStringLiteral("screens/home/SplashScreen.qml"));
    ASSERT_TRUE(view.ok()) << view.errors().toStdString();
    EXPECT_EQ(view.root()->property("color").value<QColor>(), QColor(0xFF080706));
    EXPECT_TRUE(view.visibleTexts().contains(QStringLiteral("Chargement...")));

    QQuickItem* logo = view.find(QStringLiteral("splashLogo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->property("status").toInt(), 1) << "logo image not loaded"; // Image.Ready
    EXPECT_EQ(logo->width(), 240);
    EXPECT_EQ(logo->height(), 240);

    QQuickItem* bar = view.find(QStringLiteral("splashProgress"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->width(), 180);
    EXPECT_EQ(bar->height(), 3);

    // The entrance runs to its end and stays: logo at full size and opaque, bar shown.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return logo->opacity() == 1.0 && logo->scale() == 1.0 && bar->opacity() == 1.0; }, 10000))
        << logo->opacity() << " " << logo->scale() << " " << bar->opacity();
    // Read last so that warnings raised during the entrance count as well as those from loading.
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

TEST(SplashScreenState, ChimeStartsOnceAfterItsDelay)
{
    SplashScreenState state;
    QSignalSpy chime(&state, &SplashScreenState::chimeStarted);
    // The spy is attached after construction, so this passes only if the signal comes later, from
    // the event loop.
    ASSERT_TRUE(chime.wait(5000));
    // The wait above returns at the first signal; these extra 200 ms let a second one show up in
    // the count.
    QTest::qWait(200);
    EXPECT_EQ(chime.count(), 1);
}

TEST(SplashScreenState, DisposedBeforeTheDelayNeverPlays)
{
    // Declared outside the inner scope because the lambda holds a reference to it and it is read
    // after the state is destroyed.
    int started = 0;
    {
        SplashScreenState state;
        QObject::connect(&state, &SplashScreenState::chimeStarted, [&] { ++started; });
    }
    QTest::qWait(200);
    EXPECT_EQ(started, 0);
}
