// The shell's close path and its periodic refresh, on a fake clock.
#include "app_window_listener.h"
#include "fake_clock.h"
#include "platform/window_manager.h"
#include "state/app_session.h"
#include "state/catalog_freshness_host.h"
#include "state/provider_container.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace velmora;

namespace {

class RecordingWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    void destroyWindow() override { events.push_back("destroy"); }

    bool prevent = true;
    std::vector<std::string> events;
};

// A report that finishes when the test says so.
struct PendingReport {
    std::vector<std::string>* events;
    bool fail = false;
    int calls = 0;
    ReportNow function()
    {
        return [this]() -> QCoro::Task<> {
            ++calls;
            events->push_back("report");
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(50);
            co_await timer;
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
        EXPECT_EQ(wm.events, (std::vector<std::string>{"report"}));
        QTRY_COMPARE(wm.events.size(), std::size_t(3));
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
    CatalogFreshnessHost host(clock, [&] { ++refreshes; },
                              [&] { return playing ? report.function() : ReportNow{}; });
    EXPECT_EQ(refreshes, 0); // not at once
    clock.advance(19999);
    EXPECT_EQ(refreshes, 0);
    clock.advance(1);
    EXPECT_EQ(refreshes, 1);
    clock.advance(40000);
    EXPECT_EQ(refreshes, 3);

    host.applicationStateChanged(Qt::ApplicationInactive); // nothing plays: no report
    EXPECT_EQ(report.calls, 0);
    playing = true;
    host.applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(report.calls, 1); // started without waiting
    host.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(refreshes, 4);
    QTRY_COMPARE(events.size(), std::size_t(2));
}

TEST(CatalogFreshnessHost, InvalidatesTheElevenCatalogListsInOrder)
{
    EXPECT_EQ(catalogListNames(),
              (QStringList{"librarySummariesProvider", "libraryProvider", "groupedMoviesProvider",
                           "tvRecentItemsProvider", "tvTopItemsProvider", "tvGenreItemsProvider",
                           "recentItemsByLibraryProvider", "genresProvider", "continueWatchingProvider",
                           "nextUpProvider", "favoritesProvider"}));
    ProviderContainer container;
    invalidateCatalogLists(container); // nothing watched: only marks, no request
}
