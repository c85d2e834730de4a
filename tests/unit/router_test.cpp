/*
 * Drives a Router with a fake clock and a session the tests change by hand, and checks the page
 * stack after each step. The router reads the session through a callback, so a change takes effect
 * at the next navigation or refresh(). Covered are the splash and its retry timer, redirect
 * chains, stack operations, the arguments handed to screens and the end of a session. The last
 * tests check when the router's movements trigger loading of the video engine.
 */
#include "app_bootstrap.h"
#include "shell/router.h"
#include "shell/router_args.h"
#include "support/fake_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using velmora::Router;
using velmora::SessionSnapshot;
using velmora::TokenState;

// Readable failures.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class RouterTest : public ::testing::Test {
protected:
    std::unique_ptr<Router> makeRouter()
    {
        Router::Sources sources;
        // Captures the fixture, not a copy of the session, so the router sees later changes to it.
        sources.session = [this] { return session; };
        sources.clock = &clock;
        // Copied here: a test with its own redirect function has to set it before calling
        // makeRouter.
        sources.redirect = redirect;
        return std::make_unique<Router>(std::move(sources));
    }

    // Signed in, the splash over, a profile chosen on "/profiles".
    std::unique_ptr<Router> readyRouter()
    {
        session = {TokenState::Present, false, false, false};
        auto router = makeRouter();
        // Passes both the 3.2 s of the splash and the last retry tick at 4.5 s, so no timer
        // interferes later.
        clock.advance(5000);
        EXPECT_EQ(router->location(), "/profiles");
        session.profileSelected = true;
        router->replace("/");
        return router;
    }

    // Moves the clock to each of the retry timer's ticks, noting the location
    // after each, until no timer runs.
    QStringList tickUntilStopped(Router& router)
    {
        QStringList seen;
        while (clock.activeTimers() > 0) {
            // Advances to the next multiple of the interval: at 20 ms that is 280 ms more, at
            // exactly 300 ms a full 300. The loop ends only because the router stops its timer.
            clock.advance(Router::kRetryIntervalMs - clock.elapsedMs() % Router::kRetryIntervalMs);
            seen << router.location();
        }
        return seen;
    }

    static QStringList locations(const Router& router)
    {
        QStringList list;
        for (const auto& page : router.pages())
            list << page.location;
        return list;
    }

    SessionSnapshot session;
    velmora::test::FakeClock clock;
    std::function<velmora::RedirectDecision(const velmora::RedirectInputs&)> redirect;
};

// The key store answers at once: nothing stored, or a stored token.
class QuickKeyStore : public RouterTest,
                      public ::testing::WithParamInterface<std::pair<TokenState, QString>> { };

TEST_P(QuickKeyStore, ShowsTheSplashFor3200MsThenMovesOn)
{
    const auto& [restored, after] = GetParam();
    auto router = makeRouter();
    EXPECT_EQ(router->location(), "/splash");
    EXPECT_EQ(clock.activeTimers(), 1);

    // The token is known after 20 ms, but the splash must stay, since its minimum time isn't over.
    clock.advance(20);
    session.token = restored;
    router->refresh();
    EXPECT_EQ(router->location(), "/splash");

    QStringList expected;
    // Tick 10 falls at 3000 ms and still shows the splash; tick 11, at 3300 ms, is the first past
    // 3200. That makes ten splashes and five times the next page.
    for (int tick = 1; tick <= 15; ++tick) // every 300 ms
        expected << (300 * tick < 3200 ? QStringLiteral("/splash") : after);
    EXPECT_EQ(tickUntilStopped(*router), expected);
    EXPECT_EQ(locations(*router), QStringList{after});
}

INSTANTIATE_TEST_SUITE_P(Start, QuickKeyStore,
    ::testing::Values(std::pair{TokenState::Absent, QStringLiteral("/login")},
        std::pair{TokenState::Present, QStringLiteral("/profiles")}));

TEST_F(RouterTest, SlowKeyStoreKeepsTheSplashUntilTheTokenArrives)
{
    auto router = makeRouter();
    // The token isn't set yet, so all fifteen ticks find the splash: 15 × 300 ms = 4500 ms.
    const QStringList ticks = tickUntilStopped(*router);
    EXPECT_EQ(ticks, QStringList(15, "/splash")) << "the timer stops after 15 ticks, 4.5 s";
    EXPECT_EQ(clock.elapsedMs(), 4500);

    clock.advance(500);
    session.token = TokenState::Present; // a stored token, no profile after a start
    // No timer runs any more, so this refresh is what leads away from the splash.
    router->refresh();
    EXPECT_EQ(router->location(), "/profiles");
}

