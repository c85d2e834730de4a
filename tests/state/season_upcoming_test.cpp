// The season page's rules (seasons in use, shown season, resume positions,
// the playback request) and its rows' favorite and rename requests, and the
// upcoming preview's rules and its one request, against the scripted server.
#include "memory_key_store.h"
#include "run_task.h"
#include "screens/catalog/season_detail_screen.h"
#include "screens/catalog/upcoming_detail_screen.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "state/app_state.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::RecordedRequest;
using test::Reply;

// Runs the event loop until the condition holds, for at most five seconds. It is a macro so that
// the ASSERT inside leaves the test itself and prints the condition as written. For the same
// reason it fits only functions that return void.
#define WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << #condition

namespace {

// The stream address follows from the id, so "b" plays "/stream/b" and a test can tell which
// episode a request took. Without a name argument the episode has none, which is not the same as
// an empty name.
EpisodeInfo episode(const QString& id, qint64 season, qint64 number, std::optional<QString> name = {})
{
    EpisodeInfo e;
    e.id = id;
    e.seasonNumber = season;
    e.episodeNumber = number;
    e.streamUrl = QStringLiteral("/stream/") + id;
    e.name = std::move(name);
    return e;
}

SeasonInfo season(qint64 number, QList<EpisodeInfo> episodes, std::optional<QString> poster = {})
{
    SeasonInfo s;
    s.seasonNumber = number;
    s.episodes = std::move(episodes);
    s.posterUrl = std::move(poster);
    return s;
}

// The id belongs to the series or film and the episode has a field of its own. The resume rules
// must look at the second one.
ContinueWatchingItem entry(const QString& id, std::optional<QString> episodeId, qint64 position)
{
    ContinueWatchingItem item;
    item.id = id;
    item.episodeId = std::move(episodeId);
    item.positionSeconds = position;
    return item;
}

} // namespace

TEST(SeasonRules, SeasonsInUseAndShownSeason)
{
    // The route knows two seasons of one episode each, while the live series has only the first,
    // with two episodes. The ids r and l show which side an episode came from.
    const QList<SeasonInfo> route = {season(1, {episode("r1", 1, 1)}), season(2, {episode("r2", 2, 1)})};
    ItemDetail live;
    live.seasons = {season(1, {episode("l1", 1, 1), episode("l2", 1, 2)})};
    ItemDetail empty;

    struct Case {
        const char* what;
        // A null pointer stands for a live detail that is not there, which differs from a detail
        // that is there but has no seasons.
        const ItemDetail* live;
        qint64 wanted;
        QString firstEpisode;
    };
    const Case cases[] = {
        {"live season", &live, 1, "l1"},
        {"no live detail: the route's seasons", nullptr, 2, "r2"},
        {"season gone from the live series: the route's season", &live, 2, "r2"},
        {"live series without seasons", &empty, 1, "r1"},
    };
    for (const Case& c : cases) {
        // The route lists its seasons from 1 without gaps, so season 2 is at index 1. This is the
        // season shown when the seasons in use do not hold that number.
        const SeasonInfo fromRoute = route.at(c.wanted - 1);
        const SeasonInfo shown = shownSeason(seasonsInUse(c.live, route), fromRoute);
        EXPECT_EQ(shown.episodes.at(0).id, c.firstEpisode) << c.what;
    }
    // The live seasons take the place of the route's and are not merged with them: the two
    // episodes are l1 and l2, and r2 is not among them.
    EXPECT_EQ(flattenEpisodes(seasonsInUse(&live, route)).size(), 2);
    EXPECT_EQ(flattenEpisodes(route).size(), 2);
}

