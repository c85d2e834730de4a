// The rules of the console's tracked-series, unmatched and upcoming panels:
// relative day labels across daylight-saving weeks, the French counts, the
// refresh loop against a fake server, the unmatched outcomes and the
// grouping of pending episodes.
#include "screens/admin/admin_tracked_series_panel.h"
#include "screens/admin/admin_unmatched_panel.h"
#include "screens/admin/admin_upcoming_panel.h"

#include <QTest>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Builds a local time, so the zone is the process's own and not one chosen here; it is Paris only
// when TZ says so.
QDateTime paris(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

TEST(TrackedSeriesRules, NextEpisodeDateCountsCalendarDays)
{
    // Without this zone the daylight-saving rows would no longer cross a clock change and would
    // prove nothing.
    ASSERT_EQ(qgetenv("TZ"), "Europe/Paris");
    struct Case {
        QDate today;
        QDateTime air;
        const char* expected;
    };
    // The label comes from the difference between calendar dates: 0 is today, 1 tomorrow, 2 to 6
    // "Dans N jours", and 7 or more, or a past day, the full date. From midnight on 28 March to
    // midnight on 30 March only 47 hours pass; dividing by 24 would give 1 day, yet the expected
    // label is 2 days.
    const Case cases[] = {
        {{2026, 1, 15}, paris(2026, 1, 15, 23, 30), "Aujourd'hui"},
        {{2026, 1, 15}, paris(2026, 1, 16), "Demain"},
        {{2026, 1, 15}, paris(2026, 1, 21, 12), "Dans 6 jours"},
        {{2026, 1, 15}, paris(2026, 1, 22), "22/01/2026"},
        {{2026, 1, 15}, paris(2026, 1, 14, 23, 59), "14/01/2026"},
        // Spring forward: the night of 28 to 29 March 2026 lasts 23 hours.
        {{2026, 3, 28}, paris(2026, 3, 29, 1), "Demain"},
        {{2026, 3, 28}, paris(2026, 3, 30), "Dans 2 jours"},
        {{2026, 3, 29}, paris(2026, 3, 30, 0), "Demain"},
        {{2026, 3, 26}, paris(2026, 4, 1), "Dans 6 jours"},
        {{2026, 3, 26}, paris(2026, 4, 2), "02/04/2026"},
        // Fall back: the night of 24 to 25 October 2026 lasts 25 hours.
        {{2026, 10, 24}, paris(2026, 10, 25, 23), "Demain"},
        {{2026, 10, 25}, paris(2026, 10, 26), "Demain"},
        {{2026, 10, 20}, paris(2026, 10, 26, 23, 59), "Dans 6 jours"},
        {{2026, 10, 20}, paris(2026, 10, 27), "27/10/2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextEpisodeDateText(c.air, c.today), QString::fromUtf8(c.expected))
            << c.air.toString().toStdString();
}

TEST(TrackedSeriesRules, FrenchCounts)
{
    EXPECT_EQ(missingBadgeText(1), "1 manquant");
    EXPECT_EQ(missingBadgeText(2), "2 manquants");
    // French uses the singular for 0 as well as 1, so the plural starts at 2.
    EXPECT_EQ(missingCountText(0), "0 épisode manquant");
    EXPECT_EQ(missingCountText(1), "1 épisode manquant");
    EXPECT_EQ(missingCountText(2), "2 épisodes manquants");
    EXPECT_EQ(seasonIgnoredText(2, 3), "Saison 2 ignorée (3 épisodes).");
    EXPECT_EQ(seasonIgnoredText(10, 1), "Saison 10 ignorée (1 épisode).");
    EXPECT_EQ(rescanResultText(0), "Aucun nouvel épisode détecté sur le NAS.");
    EXPECT_EQ(rescanResultText(1), "1 épisode détecté.");
    EXPECT_EQ(rescanResultText(4), "4 épisodes détectés.");

    // With stillMissingCount left at its default the season reads as complete. The number is
    // padded to two digits here, unlike in seasonIgnoredText, which writes "Saison 2".
    IgnoredMissingSeason season;
    season.seasonNumber = 2;
    EXPECT_EQ(ignoredSeasonLine(season), "Saison 02 · désormais complète");
    season.stillMissingCount = 1;
    EXPECT_EQ(ignoredSeasonLine(season), "Saison 02 · 1 épisode masqué");
    season.stillMissingCount = 3;
    EXPECT_EQ(ignoredSeasonLine(season), "Saison 02 · 3 épisodes masqués");
    // stillMissing is not set before the first check, which relies on its default being true: the
    // bare "S01E04" means still absent.
    IgnoredMissingEpisode episode;
    episode.seasonNumber = 1;
    episode.episodeNumber = 4;
    EXPECT_EQ(ignoredEpisodeLine(episode), "S01E04");
    episode.stillMissing = false;
    EXPECT_EQ(ignoredEpisodeLine(episode), "S01E04 · désormais présent");
}

// Answers the loop's calls from a script, one event-loop turn later.
class FakeSource : public TrackedSeriesSource {
public:
    // Counts handed out by successive refresh() calls. The last one is never popped, so it repeats
    // for as long as the loop asks; an empty script answers 0.
    std::deque<qint64> remaining;
    bool failRefresh = false;
    int refreshes = 0;
    int loads = 0;

    QCoro::Task<TrackedSeriesPage> load() override
    {
        // Suspending first lets start() return while the loop is still running, which the tests
        // need in order to observe running() and a refused second start.
        co_await QCoro::sleepFor(1ms);
        ++loads;
        TrackedSeriesPage page;
        TrackedSeriesItem item;
        item.id = QStringLiteral("s1");
        page.series = {item};
        co_return page;
    }
    QCoro::Task<BatchProgress> refresh() override
    {
        co_await QCoro::sleepFor(1ms);
        // Counted before the throw, so a failing call is still visible to the test.
        ++refreshes;
        if (failRefresh)
            throw std::runtime_error("refused");
        BatchProgress progress;
        progress.remaining = remaining.empty() ? 0 : remaining.front();
        // Keeping the final entry is what lets {5, 4, 4} play a count that is stuck for good.
        if (remaining.size() > 1)
            remaining.pop_front();
        co_return progress;
    }
};

TEST(TrackedRefreshLoopTest, RunsUntilNothingRemainsThenReloadsOnce)
{
    TrackedRefreshLoop loop;
    auto source = std::make_shared<FakeSource>();
    // Two refreshes are expected: the first answers 3, so the loop goes on, and the second answers
    // 0, so it moves on to the single load().
    source->remaining = {3, 0};
    QStringList seen;
    int reloads = 0;
    // remaining() is optional: it holds no value until a refresh has answered, recorded here as
    // "none".
    QObject::connect(&loop, &TrackedRefreshLoop::progressChanged,
        [&] { seen << (loop.remaining() ? QString::number(*loop.remaining()) : QStringLiteral("none")); });
    QObject::connect(&loop, &TrackedRefreshLoop::reloaded, [&](const QList<TrackedSeriesItem>& series) {
        ++reloads;
        EXPECT_EQ(series.size(), 1);
    });
    ASSERT_TRUE(loop.start(source));
    EXPECT_TRUE(loop.running());
    // A second loop is refused while the first runs.
    EXPECT_FALSE(loop.start(std::make_shared<FakeSource>()));
    // Waiting this way keeps the event loop turning, which the coroutines' sleeps need to resume;
    // the 5 s limit stops a hung loop from blocking the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loop.running(); }, 5000));
    EXPECT_EQ(source->refreshes, 2);
    EXPECT_EQ(source->loads, 1);
    EXPECT_EQ(reloads, 1);
    // "none" comes before the first answer, then one entry for each refresh. The closing "0" is a
    // further signal with an unchanged count, since only two refreshes were made.
    EXPECT_EQ(seen, (QStringList{"none", "3", "0", "0"}));
    // Once ended, a new loop may start.
    EXPECT_TRUE(loop.start(std::make_shared<FakeSource>()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loop.running(); }, 5000));
}

TEST(TrackedRefreshLoopTest, EndsOnFailureStallOrRelease)
{
    {
        TrackedRefreshLoop loop;
        auto source = std::make_shared<FakeSource>();
        // An exception from refresh() must end the loop at once: no retry, no reload, and
        // running() back to false.
        source->failRefresh = true;
        int reloads = 0;
        QObject::connect(&loop, &TrackedRefreshLoop::reloaded, [&] { ++reloads; });
        ASSERT_TRUE(loop.start(source));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loop.running(); }, 5000));
        EXPECT_EQ(source->refreshes, 1);
        EXPECT_EQ(reloads, 0);
    }
    {
        // A count that never goes down: stopped after ten calls without progress.
        TrackedRefreshLoop loop;
        auto source = std::make_shared<FakeSource>();
        source->remaining = {5, 4, 4};
        ASSERT_TRUE(loop.start(source));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loop.running(); }, 5000));
        // 5 is the first count and 4 is lower, so these two calls are progress. The repeated 4s
        // then use up stallLimit calls, and the loop gives up without loading the series.
        EXPECT_EQ(source->refreshes, 2 + TrackedRefreshLoop::stallLimit);
        EXPECT_EQ(source->loads, 0);
    }
    {
        auto source = std::make_shared<FakeSource>();
        source->remaining = {3, 2, 1, 0};
        auto loop = std::make_unique<TrackedRefreshLoop>();
        ASSERT_TRUE(loop->start(source));
        // Destroys the loop while its first refresh may still be suspended. The test's own
        // shared_ptr keeps the source alive, so its counters can be read afterwards.
        loop.reset();
        QTest::qWait(50);
        // The call already under way may finish, but it must not lead to another refresh or to a
        // load.
        EXPECT_LE(source->refreshes, 1);
        EXPECT_EQ(source->loads, 0);
    }
}

