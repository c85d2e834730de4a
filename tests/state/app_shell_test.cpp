// The shell's close path and its periodic refresh, on a fake clock.
#include "fake_clock.h"
#include "memory_key_store.h"
#include "platform/window_manager.h"
#include "run_task.h"
#include "shell/app_session.h"
#include "shell/app_window_listener.h"
#include "shell/catalog_freshness_host.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velmora;

namespace {

// Stands in for the real window: destroying it just adds an entry to events, and the tests emit
// closeRequested themselves to play the user's click.
class RecordingWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool) override { }
    bool isFullScreen() const override { return false; }
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    void destroyWindow() override { events.push_back("destroy"); }

    bool prevent = true;
    std::vector<std::string> events;
};

// A report that finishes when the test says so.
struct PendingReport {
    // Points to the list that the test also reads, and in the close tests to the window manager's
    // own, so that the report and the destruction land in one sequence and their order can be
    // compared.
    std::vector<std::string>* events;
    bool fail = false;
    int calls = 0;
    ReportNow function()
    {
        // The coroutine reaches this through the lambda object, not through a copy in its frame.
        // Both the returned function and this struct must therefore stay alive, at the same
        // address, until the report has finished.
        return [this]() -> QCoro::Task<> {
            ++calls;
            events->push_back("report");
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(50);
            co_await timer;
            // Noted before the throw, so a failing report leaves the same entries as a successful
            // one and both can be compared with the same list.
            events->push_back("reported");
            if (fail)
                throw std::runtime_error("réseau");
        };
    }
};

} // namespace

TEST(AppWindowListener, ClosingWhileNothingPlaysDestroysAtOnce)
{
    RecordingWindowManager wm;
    // An empty ReportNow says that nothing is playing. The window is then destroyed inside the
    // signal's own call, with no event loop needed.
    AppWindowListener listener(wm, [] { return ReportNow{}; });
    emit wm.closeRequested();
    EXPECT_EQ(wm.events, (std::vector<std::string>{"destroy"}));
}

TEST(AppWindowListener, ClosingDuringPlaybackReportsOnceThenDestroysWhateverTheOutcome)
{
    for (bool fail : {false, true}) {
        RecordingWindowManager wm;
        PendingReport report{&wm.events, fail};
        AppWindowListener listener(wm, [&] { return report.function(); });
        emit wm.closeRequested();
        emit wm.closeRequested(); // a second click while the report runs
        // The report has started and is waiting on its 50 ms timer: the window must still be
        // there, and the second request must not have started another report.
        EXPECT_EQ(wm.events, (std::vector<std::string>{"report"}));
        // Three entries are the complete run: report, reported, destroy. With fail set, the
        // exception must not keep the window open.
        WAIT_EQ(wm.events.size(), std::size_t(3));
        EXPECT_EQ(wm.events, (std::vector<std::string>{"report", "reported", "destroy"})) << fail;
        EXPECT_EQ(report.calls, 1);
    }
}

TEST(CatalogFreshnessHost, RefreshesEveryTwentySecondsAndOnReturn)
{
    test::FakeClock clock;
    int refreshes = 0;
    std::vector<std::string> events;
    PendingReport report{&events};
    bool playing = false;
    // The playing flag is read at the time of each call, so the test can switch between an empty
    // function and a real report without rebuilding the host.
    CatalogFreshnessHost host(
        clock, [&] { ++refreshes; }, [&] { return playing ? report.function() : ReportNow{}; });
    EXPECT_EQ(refreshes, 0); // not at once
    host.applicationStateChanged(Qt::ApplicationActive); // the first activation is no return
    EXPECT_EQ(refreshes, 0);
    // One millisecond short of the period; the next step reaches 20000 exactly and gives the first
    // refresh.
    clock.advance(19999);
    EXPECT_EQ(refreshes, 0);
    clock.advance(1);
    EXPECT_EQ(refreshes, 1);
    // Two whole periods in one step count as two refreshes: 1 + 2 = 3.
    clock.advance(40000);
    EXPECT_EQ(refreshes, 3);

    host.applicationStateChanged(Qt::ApplicationInactive); // nothing plays: no report
    EXPECT_EQ(report.calls, 0);
    playing = true;
    host.applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(report.calls, 1); // started without waiting
    // The application had left the active state, so this activation is a return: it refreshes at
    // once, without waiting for the period, and brings the count to 4.
    host.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(refreshes, 4);
    // The report still writes to the locals of this test, so it has to finish before they go away.
    WAIT_EQ(events.size(), std::size_t(2));
}