TEST(SeasonRules, ResumeThumbnailAndLine)
{
    // The first entry has no episode, and e2 appears twice, with 300 and then 900, so the result
    // also shows which of two entries counts.
    const QList<ContinueWatchingItem> entries = {entry("series", std::nullopt, 10),
        entry("series", QStringLiteral("e2"), 300), entry("series", QStringLiteral("e2"), 900),
        entry("film", QStringLiteral("e3"), 42)};
    EXPECT_EQ(resumePositionOf(entries, QStringLiteral("e2")), 300); // the first entry wins
    EXPECT_EQ(resumePositionOf(entries, QStringLiteral("e3")), 42);
    EXPECT_EQ(resumePositionOf(entries, QStringLiteral("e1")), std::nullopt);
    EXPECT_EQ(
        resumePositionOf(entries, QStringLiteral("series")), std::nullopt); // the series id is no episode

    // The episode's own still comes first, then the season's poster, and with neither there is no
    // address at all.
    EpisodeInfo withStill = episode("e1", 1, 1);
    withStill.stillUrl = QStringLiteral("http://img/still.jpg");
    const SeasonInfo withPoster = season(1, {}, QStringLiteral("http://img/season.jpg"));
    EXPECT_EQ(episodeThumbnailUrl(withStill, withPoster), QStringLiteral("http://img/still.jpg"));
    EXPECT_EQ(episodeThumbnailUrl(episode("e1", 1, 1), withPoster), QStringLiteral("http://img/season.jpg"));
    EXPECT_EQ(episodeThumbnailUrl(episode("e1", 1, 1), season(1, {})), std::nullopt);

    // Season and episode are padded to two digits, so 1 and 5 give S01E05. An empty name counts as
    // no name and leaves out the dash. The second argument is a name that replaces the episode's
    // own, so "Début" wins over "Pilote".
    EXPECT_EQ(episodeLineText(episode("e1", 1, 5), std::nullopt), QStringLiteral("S01E05"));
    EXPECT_EQ(
        episodeLineText(episode("e1", 1, 5, QStringLiteral("")), std::nullopt), QStringLiteral("S01E05"));
    EXPECT_EQ(episodeLineText(episode("e1", 1, 5, QStringLiteral("Pilote")), std::nullopt),
        QStringLiteral("S01E05 — Pilote"));
    EXPECT_EQ(episodeLineText(episode("e1", 1, 5, QStringLiteral("Pilote")), QStringLiteral("Début")),
        QStringLiteral("S01E05 — Début"));
}

TEST(SeasonRules, PlayRequestCoversTheWholeSeries)
{
    const QList<SeasonInfo> seasons = {
        season(1, {episode("a", 1, 1), episode("b", 1, 2, QStringLiteral("Fin"))}),
        season(2, {episode("c", 2, 1)})};
    CastMember actor;
    actor.name = QStringLiteral("Ana");
    // Holds the episodes of both seasons in one list, a, b and c, which the episode index counts
    // through.
    const SeriesContext series{
        QStringLiteral("s1"), QStringLiteral("Dark"), {actor}, flattenEpisodes(seasons)};

    // The last episode of the first season points into the whole series.
    const PlayerRouteArgs last = episodePlayRequest(series, seasons[0].episodes[1], std::nullopt, 120);
    EXPECT_EQ(last.title, QStringLiteral("Dark — S01E02 Fin"));
    EXPECT_EQ(last.streamUrl, QStringLiteral("/stream/b"));
    EXPECT_EQ(last.episodeId, QStringLiteral("b"));
    // Stops the test here if there is no list, since the next line reads through it.
    ASSERT_TRUE(last.episodeList);
    EXPECT_EQ(last.episodeList->size(), 3);
    EXPECT_EQ(last.episodeIndex, 1);
    EXPECT_EQ(last.seriesId, QStringLiteral("s1"));
    EXPECT_EQ(last.seriesTitle, QStringLiteral("Dark"));
    EXPECT_EQ(last.cast->size(), 1);
    EXPECT_EQ(last.startPositionSeconds, 120);
    EXPECT_FALSE(last.mediaItemId);

    // The episode c is first in its season but third in the series, so its index must be 2 and not
    // 0. The name "Neu" given here goes into the title, and without a start position none is sent.
    const PlayerRouteArgs next =
        episodePlayRequest(series, seasons[1].episodes[0], QStringLiteral("Neu"), {});
    EXPECT_EQ(next.episodeIndex, 2);
    EXPECT_EQ(next.title, QStringLiteral("Dark — S02E01 Neu"));
    EXPECT_FALSE(next.startPositionSeconds);

    // Not in the list (a season the route alone knows): no index.
    const PlayerRouteArgs stray = episodePlayRequest(series, episode("z", 3, 1), std::nullopt, {});
    EXPECT_FALSE(stray.episodeIndex);
    EXPECT_EQ(stray.title, QStringLiteral("Dark — S03E01 "));
}

