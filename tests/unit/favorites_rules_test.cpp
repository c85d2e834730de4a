// The favorites page's rules: the split into rows, the labels, the layout,
// the player request and the optimistic removals.
#include "screens/catalog/favorites_screen.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Fills `id` and leaves `episodeId` unset, which is what favoriteIdsOf expects of an entry that is
// not an episode. The default title serves the cases that never look at it.
FavoriteEntry item(QString id, QString type, QString title = "T")
{
    FavoriteEntry e;
    e.kind = "ITEM";
    e.id = id;
    e.type = type;
    e.title = title;
    return e;
}

// The id goes into `episodeId`, while the series id goes into `mediaItemId`. Optional arguments
// let a case drop the series, title or season on its own. The poster address is built from the id,
// so a test can tell which episode gave a group its picture.
FavoriteEntry episode(QString id, std::optional<QString> series, std::optional<QString> seriesTitle,
    std::optional<qint64> season, std::optional<qint64> number, std::optional<QString> name = {})
{
    FavoriteEntry e;
    e.kind = "EPISODE";
    e.episodeId = id;
    e.mediaItemId = series;
    e.seriesTitle = seriesTitle;
    e.seasonNumber = season;
    e.episodeNumber = number;
    e.episodeName = name;
    e.posterUrl = "http://img/" + id;
    return e;
}

// Reads whichever optional matches the entry's kind without checking it, so it suits only entries
// that have that id set, as those from item() and episode() do.
QStringList favoriteIdsOf(const QList<FavoriteEntry>& entries)
{
    QStringList ids;
    for (const FavoriteEntry& e : entries)
        ids << (e.isEpisode() ? *e.episodeId : *e.id);
    return ids;
}

TEST(FavoritesSplit, GroupsSortsAndLeavesOutWhatHasNoRow)
{
    // The entries are out of order on purpose. In series s1 the season and number pairs arrive as
    // (2,1), (1,10), (1,2) and must come out as e2, e1, e3: numbers compare as numbers, so 2 comes
    // before 10.
    const QList<FavoriteEntry> entries = {
        item("m1", "MOVIE"),
        episode("e3", "s1", "Bravo", 2, 1),
        item("x1", "COLLECTION"),
        episode("e1", "s1", "Bravo", 1, 10),
        item("m2", "movie"), // lower-case type still a film
        episode("e2", "s1", "Bravo", 1, 2),
        episode("e4", "s2", "alpha", std::nullopt, 3), // missing season counts as 0
        episode("e5", "s2", "alpha", 0, 1),
        episode("e6", std::nullopt, "charlie", 1, 1), // keyed by its title
        episode("e7", std::nullopt, std::nullopt, 1, 1), // no key: not shown
        item("t1", "SERIES"),
    };
    const FavoritesSplit split = splitFavorites(entries);
    EXPECT_EQ(favoriteIdsOf(split.films), QStringList({"m1", "m2"}));
    EXPECT_EQ(favoriteIdsOf(split.series), QStringList({"t1"}));
    // An ASSERT, because the indexing below would run past the end if a group were missing.
    ASSERT_EQ(split.groups.size(), 3);
    // Ordered by series title without regard to case.
    EXPECT_EQ(split.groups[0].key, "s2");
    // Both episodes count as season 0, so the episode number decides: e5 (1) before e4 (3).
    EXPECT_EQ(favoriteIdsOf(split.groups[0].episodes), QStringList({"e5", "e4"}));
    EXPECT_EQ(split.groups[1].key, "s1");
    EXPECT_EQ(favoriteIdsOf(split.groups[1].episodes), QStringList({"e2", "e1", "e3"}));
    // The picture comes from the first episode after sorting, e2, and not from e3, which was first
    // in the input.
    EXPECT_EQ(split.groups[1].posterUrl().toString(), "http://img/e2");
    EXPECT_EQ(split.groups[2].key, "charlie");
}