TEST_F(RouterTest, RedirectChainsEndOnTheAllowedPage)
{
    auto router = readyRouter();
    EXPECT_EQ(locations(*router), QStringList{"/"});
    // push reports success although the chain ends on the page already shown; the stack must not
    // gain a second "/".
    EXPECT_TRUE(router->push("/login"));
    EXPECT_EQ(locations(*router), QStringList{"/"}) << "/login → /profiles → /";
    EXPECT_TRUE(router->go("/server"));
    EXPECT_EQ(locations(*router), QStringList{"/"});
    EXPECT_TRUE(router->push("/admin"));
    EXPECT_EQ(locations(*router), QStringList{"/"}) << "not an administrator";
    // No refresh needed: the next push reads the session anew.
    session.admin = true;
    EXPECT_TRUE(router->push("/admin"));
    EXPECT_EQ(locations(*router), (QStringList{"/", "/admin"}));
}

TEST_F(RouterTest, PushReplacePopAndGoChangeTheStack)
{
    auto router = readyRouter();
    QSignalSpy pushed(router.get(), &Router::pagePushed);
    QSignalSpy popped(router.get(), &Router::pagePopped);

    // The encoded slash stays inside the id while the route is matched and reaches the screen
    // decoded, as "a/b".
    EXPECT_TRUE(router->push("/item/a%2Fb"));
    const QVariantMap item = router->pageList().last().toMap();
    EXPECT_EQ(item.value("screen"), "ItemDetailScreen");
    EXPECT_EQ(item.value("args").toMap(), (QVariantMap{{"itemId", "a/b"}}));
    EXPECT_EQ(item.value("source"), "qrc:/Velmora/screens/catalog/ItemDetailScreen.qml");
    EXPECT_EQ(pushed.count(), 1);

    // Swaps the top page and leaves "/" below it.
    EXPECT_TRUE(router->replace("/item/b"));
    EXPECT_EQ(locations(*router), (QStringList{"/", "/item/b"}));
    // An unknown path still gets a page, marked as not matched, and counts as a successful push.
    EXPECT_TRUE(router->push("/nowhere"));
    EXPECT_FALSE(router->pageList().last().toMap().value("matched").toBool());
    EXPECT_TRUE(router->pop());
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(popped.count(), 2);
    EXPECT_FALSE(router->pop()) << "the last page stays";
    EXPECT_EQ(locations(*router), QStringList{"/"});

    EXPECT_TRUE(router->push("/favorites"));
    // Unlike replace, go discards the whole stack, here "/" and "/favorites".
    EXPECT_TRUE(router->go("/live-tv"));
    EXPECT_EQ(locations(*router), QStringList{"/live-tv"});
}

TEST_F(RouterTest, RoutesHandTheirExtrasToTheScreen)
{
    auto router = readyRouter();
    // Fetched anew at each call, because the map is a snapshot of the top page.
    const auto top = [&] { return router->pageList().last().toMap(); };

    EXPECT_FALSE(router->push("/library/7")) << "the library's name is required";
    // An extra of the wrong type is refused like a missing one, and neither attempt adds a page.
    EXPECT_FALSE(router->push("/actor", QVariant::fromValue(velmora::LibraryRouteArgs{"x", {}})));
    EXPECT_EQ(router->depth(), 1);

    EXPECT_TRUE(router->push(
        "/library/7", QVariant::fromValue(velmora::LibraryRouteArgs{"Films", QString("movie")})));
    // The id comes from the path and the name from the extra; the extra's "movie" isn't passed on.
    EXPECT_EQ(top().value("args").toMap(), (QVariantMap{{"libraryId", "7"}, {"name", "Films"}}));
    EXPECT_TRUE(router->push("/actor", QStringLiteral("Jeanne Moreau")));
    EXPECT_EQ(top().value("args").toMap(), (QVariantMap{{"name", "Jeanne Moreau"}}));
    EXPECT_TRUE(router->push("/profiles?manage=1"));
    EXPECT_EQ(router->location(), "/") << "not the master profile";

    velmora::UpcomingRelease release;
    release.id = "r-1";
    // The id in the path differs from the release's on purpose: the screen gets the release that
    // was handed over.
    EXPECT_TRUE(router->push("/upcoming/other", QVariant::fromValue(release)));
    EXPECT_EQ(top().value("args").toMap().value("release").value<velmora::UpcomingRelease>().id, "r-1");

    velmora::PlayerRouteArgs request;
    request.streamUrl = "/stream/1";
    request.title = "Film";
    EXPECT_TRUE(router->push("/player", QVariant::fromValue(request)));
    const QVariantMap player = top();
    EXPECT_FALSE(player.value("animated").toBool());
    const auto args = player.value("args").toMap().value("playerArgs").value<velmora::PlayerRouteArgs>();
    EXPECT_EQ(args.title, "Film");
    ASSERT_TRUE(args.cast.has_value()) << "no cast becomes an empty list";
    EXPECT_TRUE(args.cast->isEmpty());
}