TEST(UpcomingRules, BackgroundSubtitleChipsDatesAndWidth)
{
    UpcomingRelease release;
    release.imageUrl = QStringLiteral("http://img/release.jpg");
    ItemDetail detail;
    struct Case {
        std::optional<QString> backdrop, poster, image;
        UpcomingBackground expected;
    };
    const QString b = QStringLiteral("http://b"), p = QStringLiteral("http://p"),
                  i = QStringLiteral("http://i");
    // The first picture found wins, in the order backdrop, poster, release image. A backdrop comes
    // with 0.35 and false, the two others with 0.45 and true. An empty address counts as missing,
    // so the third case passes over both to reach the release image. Without a picture the result
    // is a default one.
    const Case cases[] = {
        {b, p, i, {b, 0.35, false}},
        {std::nullopt, p, i, {p, 0.45, true}},
        {QString(), QString(), i, {i, 0.45, true}},
        {std::nullopt, std::nullopt, std::nullopt, {}},
    };
    // The same detail and release serve all cases, so the three addresses are set each time, even
    // to nothing, or one case would leak into the next.
    for (const Case& c : cases) {
        detail.backdropUrl = c.backdrop;
        detail.posterUrl = c.poster;
        release.imageUrl = c.image;
        EXPECT_EQ(upcomingBackground(detail, release), c.expected);
    }

    struct SubtitleCase {
        const char* type;
        std::optional<QString> subtitle;
        std::optional<QString> expected;
    };
    // Only an episode shows its subtitle, and an empty one counts as none. Series and films drop
    // theirs even when the text is there.
    const SubtitleCase subtitles[] = {
        {"EPISODE", QStringLiteral("S02E03"), QStringLiteral("S02E03")},
        {"EPISODE", std::nullopt, std::nullopt},
        {"EPISODE", QString(), std::nullopt},
        {"SERIES", QStringLiteral("Saison 2"), std::nullopt},
        {"MOVIE", QStringLiteral("Suite"), std::nullopt},
    };
    for (const SubtitleCase& c : subtitles) {
        release.type = QString::fromLatin1(c.type);
        release.subtitle = c.subtitle;
        EXPECT_EQ(upcomingSubtitle(release), c.expected) << c.type;
    }

    // 125 minutes are two hours and five minutes, written 2h05 with the minutes padded. Of the
    // five genres only the first two become chips.
    ItemDetail facts;
    facts.year = 2027;
    facts.runtimeMinutes = 125;
    facts.genres = {"Drame", "Thriller", "Crime", "Histoire", "Guerre"};
    EXPECT_EQ(upcomingChips(facts), (QStringList{"2027", "2h05", "Drame", "Thriller"}));
    EXPECT_EQ(upcomingChips(ItemDetail{}), QStringList{});

    EXPECT_EQ(availabilityText(QDateTime(QDate(2027, 3, 4), QTime(7, 5))),
        QStringLiteral("Disponible sur Velmora le 04/03/2027 à 07:05"));
    // As in French, zero takes the singular like one, and the plural starts at two.
    EXPECT_EQ(episodeCountText(0), QStringLiteral("0 épisode"));
    EXPECT_EQ(episodeCountText(1), QStringLiteral("1 épisode"));
    EXPECT_EQ(episodeCountText(2), QStringLiteral("2 épisodes"));
    // 700 is the first width that is no longer narrow.
    EXPECT_TRUE(isUpcomingNarrow(699));
    EXPECT_FALSE(isUpcomingNarrow(700));
}

class SeasonRequests : public ::testing::Test {
protected:
    // The stored token is put in place first and then loaded by running the provider to its end,
    // so a test starts with the token already read. The profile p1 chosen last is the one in the
    // favorites path and in the preview's query.
    SeasonRequests()
    {
        overrideServerAddresses(container, server.baseUrl(), QStringLiteral("http://127.0.0.1:9"));
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        profile.id = QStringLiteral("p1");
        container.set(selectedProfileProvider, profile);
    }
    // Each comparison adds 0 or 1. Method and path must match exactly, and the query is a separate
    // field of the request that does not count here.
    std::size_t count(const std::string& method, const std::string& path) const
    {
        std::size_t n = 0;
        for (const auto& request : server.requests())
            n += request.method == method && request.path == path;
        return n;
    }

    // The container is declared last and so destroyed first, while the server and the key store
    // that it was pointed to still exist.
    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
};

TEST_F(SeasonRequests, FavoriteFlipsOnlyAfterTheServerAndBusyBlocks)
{
    // The delay of 200 ms keeps the first request open long enough to see the busy row and to try
    // two more actions on it.
    server.on("POST", "/api/profiles/p1/favorites", Reply::empty(204).after(std::chrono::milliseconds(200)));
    server.on("DELETE", "/api/profiles/p1/favorites", Reply::json(500, R"({"error":"boom"})"));
    EpisodeRowState row;
    row.setEpisodeId(QStringLiteral("e1"));
    row.setInitialFavorite(false);
    row.start(container);

    row.toggleFavorite();
    EXPECT_TRUE(row.busy());
    EXPECT_FALSE(row.isFavorite());
    row.toggleFavorite(); // busy: no second request
    // A rename is refused during the favorite request too: busy covers the whole row and not one
    // kind of request. The PATCH count of 0 below checks it.
    row.rename(QStringLiteral("Autre"));
    WAIT_FOR(!row.busy());
    EXPECT_TRUE(row.isFavorite());
    EXPECT_EQ(count("POST", "/api/profiles/p1/favorites"), 1u);
    EXPECT_EQ(count("PATCH", "/api/episodes/e1"), 0u);

    // A later value from the episode does not override the row's own flag.
    row.setInitialFavorite(false);
    EXPECT_TRUE(row.isFavorite());

    // A failed removal keeps the heart.
    row.toggleFavorite();
    WAIT_FOR(!row.busy());
    EXPECT_TRUE(row.isFavorite());
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/favorites"), 1u);
}

