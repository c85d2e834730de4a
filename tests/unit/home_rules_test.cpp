// The home screen's decisions: geometry, card and hero texts, the rows that
// show, the search split and grid edges, the next-up playback request and
// the upcoming-release expiry on the fake clock.
#include "fake_clock.h"
#include "screens/home/home_rules.h"
#include "screens/home/home_upcoming_expiry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The title repeats the id, so an item needs no text of its own.
LibraryItem homeItem(const QString& id, const QString& type = QStringLiteral("MOVIE"))
{
    LibraryItem i;
    i.id = id;
    i.type = type;
    i.title = id;
    return i;
}

TEST(HomeRules, CompactThresholdsAndHeroBox)
{
    struct Case {
        QSizeF page;
        bool compact;
        bool railCompact;
        QRectF box;
    };
    // The box touches the right edge. It takes 48% of the width and 57% of the height, or 68% and
    // 48% when compact: for 690 by 800 that is 469.2 wide and 384 high. The 1000 by 590 page is
    // low but wide, so only the rail turns compact and the box keeps the normal shares.
    const Case cases[] = {
        {{1920, 1080}, false, false, {1920 - 921.6, 0, 921.6, 1080 * 0.57}},
        {{700, 600}, false, false, {364, 0, 336, 342}},
        {{690, 800}, true, true, {690 - 469.2, 0, 469.2, 384}},
        {{1000, 590}, false, true, {520, 0, 480, 590 * 0.57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.width());
        EXPECT_EQ(homeCompact(c.page), c.compact);
        EXPECT_EQ(homeRailCompact(c.page), c.railCompact);
        const QRectF box = homeHeroImageBox(c.page);
        // Compared with a tolerance because shares such as 0.57 have no exact binary form.
        EXPECT_NEAR(box.x(), c.box.x(), 0.01);
        EXPECT_NEAR(box.width(), c.box.width(), 0.01);
        EXPECT_NEAR(box.height(), c.box.height(), 0.01);
        EXPECT_EQ(box.y(), 0);
    }
}

TEST(HomeRules, RuntimeRatingAndCardLabels)
{
    // Zero and negative minutes count as unknown and give no label. Hours appear from 60 on, with
    // the minutes padded to two digits.
    const std::pair<std::optional<qint64>, std::optional<QString>> runtimes[] = {{std::nullopt, std::nullopt},
        {0, std::nullopt}, {-5, std::nullopt}, {59, "59min"}, {60, "1h00"}, {61, "1h01"}, {135, "2h15"}};
    for (const auto& [minutes, label] : runtimes)
        EXPECT_EQ(homeRuntimeLabel(minutes), label) << minutes.value_or(-1);

    EXPECT_EQ(homeRatingLabel(7), "★ 7.0");
    EXPECT_EQ(homeRatingLabel(8.46), "★ 8.5");
    EXPECT_EQ(homeRatingLabel(7.44), "★ 7.4");

    // Only the first size segment is swapped, whatever the host, and an address without one comes
    // back unchanged.
    EXPECT_EQ(tvThumbUrl("https://image.tmdb.org/t/p/w500/a.jpg"), "https://image.tmdb.org/t/p/w342/a.jpg");
    EXPECT_EQ(tvThumbUrl("http://other.host/t/p/w500/x/t/p/w500/b.jpg"),
        "http://other.host/t/p/w342/x/t/p/w500/b.jpg");
    EXPECT_EQ(tvThumbUrl("http://catalog.local/posters/1.jpg"), "http://catalog.local/posters/1.jpg");

    // Position divided by duration. A missing or zero duration gives 0 instead of a division, and
    // 1500 of 1200 seconds, which would be 1.25, is capped at 1.
    EXPECT_DOUBLE_EQ(homeContinueProgress(600, 1200), 0.5);
    EXPECT_DOUBLE_EQ(homeContinueProgress(600, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(homeContinueProgress(600, 0), 0);
    EXPECT_DOUBLE_EQ(homeContinueProgress(1500, 1200), 1);

    EXPECT_EQ(homeAvailabilityLabel(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), "05/03/2025 à 09:07");
    EXPECT_EQ(homeAvailabilityLabel(QDateTime(QDate(2025, 12, 31), QTime(23, 5))), "31/12/2025 à 23:05");
}

TEST(HomeRules, HeroRecordsAndDetails)
{
    LibraryItem film = homeItem("f1");
    film.year = 2021;
    film.runtimeMinutes = 135;
    film.voteAverage = 7.0;
    film.posterUrl = "http://x/t/p/w500/p.jpg";
    const HomeHero hero = homeHeroOf(film);
    EXPECT_EQ(hero.imageUrl, film.posterUrl); // the hero takes the address unchanged
    EXPECT_EQ(homeHeroDetails(hero), (QStringList{"2021", "2h15", "★ 7.0"}));

    NextUpItem next;
    next.id = "s1";
    next.title = "Série";
    next.posterUrl = "poster";
    // The poster is the fallback; once a still is set, it wins.
    EXPECT_EQ(homeHeroOf(next).imageUrl, "poster");
    next.stillUrl = "still";
    EXPECT_EQ(homeHeroOf(next).imageUrl, "still");
    EXPECT_TRUE(homeHeroDetails(homeHeroOf(next)).isEmpty());
}

TEST(HomeRules, RowsInOrderAndTheFirstContentRow)
{
    using R = HomeRow;
    // The inputs are positional: the counts for continue, next up, upcoming, recent, recommended
    // and top, then one count per genre, then two flags saying that the titles to resume or the
    // next episodes are still awaited.
    struct Case {
        const char* name;
        HomeRowInputs inputs;
        QList<HomeRow> rows;
        std::optional<HomeRow> first;
    };
    // `first` is the first filled row among continue, next up and recent. It stays empty while a
    // row ahead of the candidate is awaited, so that the first focus is not given to a row that
    // may be overtaken: with next up filled but the titles to resume pending, there is none yet.
    const Case cases[] = {
        {"everything loading", {}, {}, std::nullopt},
        {"all rows", {2, 1, 3, 5, 4, 5, {3, 1, 2}},
            {R::ContinueWatching, R::NextUp, R::Upcoming, R::Recent, R::Recommended, R::Top, R::Genre,
                R::Genre, R::Genre},
            R::ContinueWatching},
        {"no continue", {0, 1, 0, 5, 0, 0, {}}, {R::NextUp, R::Recent}, R::NextUp},
        {"only new titles", {0, 0, 2, 5, 0, 0, {0}}, {R::Upcoming, R::Recent}, R::Recent},
        {"upcoming and top never hold the first focus", {0, 0, 2, 0, 3, 5, {2}},
            {R::Upcoming, R::Recommended, R::Top, R::Genre}, std::nullopt},
        {"five genres give three rows", {0, 0, 0, 0, 0, 0, {1, 1, 1, 1, 1}}, {R::Genre, R::Genre, R::Genre},
            std::nullopt},
        {"new titles wait for the titles to resume", {0, 0, 0, 5, 0, 0, {}, true, false}, {R::Recent},
            std::nullopt},
        {"new titles wait for the next episodes", {0, 0, 0, 5, 0, 0, {}, false, true}, {R::Recent},
            std::nullopt},
        {"next episodes wait for the titles to resume", {0, 1, 0, 5, 0, 0, {}, true, false},
            {R::NextUp, R::Recent}, std::nullopt},
        {"titles to resume go first whatever is awaited", {2, 0, 0, 5, 0, 0, {}, false, true},
            {R::ContinueWatching, R::Recent}, R::ContinueWatching},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HomeRowsShown shown = homeRowsShown(c.inputs);
        EXPECT_EQ(shown.rows, c.rows);
        EXPECT_EQ(shown.firstContent, c.first);
    }
    // The indexes point into the input counts. Genre 1 is empty and skipped, so the second genre
    // row belongs to genre 2 and not to 1.
    EXPECT_EQ(homeRowsShown({0, 0, 0, 0, 0, 0, {2, 0, 4}}).genreIndexes, (QList<int>{0, 2}));
    EXPECT_EQ(homeRowTitle(HomeRow::ContinueWatching), "Reprendre la lecture");
    EXPECT_EQ(homeRowTitle(HomeRow::NextUp), "À suivre");
}

TEST(HomeRules, SearchLengthSplitAndGridEdges)
{
    // The length is taken after trimming: " m " has three characters but counts as one, and two
    // are needed.
    const std::pair<QString, bool> texts[] = {
        {"m", false}, {"m ", false}, {" m ", false}, {"ma", true}, {"  ma  ", true}, {"", false}};
    for (const auto& [text, ok] : texts)
        EXPECT_EQ(homeSearchLongEnough(text), ok) << text.toStdString();

    QList<LibraryItem> items;
    for (int i = 0; i < 25; ++i)
        items << homeItem(QString("f%1").arg(i));
    for (int i = 0; i < 3; ++i)
        items << homeItem(QString("s%1").arg(i), "SERIES");
    // That makes 26 entries on the films side (25 films and this one), which the split cuts to 18.
    // Position 3 checks that the incoming order is kept.
    items.insert(3, homeItem("anime", "ANIME"));
    const HomeSearchSplit split = homeSearchSplit(items);
    EXPECT_EQ(split.films.size(), 18);
    EXPECT_EQ(split.films.at(3).id, "anime"); // neither film nor series: with the films
    EXPECT_EQ(split.series.size(), 3);
    EXPECT_EQ(homeSearchHeading("Films", 18), "Films (18)");

    // 7 results in 4 columns: 0-3 go up to the field, 4-6 down to the next section.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(homeSearchUpLeavesGrid(i, 4), i < 4) << i;
        // The rule goes by row, not by what lies straight below. Index 3 has nothing under it (3 +
        // 4 = 7, past the last result), yet it stays in the grid because it is not in the last
        // row.
        EXPECT_EQ(homeSearchDownLeavesGrid(i, 7, 4), i >= 4) << i;
    }
    EXPECT_TRUE(homeSearchDownLeavesGrid(2, 3, 4)); // one row: both ways
}

TEST(HomeRules, NextUpPlaybackFromTheSeriesDetail)
{
    auto episode = [](const QString& id, qint64 season, qint64 number, std::optional<QString> name) {
        EpisodeInfo e;
        e.id = id;
        e.seasonNumber = season;
        e.episodeNumber = number;
        e.name = name;
        e.streamUrl = "/stream/" + id;
        return e;
    };
    // Seasons and episodes are stored out of order, so the playback list has to sort them: e11,
    // e12, e21. That is why e12 is expected at index 1.
    ItemDetail series;
    series.id = "s1";
    series.title = "Les Voisins";
    SeasonInfo two;
    two.seasonNumber = 2;
    two.episodes = {episode("e21", 2, 1, std::nullopt)};
    SeasonInfo one;
    one.seasonNumber = 1;
    one.episodes = {episode("e12", 1, 2, "Le retour"), episode("e11", 1, 1, std::nullopt)};
    series.seasons = {two, one};

    NextUpItem entry;
    entry.id = "s1";
    entry.episodeId = "e12";
    const auto args = homeNextUpPlayback(series, entry);
    // Stops here if there is no request, since the lines below dereference it.
    ASSERT_TRUE(args);
    EXPECT_EQ(args->title, "Les Voisins — S01E02 · Le retour");
    EXPECT_EQ(args->episodeIndex, 1);
    ASSERT_TRUE(args->episodeList);
    EXPECT_EQ(args->episodeList->at(0).id, "e11");
    EXPECT_EQ(args->episodeList->at(2).id, "e21");
    EXPECT_EQ(args->startPositionSeconds, 0);
    EXPECT_EQ(args->seriesId, "s1");
    EXPECT_EQ(args->mediaItemId, std::nullopt);
    EXPECT_EQ(args->streamUrl, "/stream/e12");

    entry.episodeId = "e21";
    // An episode without a name ends the title at its number, with no separator left over.
    EXPECT_EQ(homeNextUpPlayback(series, entry)->title, "Les Voisins — S02E01");
    // An episode id that the series does not contain gives no request at all.
    entry.episodeId = "gone";
    EXPECT_FALSE(homeNextUpPlayback(series, entry));
}

// Release times are offsets from the fake clock, and moving that clock is what fires the expiry.
// `refreshes` counts the timer's calls and `deferred` those made for lists holding only past
// releases. The clock and the counters are declared before `expiry`, so they are built first and
// destroyed after it.
class HomeExpiry : public ::testing::Test {
protected:
    UpcomingRelease releaseIn(qint64 ms)
    {
        UpcomingRelease r;
        r.id = QString::number(ms);
        r.title = "r";
        r.availableAt = clock.now().addMSecs(ms);
        return r;
    }

    test::FakeClock clock;
    int refreshes = 0;
    int deferred = 0;
    HomeUpcomingExpiry expiry{[this] { ++refreshes; }, [this] { ++deferred; }};
};

TEST_F(HomeExpiry, AReleaseInTwoMinutesRefreshesOnceOneSecondAfter)
{
    const auto soon = releaseIn(120'000);
    // The nearer release is listed second, so the earliest time has to be searched for, not taken
    // from the front.
    expiry.schedule({releaseIn(600'000), soon});
    EXPECT_EQ(expiry.armedTime(), soon.availableAt);
    clock.advance(120'000);
    EXPECT_EQ(refreshes, 0);
    clock.advance(999);
    EXPECT_EQ(refreshes, 0);
    clock.advance(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(expiry.armedTime());
    // The ten-minute release passes without a second refresh: once fired, nothing is armed until
    // schedule is called again.
    clock.advance(3'600'000);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(HomeExpiry, TheSameListDoesNotRestartAndAnEarlierOneRearms)
{
    const auto later = releaseIn(600'000);
    expiry.schedule({later});
    clock.advance(300'000);
    expiry.schedule({later}); // not restarted: still due at its own time
    // 300 000 + 301 000 ms is 601 000: the release at 600 000 plus the one second of delay.
    clock.advance(301'000);
    EXPECT_EQ(refreshes, 1);

    const auto a = releaseIn(600'000);
    expiry.schedule({a});
    // `b` is due before the armed `a`, so the timer moves to it and fires 61 seconds later.
    const auto b = releaseIn(60'000);
    expiry.schedule({a, b});
    EXPECT_EQ(expiry.armedTime(), b.availableAt);
    clock.advance(61'000);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(HomeExpiry, AReleaseFortyDaysAheadIsChainedByTheDay)
{
    // The LL suffix keeps the product in 64 bits: 3 456 000 000 ms does not fit a signed 32-bit
    // integer.
    const qint64 forty = 40LL * 24 * 3600 * 1000;
    expiry.schedule({releaseIn(forty)});
    for (int day = 0; day < 39; ++day) {
        clock.advance(HomeUpcomingExpiry::kMaxStepMs);
        EXPECT_EQ(refreshes, 0) << day;
        EXPECT_TRUE(expiry.isArmed());
    }
    // The fortieth step and the extra second bring the only refresh; the 39 before it merely rearm
    // the timer.
    clock.advance(HomeUpcomingExpiry::kMaxStepMs + 1000);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(HomeExpiry, PastOnlyListsRefreshOnceAndAnEmptyListCancels)
{
    // A release already past arms no timer and asks for a refresh through the second callback
    // instead.
    expiry.schedule({releaseIn(-5000)});
    EXPECT_EQ(deferred, 1);
    EXPECT_FALSE(expiry.isArmed());
    // Without this rule, a refresh that keeps returning past releases would ask for another one
    // each time.
    expiry.schedule({releaseIn(-5000), releaseIn(-1)});
    EXPECT_EQ(deferred, 1); // again only past releases: nothing more

    expiry.schedule({releaseIn(60'000)});
    EXPECT_TRUE(expiry.isArmed());
    expiry.schedule({});
    EXPECT_FALSE(expiry.isArmed());
    EXPECT_FALSE(expiry.armedTime());
    clock.advance(120'000);
    EXPECT_EQ(refreshes, 0);
    expiry.schedule({releaseIn(-1)}); // a new past-only list after an empty one
    EXPECT_EQ(deferred, 2);
}

} // namespace