TEST(UnmatchedRules, CountsAndOutcomes)
{
    EXPECT_EQ(unmatchedCountText(0), "0 titre sans reconnaissance fiable");
    EXPECT_EQ(unmatchedCountText(1), "1 titre sans reconnaissance fiable");
    EXPECT_EQ(unmatchedCountText(2), "2 titres sans reconnaissance fiable");

    struct Case {
        bool failed;
        std::optional<QString> poster;
        bool removed;
        const char* message;
    };
    // A refresh that did not fail is still no success by itself: the title leaves the list only
    // when a poster came back. The other two rows keep it, with different messages.
    const Case refreshes[] = {
        {false, QStringLiteral("https://img/p.jpg"), true, "\"Dune\" actualisé."},
        {false, std::nullopt, false, "Toujours aucune correspondance trouvée."},
        {true, std::nullopt, false, "Échec de l'actualisation."},
    };
    for (const Case& c : refreshes) {
        const UnmatchedOutcome outcome = refreshOutcome(QStringLiteral("Dune"), c.failed, c.poster);
        EXPECT_EQ(outcome.removed, c.removed);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    }
    // The second argument means failure, so false is the case that removes the title.
    EXPECT_TRUE(applyOutcome(QStringLiteral("Dune"), false).removed);
    EXPECT_EQ(applyOutcome(QStringLiteral("Dune"), false).message, "\"Dune\" identifié.");
    EXPECT_FALSE(applyOutcome(QStringLiteral("Dune"), true).removed);
    EXPECT_EQ(applyOutcome(QStringLiteral("Dune"), true).message, "Échec de l'application.");
}