TEST_F(SeasonRequests, RenameSendsTrimmedNameAndBlankSendsNothing)
{
    server.on("PATCH", "/api/episodes/e1", Reply::json(200, R"({})"));
    EpisodeRowState row;
    row.setEpisodeId(QStringLiteral("e1"));
    row.setInitialName(QStringLiteral("Pilote"));
    row.start(container);

    // Tries a null name and one of spaces only. The row must not turn busy at all, and the server
    // has seen no request after both.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        row.rename(blank);
        EXPECT_FALSE(row.busy());
    }
    EXPECT_EQ(server.requestCount(), 0u);

    test::SnackBars bars;
    bars.adopt(&row);
    // A reference to the collected texts and not a copy, so messages that come later show up in
    // it.
    const QStringList& toasts = bars.texts;
    row.rename(QStringLiteral("  Le début "));
    EXPECT_TRUE(row.busy());
    WAIT_FOR(!row.busy());
    EXPECT_EQ(row.nameOverride(), QStringLiteral("Le début"));
    EXPECT_EQ(row.currentName(), QStringLiteral("Le début"));
    ASSERT_EQ(server.requests().size(), 1u);
    // Looks only for the part before the é, so the check holds whether the JSON body has the
    // letter as it is or escaped.
    EXPECT_NE(server.requests()[0].body.find("Le d"), std::string::npos);
    EXPECT_TRUE(toasts.isEmpty());

    // Takes the place of the reply set above, so the next rename of the same episode fails.
    server.on("PATCH", "/api/episodes/e1", Reply::json(500, R"({"error":"boom"})"));
    row.rename(QStringLiteral("Encore"));
    WAIT_FOR(!row.busy());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Échec de l'enregistrement.")});
    // After the failure the row keeps the last name the server accepted. It neither takes "Encore"
    // nor falls back to "Pilote".
    EXPECT_EQ(row.currentName(), QStringLiteral("Le début"));
}

TEST_F(SeasonRequests, UpcomingPreviewIsAskedOnceAndNeverWithoutSource)
{
    server.on("GET", "/api/library/src1",
        Reply::json(200,
            R"({"id":"src1","type":"SERIES","title":"Dark","originalTitle":"Dark","matchStatus":"MATCHED","genres":["A","B","C"],)"
            R"("seasons":[{"seasonNumber":1,"episodes":[]}]})"));
    // A missing source and an empty one must end alike: the preview fails with its own text and
    // the server is not asked. The request count after the loop covers both rounds.
    for (const std::optional<QString>& source : {std::optional<QString>(), std::optional(QString())}) {
        UpcomingRelease release;
        release.id = QStringLiteral("u1");
        release.sourceMediaItemId = source;
        UpcomingDetailState state;
        state.setRelease(QVariant::fromValue(release));
        state.start(container);
        WAIT_FOR(!state.preview()->loading());
        EXPECT_TRUE(state.preview()->failed());
        EXPECT_EQ(state.preview()->errorText(), QStringLiteral("Impossible de charger la fiche à venir."));
    }
    EXPECT_EQ(server.requestCount(), 0u);

    UpcomingRelease release;
    release.id = QStringLiteral("u1");
    release.sourceMediaItemId = QStringLiteral("src1");
    UpcomingDetailState state;
    state.setRelease(QVariant::fromValue(release));
    state.start(container);
    WAIT_FOR(!state.preview()->loading());
    ASSERT_FALSE(state.preview()->failed());
    EXPECT_EQ(state.title(), QStringLiteral("Dark"));
    // This answer has neither year nor runtime, so the chips are genres only, and the third one is
    // cut.
    EXPECT_EQ(state.chips(), (QStringList{"A", "B"}));
    EXPECT_EQ(state.seasons()->count(), 1);
    ASSERT_EQ(server.requests().size(), 1u);
    // The one request must name both the upcoming release and the selected profile. They travel in
    // the query, while the path holds the source's id.
    const std::string query = server.requests()[0].query;
    EXPECT_NE(query.find("previewUpcomingId=u1"), std::string::npos);
    EXPECT_NE(query.find("profileId=p1"), std::string::npos);

    server.on("GET", "/api/library/src1", Reply::json(500, R"({"error":"boom"})"));
    // A new state asks the server again and does not reuse the good answer the first state still
    // holds, so the 500 reaches it.
    UpcomingDetailState failing;
    failing.setRelease(QVariant::fromValue(release));
    failing.start(container);
    WAIT_FOR(!failing.preview()->loading());
    EXPECT_TRUE(failing.preview()->failed());
}