TEST(FavoritesLabels, CardsGroupsAndPlayerTitle)
{
    const FavoriteEntry named = episode("e1", "s1", "Dark", 1, 2, "Mensonges");
    const FavoriteEntry unnamed = episode("e2", "s1", "Dark", 10, 3);
    const FavoriteEntry film = item("m1", "MOVIE", "Heat");
    const struct {
        FavoriteEntry entry;
        QString title, subtitle, playerTitle;
    } cases[] = {
        {named, "Dark", "S01E02 — Mensonges", "Dark — S01E02 Mensonges"},
        {unnamed, "Dark", "S10E03", "Dark — S10E03"},
        {film, "Heat", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(favoriteTitleLabel(c.entry), c.title);
        EXPECT_EQ(favoriteSubtitleLabel(c.entry), c.subtitle);
        // The film row never reaches favoritePlayRequest, so its empty player title is only a
        // filler.
        if (c.entry.isEpisode()) {
            EXPECT_EQ(favoritePlayRequest(c.entry).title, c.playerTitle);
        }
    }
    FavoriteEntry playable = named;
    playable.streamUrl = "/stream/e1";
    const PlayerRouteArgs request = favoritePlayRequest(playable);
    EXPECT_EQ(request.episodeId, "e1");
    EXPECT_EQ(request.seriesId, "s1");
    EXPECT_EQ(request.seriesTitle, "Dark");
    EXPECT_EQ(request.streamUrl, "/stream/e1");
    // `mediaItemId` must stay unset although the entry has one: that value, "s1", travels as
    // `seriesId` instead.
    EXPECT_FALSE(
        request.mediaItemId || request.episodeList || request.episodeIndex || request.startPositionSeconds);

    EXPECT_EQ(favoriteEpisodeCountLabel(1), "1 épisode favori");
    EXPECT_EQ(favoriteEpisodeCountLabel(3), "3 épisodes favoris");
    EXPECT_EQ(FavoriteEpisodeGroup{}.title(), "Série");

    // 599 and 600 pin both sides of the width limit, where all four values change together.
    EXPECT_EQ(favoritesLayout(599), (FavoritesLayout{true, 126, 239, 16}));
    EXPECT_EQ(favoritesLayout(600), (FavoritesLayout{false, 150, 275, 24}));
}

// Searches the shown entries only, so a token has to be fetched before beginRemoval hides its
// entry; 0 means not found.
FavoritesList::Token tokenOf(const FavoritesList& list, const QString& id)
{
    for (const auto& shown : list.shown())
        if (shown.entry.id == id)
            return shown.token;
    return 0;
}

TEST(FavoritesRemoval, AFailureRestoresOnlyItsOwnEntryInPlace)
{
    const QList<FavoriteEntry> loaded = {item("a", "MOVIE"), item("b", "MOVIE"), item("c", "MOVIE")};
    FavoritesList list;
    list.replace(loaded);
    const auto a = tokenOf(list, "a");
    const auto b = tokenOf(list, "b");
    ASSERT_TRUE(list.beginRemoval(a));
    ASSERT_TRUE(list.beginRemoval(b));
    EXPECT_EQ(favoriteIdsOf(list.entries()), QStringList({"c"}));
    EXPECT_FALSE(list.beginRemoval(a)); // already hidden

    // The answers come in the opposite order to the requests. Only `a` returns, ahead of `c`,
    // while `b` stays gone.
    list.removalSucceeded(b);
    list.removalFailed(a);
    EXPECT_EQ(favoriteIdsOf(list.entries()), QStringList({"a", "c"}));
}

TEST(FavoritesRemoval, AListLoadedDuringARemovalKeepsTheEntryHidden)
{
    FavoritesList list;
    list.replace({item("a", "MOVIE"), item("b", "MOVIE"), item("c", "MOVIE")});
    const auto b = tokenOf(list, "b");
    ASSERT_TRUE(list.beginRemoval(b));

    // The new list still contains `b`, whose removal is unanswered. The token taken before this
    // replace must still work afterwards, as removalFailed(b) relies on it.
    list.replace({item("a", "MOVIE"), item("b", "MOVIE"), item("c", "MOVIE"), item("d", "MOVIE")});
    EXPECT_EQ(favoriteIdsOf(list.entries()), QStringList({"a", "c", "d"}));

    // The failure puts it back before what followed it, also in the new list.
    list.removalFailed(b);
    EXPECT_EQ(favoriteIdsOf(list.entries()), QStringList({"a", "b", "c", "d"}));

    // Once it succeeded, a later list is shown as it comes.
    const auto c = tokenOf(list, "c");
    ASSERT_TRUE(list.beginRemoval(c));
    list.removalSucceeded(c);
    list.replace({item("a", "MOVIE"), item("b", "MOVIE"), item("d", "MOVIE")});
    EXPECT_EQ(favoriteIdsOf(list.entries()), QStringList({"a", "b", "d"}));
}

} // namespace
