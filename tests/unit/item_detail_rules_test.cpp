// The item page's decisions: which play button, the playback request it opens,
// the playback title, and the age-rating label with its badge texts.
#include "screens/catalog/item_detail_actions.h"
#include "screens/catalog/item_detail_screen.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The stream path is built from the id, so a request's streamUrl shows which episode was picked:
// "e3" gives "/stream/e3".
EpisodeInfo detailEpisode(
    const QString& id, int season, int number, std::optional<QString> name = std::nullopt)
{
    EpisodeInfo e;
    e.id = id;
    e.seasonNumber = season;
    e.episodeNumber = number;
    e.streamUrl = "/stream/" + id;
    e.name = std::move(name);
    return e;
}

ItemDetail detailFilm(std::optional<QString> stream = QStringLiteral("/stream/m1"))
{
    ItemDetail d;
    d.id = "m1";
    d.type = "MOVIE";
    d.title = "Le Film";
    d.streamUrl = std::move(stream);
    CastMember actor;
    actor.name = "Ana";
    d.cast = {actor};
    return d;
}

// Three episodes over two seasons, and no stream on the series itself. "e3" comes first in its
// season but third overall, so a test on it tells an index into the flattened list (2) from one
// into the season (0).
ItemDetail detailSeries()
{
    ItemDetail d;
    d.id = "s1";
    d.type = "SERIES";
    d.title = "La Série";
    SeasonInfo one;
    one.seasonNumber = 1;
    one.episodes = {detailEpisode("e1", 1, 1, "Début"), detailEpisode("e2", 1, 2)};
    SeasonInfo two;
    two.seasonNumber = 2;
    two.episodes = {detailEpisode("e3", 2, 1, "Retour")};
    d.seasons = {one, two};
    return d;
}

ContinueWatchingItem entry(const QString& id, std::optional<QString> episodeId = std::nullopt)
{
    ContinueWatchingItem e;
    e.id = id;
    e.episodeId = std::move(episodeId);
    // No item built here holds a position, so 754 in a request must have come from the entry.
    e.positionSeconds = 754;
    return e;
}

} // namespace

// An entry decides before the stream does. With one, a film shows Resume even without a stream,
// while a series needs an entry whose episode id is found in its seasons. Without one, the item's
// own stream decides. Button and request are separate decisions: for a film with an entry and no
// stream the button is Resume, yet resumeRequest gives nothing.
TEST(ItemDetailRules, PlayDecision)
{
    struct Case {
        const char* what;
        ItemDetail detail;
        std::optional<ContinueWatchingItem> entry;
        PlayButton expected;
    };
    const Case cases[] = {
        {"no entry, film with stream", detailFilm(), std::nullopt, PlayButton::Watch},
        {"no entry, film without stream", detailFilm(std::nullopt), std::nullopt, PlayButton::None},
        {"no entry, series", detailSeries(), std::nullopt, PlayButton::None},
        {"entry, film with stream", detailFilm(), entry("m1"), PlayButton::Resume},
        {"entry, film without stream", detailFilm(std::nullopt), entry("m1"), PlayButton::Resume},
        {"entry, series, episode found", detailSeries(), entry("s1", "e3"), PlayButton::Resume},
        {"entry, series, episode not found", detailSeries(), entry("s1", "gone"), PlayButton::None},
        {"entry, series, no episode", detailSeries(), entry("s1"), PlayButton::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playButtonFor(c.detail, c.entry), c.expected) << c.what;
}

TEST(ItemDetailRules, EntryIsTheFirstOfTheItem)
{
    // Two entries share the id "s1", and the earlier one in the list wins, so its episode is "e2";
    // "other" shows that an entry of another item is passed over.
    const QList<ContinueWatchingItem> list = {entry("other", "x"), entry("s1", "e2"), entry("s1", "e3")};
    EXPECT_EQ(continueWatchingEntryFor(list, "s1")->episodeId, "e2");
    EXPECT_FALSE(continueWatchingEntryFor(list, "none"));
}

TEST(ItemDetailRules, FilmRequests)
{
    const std::optional<PlayerRouteArgs> watch = watchRequest(detailFilm());
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->title, "Le Film");
    EXPECT_EQ(watch->streamUrl, "/stream/m1");
    EXPECT_EQ(watch->mediaItemId, "m1");
    EXPECT_EQ(watch->cast->size(), 1);
    EXPECT_FALSE(watch->startPositionSeconds);
    // An optional tests true when it is set, so this one condition checks that the five episode
    // and series fields are absent.
    EXPECT_FALSE(watch->episodeId || watch->episodeList || watch->episodeIndex || watch->seriesId ||
        watch->seriesTitle);

    const std::optional<PlayerRouteArgs> resume = resumeRequest(detailFilm(), entry("m1"));
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->mediaItemId, "m1");
    EXPECT_EQ(resume->startPositionSeconds, 754);
    EXPECT_FALSE(resume->episodeId);

    // A film without a stream resumes nothing; no entry, nothing.
    EXPECT_FALSE(resumeRequest(detailFilm(std::nullopt), entry("m1")));
    EXPECT_FALSE(resumeRequest(detailFilm(), std::nullopt));
    EXPECT_FALSE(watchRequest(detailFilm(std::nullopt)));
}