// The optional arguments leave out the season or episode number, and the status defaults to
// PENDING, the one pendingCards() keeps.
AdminUpcomingRelease release(const char* id, const char* type, const char* title,
    std::optional<qint64> season = {}, std::optional<qint64> episode = {}, const char* status = "PENDING")
{
    AdminUpcomingRelease r;
    r.id = QString::fromUtf8(id);
    r.type = QString::fromUtf8(type);
    r.title = QString::fromUtf8(title);
    r.seasonNumber = season;
    r.episodeNumber = episode;
    r.status = QString::fromUtf8(status);
    return r;
}

QStringList panelIdsOf(const PendingCard& card)
{
    QStringList ids;
    for (const auto& r : card.releases)
        ids << r.id;
    return ids;
}

TEST(UpcomingRules, PendingCardsGroupEpisodesBySeriesAndSeason)
{
    // The input is shuffled on purpose: episodes come before films, one series is split by others,
    // numbers run backwards, some season or episode numbers are absent, and u1 has another status
    // and must disappear.
    const QList<AdminUpcomingRelease> items = {
        release("e5", "EPISODE", "Lupin", 2, 5),
        release("m1", "MOVIE", "Dune"),
        release("e3", "EPISODE", "Lupin", 2, 3),
        release("x1", "EPISODE", "Arcane", 1, 1),
        release("n1", "EPISODE", "Lupin", 2),
        release("u1", "MOVIE", "Hors liste", {}, {}, "UPCOMING"),
        release("s1", "SERIES", "Dark"),
        release("a1", "EPISODE", "Sans saison", {}, 2),
        release("a2", "EPISODE", "Sans saison", {}, 1),
    };
    const QList<PendingCard> cards = pendingCards(items);
    ASSERT_EQ(cards.size(), 5);
    // Films and series get a card each and come first, in input order, even though the episode e5
    // leads the list.
    EXPECT_EQ(panelIdsOf(cards[0]), QStringList{"m1"});
    EXPECT_EQ(panelIdsOf(cards[1]), QStringList{"s1"});
    // Episode cards follow in the order their series first appears: Lupin, Arcane, then "Sans
    // saison". Inside a card, episodes are sorted by number, with a missing number before 3 and 5.
    EXPECT_EQ(panelIdsOf(cards[2]), (QStringList{"n1", "e3", "e5"}));
    EXPECT_TRUE(cards[2].group());
    EXPECT_EQ(groupCountLine(cards[2]), "Saison 2 · 3 nouveaux épisodes");
    // An episode without number or subtitle keeps the word and its trailing space, with nothing
    // after it.
    EXPECT_EQ(groupEpisodeLines(cards[2]), (QStringList{"Épisode ", "Épisode 3", "Épisode 5"}));
    EXPECT_EQ(groupMoreLine(cards[2]), "");
    // One episode alone is a normal card.
    EXPECT_EQ(panelIdsOf(cards[3]), QStringList{"x1"});
    EXPECT_FALSE(cards[3].group());
    // Episodes without a season still group together, and the count line then leaves the season
    // part out.
    EXPECT_EQ(panelIdsOf(cards[4]), (QStringList{"a2", "a1"}));
    EXPECT_EQ(groupCountLine(cards[4]), "2 nouveaux épisodes");

    // At most four episodes are listed and the rest are counted: 7 gives four lines and "+ 3
    // autre(s)", while exactly 4 gives no extra line.
    for (const auto& [count, more] :
        std::vector<std::pair<int, QString>>{{4, ""}, {5, "+ 1 autre(s)"}, {7, "+ 3 autre(s)"}}) {
        PendingCard card;
        for (int i = 1; i <= count; ++i) {
            auto r = release("e", "EPISODE", "Lupin", 1, i);
            // A subtitle replaces the "Épisode 2" wording on its line.
            if (i == 2)
                r.subtitle = QStringLiteral("Le départ");
            card.releases << r;
        }
        EXPECT_EQ(groupEpisodeLines(card).size(), 4);
        EXPECT_EQ(groupEpisodeLines(card).at(1), "Le départ");
        EXPECT_EQ(groupMoreLine(card), more);
    }
}