// Every list watched, each computation noting its name: the refresh recomputes
// the eleven lists in their order, two keys of a family in the order of their
// first use, and none of the lists it leaves alone.
TEST(CatalogFreshnessHost, InvalidatesTheElevenCatalogListsInOrder)
{
    ProviderContainer container;
    QStringList computed;
    // Holds the subscriptions: a list must be watched for an invalidation to compute it again
    // straight away, which the comparison at the end depends on.
    std::vector<Subscription> watching;
    const auto note = [&computed](QString name) { computed << name; };

    // Replaces a provider with one of the same name that notes the call and returns an empty value
    // of the same data type, so nothing goes to a server. The override must come before listen(),
    // which starts the first computation.
    const auto watchList = [&](const auto& provider, const QString& name) {
        using P = std::decay_t<decltype(provider)>;
        using T = typename P::Value::Data;
        container.overrideWith(provider, P(provider.key().name, [note, name](Ref) -> QCoro::Task<T> {
            note(name);
            co_return T{};
        }));
        watching.push_back(container.listen(provider, [](const auto&) {}));
    };
    // One override serves both keys and tells them apart by comparing with a default-built key.
    // The first key passed must therefore be the default one and the second must differ from it;
    // listening to them in that order makes #1 the first used.
    const auto watchFamily = [&](const auto& family, const auto& first, const auto& second,
                                 const QString& name) {
        using F = std::decay_t<decltype(family)>;
        using K = std::decay_t<decltype(first)>;
        using T = typename std::decay_t<decltype(family(first))>::Value::Data;
        container.overrideWith(family, F(family.name(), [note, name](Ref, K key) -> QCoro::Task<T> {
            note(name + (key == K{} ? QStringLiteral("#1") : QStringLiteral("#2")));
            co_return T{};
        }));
        watching.push_back(container.listen(family(first), [](const auto&) {}));
        watching.push_back(container.listen(family(second), [](const auto&) {}));
    };

    // Declared out of order, so that the order seen is the refresh's own.
    watchList(favoritesProvider, "favoritesProvider");
    watchList(nextUpProvider, "nextUpProvider");
    watchList(continueWatchingProvider, "continueWatchingProvider");
    watchList(genresProvider, "genresProvider");
    watchFamily(
        recentItemsByLibraryProvider, QString(), QStringLiteral("lib"), "recentItemsByLibraryProvider");
    watchFamily(tvGenreItemsProvider, QString(), QStringLiteral("Drame"), "tvGenreItemsProvider");
    watchList(tvTopItemsProvider, "tvTopItemsProvider");
    watchList(tvRecentItemsProvider, "tvRecentItemsProvider");
    // One changed field is enough to make the second query a different key from the default one.
    watchFamily(groupedMoviesProvider, GroupedMoviesQuery{}, GroupedMoviesQuery{.genre = QStringLiteral("x")},
        "groupedMoviesProvider");
    watchFamily(
        libraryProvider, GetLibraryArgs{}, GetLibraryArgs{.actor = QStringLiteral("x")}, "libraryProvider");
    watchList(librarySummariesProvider, "librarySummariesProvider");
    // Left alone by the refresh.
    watchList(profilesProvider, "profilesProvider");
    watchList(upcomingReleasesProvider, "upcomingReleasesProvider");
    watchList(allLibrarySummariesProvider, "allLibrarySummariesProvider");
    watchFamily(itemDetailProvider, QString(), QStringLiteral("i"), "itemDetailProvider");
    QCoreApplication::processEvents();

    // Setting up the watchers has already computed the lists once; those names are thrown away so
    // that what remains comes from the refresh.
    computed.clear();
    invalidateCatalogLists(container);
    // Seven single lists and four families with two keys each make 15 names. No event loop runs in
    // between, so the recomputation happens within the call, and a name from the lists left alone
    // would break the equality.
    EXPECT_EQ(computed,
        (QStringList{"librarySummariesProvider", "libraryProvider#1", "libraryProvider#2",
            "groupedMoviesProvider#1", "groupedMoviesProvider#2", "tvRecentItemsProvider",
            "tvTopItemsProvider", "tvGenreItemsProvider#1", "tvGenreItemsProvider#2",
            "recentItemsByLibraryProvider#1", "recentItemsByLibraryProvider#2", "genresProvider",
            "continueWatchingProvider", "nextUpProvider", "favoritesProvider"}));
}

// The router that start-up builds, fed by the real session providers: a key
// store that answers after 5 s keeps the splash until the token arrives, then
// each session change moves the user on.
TEST(ShellRouter, FollowsTheRestoredTokenTheChosenProfileAndTheSignOut)
{
    test::FakeClock clock;
    ProviderContainer container;
    auto store = std::make_shared<test::MemoryKeyStore>();
    // A token's parts are base64 in the URL alphabet without the trailing "=", as the JWT format
    // asks for.
    const auto part = [](const QByteArray& b) {
        return QString::fromLatin1(
            b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Header, payload and signature joined by dots. The role in the payload is what the router's
    // check for /admin looks at further down.
    store->entries.insert(QStringLiteral("media_catalog_auth_token"),
        part(R"({"alg":"HS256"})") + "." + part(R"({"role":"ADMIN"})") + ".c2ln");
    // Held before the container sees the store, so the very first read of the token is left
    // waiting and the router has to start without an answer.
    store->hold();
    overrideKeyStore(container, store);

    // Declared after the container, so the router is destroyed first, while the providers it
    // follows still exist.
    std::unique_ptr<Router> router(createRouter(container, nullptr));
    // Past the splash's minimum, within the store's limit.
    clock.advance(platform::KeyStore::callLimitMs - 1);
    EXPECT_EQ(router->location(), "/splash") << "the token is still being read";

    store->release();
    // The answer travels through the real event loop, so this wait runs on real time, with the
    // fake clock standing still. With a token but no chosen profile, the user lands on the
    // profiles.
    EXPECT_TRUE(QTest::qWaitFor([&] { return router->location() == QLatin1String("/profiles"); }, 2000))
        << router->location().toStdString();

    Profile master;
    master.id = QStringLiteral("p1");
    master.isMaster = true;
    // The router reacts inside set(): the new location is there without a wait.
    container.set(selectedProfileProvider, master);
    EXPECT_EQ(router->location(), "/");
    EXPECT_TRUE(router->push("/admin"));
    EXPECT_EQ(router->location(), "/admin") << "the token's role is ADMIN";

    test::runTask(container.notifier(authTokenProvider)->logout());
    // Signing out leaves even the page that was pushed on top, since without a token the session
    // belongs at the login.
    EXPECT_EQ(router->location(), "/login");
}