// The entry's episode id is looked up across the seasons: "e3" supplies the title and the stream.
// The list is flattened in season order, e1, e2, e3, so the index counts from zero over the whole
// series and is 2. The series id goes into seriesId, and mediaItemId stays unset.
TEST(ItemDetailRules, EpisodeRequest)
{
    const std::optional<PlayerRouteArgs> args = resumeRequest(detailSeries(), entry("s1", "e3"));
    ASSERT_TRUE(args);
    EXPECT_EQ(args->title, "La Série — S02E01 Retour");
    EXPECT_EQ(args->streamUrl, "/stream/e3");
    EXPECT_EQ(args->episodeId, "e3");
    ASSERT_TRUE(args->episodeList);
    QStringList ids;
    for (const EpisodeInfo& e : *args->episodeList)
        ids << e.id;
    EXPECT_EQ(ids, QStringList({"e1", "e2", "e3"}));
    EXPECT_EQ(args->episodeIndex, 2);
    EXPECT_EQ(args->seriesId, "s1");
    EXPECT_EQ(args->seriesTitle, "La Série");
    EXPECT_EQ(args->startPositionSeconds, 754);
    EXPECT_FALSE(args->mediaItemId);
}

// Both parts are trimmed, a blank name counts as no name, and an empty series title takes its dash
// with it. Season 1, episode 1 becomes S01E01, each number padded to two digits.
TEST(ItemDetailRules, PlaybackTitles)
{
    struct Case {
        QString detailSeries;
        std::optional<QString> name;
        QString expected;
    };
    const Case cases[] = {
        {"La Série", QStringLiteral("Début"), "La Série — S01E01 Début"},
        {"La Série", std::nullopt, "La Série — S01E01"},
        {"La Série", QStringLiteral("   "), "La Série — S01E01"},
        {"  La Série ", QStringLiteral(" Début "), "La Série — S01E01 Début"},
        {"", QStringLiteral("Début"), "S01E01 Début"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(episodePlaybackTitle(c.detailSeries, detailEpisode("e", 1, 1, c.name)), c.expected)
            << c.expected.toStdString();
}

TEST(ItemDetailRules, EpisodeCountsAndVotes)
{
    EXPECT_EQ(episodeCountLabel(0), "0 épisode");
    EXPECT_EQ(episodeCountLabel(1), "1 épisode");
    EXPECT_EQ(episodeCountLabel(2), "2 épisodes");
    EXPECT_EQ(voteAverageLabel(7.44), "7.4");
    EXPECT_EQ(voteAverageLabel(8), "8.0");
}

// Case and outer blanks do not matter (" pg-13 " gives -13), but the separator does: "TV 14" and
// "TV_14" are not recognised. Unrecognised texts, an empty text and a missing rating share the
// label NC; "0" reads as TP, while "8" is not accepted as an age.
TEST(ItemDetailRules, ContentRatingLabels)
{
    struct Case {
        std::optional<QString> rating;
        const char* label;
    };
    const Case cases[] = {
        {QStringLiteral("tv-ma"), "-18"},
        {QStringLiteral("Tous publics"), "TP"},
        {QStringLiteral("12+"), "-12"},
        {QStringLiteral("-12"), "-12"},
        {QStringLiteral("0"), "TP"},
        {QStringLiteral("TV 14"), "NC"},
        {QStringLiteral("TV_14"), "NC"},
        {QStringLiteral("8"), "NC"},
        {QStringLiteral(""), "NC"},
        {std::nullopt, "NC"},
        {QStringLiteral("21"), "-21"},
        {QStringLiteral(" pg-13 "), "-13"},
        {QStringLiteral("TV-Y7-FV"), "-7"},
        {QStringLiteral("R"), "-17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contentRatingLabel(c.rating), c.label) << c.rating.value_or("(none)").toStdString();
}

TEST(ItemDetailRules, ContentRatingBadgeTexts)
{
    struct Case {
        QVariant rating;
        const char* label;
        bool round;
        QString explanation;
    };
    const Case cases[] = {
        {QStringLiteral("-12"), "-12", true, QStringLiteral("Classification d’âge : 12 ans et plus")},
        {QStringLiteral("16"), "-16", true, QStringLiteral("Classification d’âge : 16 ans et plus")},
        {QStringLiteral("G"), "TP", false, QStringLiteral("Classification d’âge : tous publics")},
        {QVariant(), "NC", false, QStringLiteral("Classification d’âge non renseignée")},
    };
    for (const Case& c : cases) {
        // The badge is round for the age labels and not for TP or NC. The rating arrives as a
        // QVariant, and an invalid one stands for no rating: "16" gives -16 and "16 ans et plus",
        // QVariant() gives NC.
        ContentRatingState badge;
        badge.setRating(c.rating);
        EXPECT_EQ(badge.label(), c.label);
        EXPECT_EQ(badge.round(), c.round) << c.label;
        EXPECT_EQ(badge.explanation(), c.explanation);
    }
}