TEST(UpcomingRules, DatesWidthsAndTexts)
{
    EXPECT_EQ(upcomingDateText(paris(2026, 3, 5, 9, 7)), "05/03/2026 à 09:07");
    EXPECT_EQ(upcomingDateText(paris(2026, 12, 31, 23, 59)), "31/12/2026 à 23:59");

    const QDateTime now = paris(2026, 1, 15, 10, 0);
    // With no date, or one already past, the picker starts an hour from now: 10:00 gives 11:00. A
    // future date is kept unchanged.
    EXPECT_EQ(pickerStart(std::nullopt, now), paris(2026, 1, 15, 11, 0));
    EXPECT_EQ(pickerStart(paris(2026, 1, 14, 20, 0), now), paris(2026, 1, 15, 11, 0));
    EXPECT_EQ(pickerStart(paris(2026, 2, 1, 20, 30), now), paris(2026, 2, 1, 20, 30));

    // Each limit belongs to the wider step: 760 gives 350 and 759 gives 320. Below 520 the card
    // takes the whole available width.
    EXPECT_EQ(upcomingCardWidth(900), 350);
    EXPECT_EQ(upcomingCardWidth(760), 350);
    EXPECT_EQ(upcomingCardWidth(759), 320);
    EXPECT_EQ(upcomingCardWidth(520), 320);
    EXPECT_EQ(upcomingCardWidth(519), 519);

    EXPECT_EQ(actionDoneText("publish-now"), "Publié maintenant");
    EXPECT_EQ(actionDoneText("hide"), "Contenu masqué");
    EXPECT_EQ(actionDoneText("schedule"), "Sortie programmée");
    EXPECT_EQ(groupActionDoneText(3, "publish-now"), "3 épisode(s) publié(s)");
    EXPECT_EQ(groupActionDoneText(2, "hide"), "2 épisode(s) masqué(s)");
    EXPECT_EQ(groupActionDoneText(4, "schedule"), "4 épisode(s) programmé(s)");
    // The first number is how many succeeded before the error, the second the size of the group;
    // the server's text is appended as it is.
    EXPECT_EQ(groupActionStoppedText(2, 5, "publish-now", "Erreur serveur (503)"),
        "Action groupée impossible : 2 / 5 épisode(s) publié(s) avant erreur : Erreur serveur (503)");
    EXPECT_EQ(groupActionStoppedText(0, 3, "hide", "x"),
        "Action groupée impossible : 0 / 3 épisode(s) masqué(s) avant erreur : x");
}

} // namespace