TEST_F(RouterTest, EndOfSessionLeadsToSignInExceptOnAccount)
{
    auto router = readyRouter();
    router->push("/item/1");
    session.token = TokenState::Absent; // a 401 answer
    router->refresh();
    // Both pages are gone, so going back can't reach the item after the session has ended.
    EXPECT_EQ(locations(*router), QStringList{"/login"});

    // Signed in again with a profile, the refresh follows "/login" to "/profiles" and on to "/".
    session = {TokenState::Present, true, true, false};
    router->refresh();
    EXPECT_EQ(locations(*router), QStringList{"/"});
    router->push("/account");
    session.token = TokenState::Absent;
    router->refresh();
    // "/account" is allowed without a token, so the refresh leaves the stack alone, including the
    // "/" below, which would not be allowed.
    EXPECT_EQ(locations(*router), (QStringList{"/", "/account"}));
    EXPECT_TRUE(router->pop()) << "the page below is checked again";
    EXPECT_EQ(locations(*router), QStringList{"/login"});
}

TEST_F(RouterTest, SixthConsecutiveRedirectIsRefused)
{
    // "/rN" leads to "/r(N+1)" up to "/r<last>", which stays.
    int last = 0;
    // Holds last by reference, so the two limits below apply to the copy the router already has.
    redirect = [&last](const velmora::RedirectInputs& in) {
        if (!in.path.startsWith("/r"))
            return velmora::RedirectDecision::keep();
        const int n = in.path.mid(2).toInt();
        return n < last ? velmora::RedirectDecision::to(QStringLiteral("/r%1").arg(n + 1))
                        : velmora::RedirectDecision::keep();
    };
    auto router = makeRouter();
    // From "/r0" to "/r5" takes five redirects, which is still accepted; with 6 a sixth would be
    // needed, so go fails and the location stays where it was.
    last = 5;
    EXPECT_TRUE(router->go("/r0"));
    EXPECT_EQ(router->location(), "/r5");
    last = 6;
    EXPECT_FALSE(router->go("/r0"));
    EXPECT_EQ(router->location(), "/r5");
}

} // namespace

// The video engine's library loads once the viewer heads for something to
// play, not on the way there: home, the profiles, a library and favorites go
// without it. Each case walks those pages, then takes one way to playback.
class EngineLoad : public RouterTest, public ::testing::WithParamInterface<int> { };

TEST_P(EngineLoad, StartsWhenATitleIsChosenAndOnlyOnce)
{
    session = {TokenState::Present, false, false, false};
    auto router = makeRouter();
    QObject owner;
    int loads = 0;
    // Registered before the first navigation, so the count covers the whole walk from the splash
    // on.
    velmora::AppBootstrap::preloadVideoEngineOnTitleChoice(router.get(), &owner, [&] { ++loads; });
    clock.advance(5000);
    ASSERT_EQ(router->location(), "/profiles");
    session.profileSelected = true;
    router->replace("/");
    EXPECT_TRUE(router->push(
        "/library/7", QVariant::fromValue(velmora::LibraryRouteArgs{"Films", QString("movie")})));
    EXPECT_TRUE(router->pop());
    EXPECT_TRUE(router->push("/favorites"));
    EXPECT_TRUE(router->pop());
    EXPECT_TRUE(router->push("/item")) << "no title: not a title's page";
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(loads, 0) << "nothing chosen yet";

    velmora::PlayerRouteArgs request;
    request.streamUrl = "/stream/1";
    request.title = "Film";
    // The parameter picks the way to playback: a title's page, the player directly, or live TV.
    switch (GetParam()) {
    case 0:
        EXPECT_TRUE(router->push("/item/t1"));
        break;
    case 1:
        EXPECT_TRUE(router->push("/player", QVariant::fromValue(request)));
        break; // "Reprendre"
    case 2:
        EXPECT_TRUE(router->go("/live-tv"));
        break;
    }
    EXPECT_EQ(loads, 1);
    // Goes home and then through two more pages that would each trigger a load by themselves; the
    // count must stay at one.
    EXPECT_TRUE(router->go("/"));
    EXPECT_TRUE(router->push("/item/t2"));
    EXPECT_TRUE(router->push("/player", QVariant::fromValue(request)));
    EXPECT_EQ(loads, 1) << "loaded once";
}

INSTANTIATE_TEST_SUITE_P(TitlePageResumeOrLiveTv, EngineLoad, ::testing::Values(0, 1, 2));

TEST_F(RouterTest, EngineLoadStartsAtOnceOnAPageThatLeadsToPlayback)
{
    auto router = readyRouter();
    EXPECT_TRUE(router->push("/item/t1"));
    QObject owner;
    int loads = 0;
    // The title's page is already open here, so the load has to start within this call, without
    // waiting for a navigation.
    velmora::AppBootstrap::preloadVideoEngineOnTitleChoice(router.get(), &owner, [&] { ++loads; });
    EXPECT_EQ(loads, 1);
}
