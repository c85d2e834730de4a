/*
 * Drives a real Router together with the RouterStack view bound to it, and checks that a change of
 * the router's entries ends as the matching page in the QML stack. The router reads the fixture's
 * session and a clock that moves only when a test advances it. Tests go through openHome first,
 * then navigate on the router and compare its depth and location with the view's depth and current
 * item. The router changes at once while the view may still be in a transition, so the tests wait
 * for settled() before reading the view, except where the absence of a transition is the point.
 */
#include "shell/router.h"
#include "shell/router_args.h"
#include "support/fake_clock.h"
#include "support/qml_view.h"
#include "wait_until.h"
#include "widgets/focus/focus_region.h"
#include "widgets/focus/press_gate.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using velmora::Router;
using velmora::TokenState;

namespace {

class RouterStackView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Router::Sources sources;
        // Reads the member at each call, so a test changes what the router sees by assigning to
        // session.
        sources.session = [this] { return session; };
        sources.clock = &clock;
        router = std::make_unique<Router>(std::move(sources));
        view = std::make_unique<velmora::test::QmlView>(QStringLiteral("widgets/RouterStack.qml"),
            QVariantMap{{"router", QVariant::fromValue(router.get())}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // view without checking it.
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    }

    QQuickItem* stackView() const { return view->root()->property("stackView").value<QQuickItem*>(); }
    QQuickItem* shown() const { return stackView()->property("currentItem").value<QQuickItem*>(); }
    int depth() const { return stackView()->property("depth").toInt(); }
    bool settled() const { return !stackView()->property("busy").toBool(); }
    // Empty when the page has no item of that name, which is how a test tells a built screen from
    // the placeholder.
    QString placeholderText() const
    {
        for (QQuickItem* item : velmora::test::allItems(shown()))
            if (item->objectName() == QLatin1String("placeholderPath"))
                return item->property("text").toString();
        return {};
    }

    // Signed in, the splash over, a profile chosen: home is shown.
    QQuickItem* openHome()
    {
        // Far enough to end the splash; without a chosen profile the router then stops at the
        // profiles page.
        clock.advance(4000);
        EXPECT_EQ(router->location(), "/profiles");
        session.profileSelected = true;
        // Replaces the profiles page and does not push over it, so home is the only entry and the
        // depths in the tests count from 1.
        EXPECT_TRUE(router->replace("/"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return settled(); }));
        EXPECT_EQ(depth(), 1);
        return shown();
    }

    // Members are destroyed in reverse order: the view goes before the router it shows, and the
    // router before the clock and session it reads.
    velmora::test::FakeClock clock;
    velmora::SessionSnapshot session{TokenState::Present, false, false, true};
    std::unique_ptr<Router> router;
    std::unique_ptr<velmora::test::QmlView> view;
};

TEST_F(RouterStackView, ShowsAPushedRouteAndPopsBack)
{
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(QString(shown()->metaObject()->className()).startsWith("SplashScreen"));
    QQuickItem* home = openHome();
    ASSERT_TRUE(home);

    ASSERT_TRUE(router->push("/tv/libraries"));
    WAIT_UNTIL(settled());
    EXPECT_EQ(depth(), 2);
    EXPECT_NE(shown(), home);
    EXPECT_EQ(placeholderText(), ""); // a built screen, not the placeholder

    ASSERT_TRUE(router->pop());
    WAIT_UNTIL(settled());
    EXPECT_EQ(depth(), 1);
    // The same item as before the push: the covered page was kept, not built again.
    EXPECT_EQ(shown(), home);
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(RouterStackView, ShowsAndRemovesThePlayerWithoutTransition)
{
    QQuickItem* home = openHome();
    velmora::PlayerRouteArgs request;
    request.streamUrl = "/stream/1";
    request.title = "Film";
    ASSERT_TRUE(router->push("/player", QVariant::fromValue(request)));
    // Checked without waiting: a running transition would leave the stack busy here.
    EXPECT_TRUE(settled());
    EXPECT_NE(shown(), home);
    ASSERT_TRUE(router->pop());
    EXPECT_TRUE(settled());
    EXPECT_EQ(shown(), home);
}

TEST_F(RouterStackView, PopsToAPageDeeperBelowInOneChange)
{
    QQuickItem* home = openHome();
    ASSERT_TRUE(router->push("/tv/libraries"));
    WAIT_UNTIL(settled());
    QQuickItem* libraries = shown();
    for (const char* path : {"/announcements", "/favorites"}) {
        ASSERT_TRUE(router->push(path));
        WAIT_UNTIL(settled());
    }
    // From the bottom: home, libraries, announcements, favorites.
    ASSERT_EQ(depth(), 4);
    EXPECT_FALSE(router->popTo("/favorites")) << "only the pages below the top count";
    EXPECT_FALSE(router->popTo("/live-tv"));
    EXPECT_EQ(router->depth(), 4);

    // Removes two pages at once, depth 4 to 2; the item kept from before must be the one shown
    // again.
    ASSERT_TRUE(router->popTo("/tv/libraries"));
    EXPECT_EQ(router->location(), "/tv/libraries");
    WAIT_UNTIL(settled());
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(shown(), libraries);
    ASSERT_TRUE(router->popTo("/")); // the page directly below
    WAIT_UNTIL(settled());
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(shown(), home);
}

TEST_F(RouterStackView, ASecondBackDuringThePageChangeOfTheFirstIsSwallowed)
{
    // As the application's root does: back requests pass the window's gate.
    router->setBackGate(velmora::FocusNavigator::of(view->window())->gate());
    openHome();
    // The second back `after` ms after the first; a back's page change lasts
    // as long as the stack's transition (400 ms).
    const struct {
        int after;
        int pops;
    } cases[] = {{0, 1}, {50, 1}, {300, 1}, {399, 1}, {400, 2}, {700, 2}};
    // Depth starts at 4 in each case. A second back at 399 ms is swallowed and leaves 3; at 400 ms
    // it goes through and leaves 2, so the limit itself already counts as over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        clock.advance(1000); // the previous case's backs are long past
        // Drops what the previous case left, so the three pushes give depth 4 again.
        ASSERT_TRUE(router->go("/"));
        for (const char* path : {"/tv/libraries", "/announcements", "/favorites"})
            ASSERT_TRUE(router->push(path));
        WAIT_UNTIL(settled());
        ASSERT_EQ(router->depth(), 4);
        EXPECT_TRUE(router->back());
        clock.advance(c.after);
        EXPECT_TRUE(router->back()) << "a swallowed back still counts as taken";
        EXPECT_EQ(router->depth(), 4 - c.pops);
        WAIT_UNTIL(settled());
        EXPECT_EQ(depth(), 4 - c.pops);
    }

    // The program's own pops right after a back always go through.
    clock.advance(1000);
    // Left by the last case, which popped two of four: home and libraries. The two pushes make 4,
    // the back 3 and the pop 2, so libraries is on top again.
    ASSERT_EQ(router->depth(), 2);
    ASSERT_TRUE(router->push("/announcements"));
    ASSERT_TRUE(router->push("/favorites"));
    EXPECT_TRUE(router->back());
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), "/tv/libraries");
    WAIT_UNTIL(settled());
    EXPECT_EQ(depth(), 2);
    // With nothing below, a back is refused for the caller to go home.
    EXPECT_TRUE(router->pop());
    clock.advance(1000);
    EXPECT_FALSE(router->back());
    EXPECT_EQ(router->depth(), 1);
}

} // namespace
