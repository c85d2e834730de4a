/*
 * Tests reading a library item and a detailed item from JSON, the labels derived from them, and
 * their use in QML. Helper functions build a complete JSON object on each call, and table rows
 * then change a small part of it, so a failing row points to the key at fault. The detail object
 * nests seasons with episodes, cast, a saga and suggestions; a fault deep inside fails the whole
 * read, and the error names the path to it. The label tests fill the structs directly, without
 * JSON, while the QML test reads the same detail object and evaluates expressions against it.
 */
#include "model_reading.h"

#include "models/media_models.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// The object carries unknownKey in the rows that read as well, which shows that keys the reader
// doesn't know are ignored, even when they hold nested values.
Json itemJson()
{
    return Json::parse(R"({
        "id": "m1", "type": "MOVIE", "title": "Inception", "year": 2010,
        "posterUrl": "https://image.tmdb.org/t/p/w500/p.jpg", "matchStatus": "MATCHED",
        "genres": ["Action", "Science-Fiction"], "isLocked": true, "voteAverage": 8.4,
        "runtimeMinutes": 148, "libraryId": "l1", "libraryName": "Films", "playCount": 3,
        "contentRating": "12", "unknownKey": {"x": [1, 2]}
    })");
}

// The id is made from both numbers, so (1, 9) gives "e1-9". The key isFavorite is left out, and
// the detail test relies on that to see it default to false.
Json episodeJson(int season, int number)
{
    return Json{{"id", "e" + std::to_string(season) + "-" + std::to_string(number)}, {"seasonNumber", season},
        {"episodeNumber", number}, {"streamUrl", "/stream/e"}, {"name", "Pilote"}, {"airDate", "2008-01-20"},
        {"watched", true}};
}

// The gaps sit in the second entries: cast member B has a null character and no profileUrl, the
// second saga film has no localId, and season 2 has no episodes. Rows and checks reach these
// entries by index, so reordering a list changes what they test.
Json detailJson()
{
    Json j = Json::parse(R"({
        "id": "s1", "type": "SERIES", "title": "Les Voisins", "originalTitle": "The Neighbours",
        "matchStatus": "MATCHED", "year": 2008, "contentRating": "16", "overview": "…",
        "runtimeMinutes": 45, "genres": ["Drame"], "tagline": "t", "voteAverage": 9,
        "backdropUrl": "/b.jpg", "isFavorite": true, "imdbId": "tt1", "tmdbSeriesStatus": null,
        "cast": [{"name": "A", "character": "Walt", "profileUrl": "/a.jpg"}, {"name": "B", "character": null}],
        "saga": {"name": "Saga", "movies": [{"title": "Un", "tmdbId": 10, "localId": "m9", "isCurrent": true},
                                            {"title": "Deux", "tmdbId": 11, "year": 2012}]},
        "suggestions": [{"id": "x1", "title": "Autre", "year": 2001}]
    })");
    // The episodes are numbered 1 and 9 so that position and number differ: episodes[1] must give
    // S01E09, which shows that the code comes from episodeNumber and not from the index.
    j["seasons"] = Json::array(
        {Json{{"seasonNumber", 1}, {"episodes", Json::array({episodeJson(1, 1), episodeJson(1, 9)})}},
            Json{{"seasonNumber", 2}, {"posterUrl", "/s2.jpg"}}});
    return j;
}

} // namespace

// For year, absent and null both mean no value, but a value that is present must be an integer, so
// 2010.0 and "2010" fail. The key voteAverage takes whole and fractional numbers alike. Keys that
// are checked but not kept, such as playCount, can still fail the whole item.
TEST(LibraryItemFromJson, Table)
{
    const std::vector<Row<LibraryItem>> rows = {
        {"full object", {}, Outcome::Reads,
            [](const LibraryItem& i) {
                EXPECT_EQ(i.id, "m1");
                EXPECT_EQ(i.year, 2010);
                EXPECT_EQ(i.genres, QStringList({"Action", "Science-Fiction"}));
                EXPECT_TRUE(i.isLocked);
                EXPECT_EQ(i.voteAverage, 8.4);
                EXPECT_EQ(i.runtimeMinutes, 148);
                // This depends on the exact text SERIES. The rows with another type show that
                // "series" in lower case reads without error yet doesn't count as a series.
                EXPECT_FALSE(i.isSeries());
            }},
        {"without matchStatus", drop("matchStatus"), Outcome::TypeError},
        {"matchStatus null", set("matchStatus", nullptr), Outcome::TypeError},
        {"id a number", set("id", 1), Outcome::TypeError},
        {"without the four optional values",
            [](Json& j) {
                for (const char* k : {"year", "posterUrl", "voteAverage", "runtimeMinutes"})
                    j.erase(k);
            },
            Outcome::Reads,
            [](const LibraryItem& i) {
                // One check covers four optionals: the expression is true as soon as one of them
                // holds a value.
                EXPECT_FALSE(i.year || i.posterUrl || i.voteAverage || i.runtimeMinutes);
            }},
        {"year 2010.0", set("year", 2010.0), Outcome::TypeError},
        {"year as a text", set("year", "2010"), Outcome::TypeError},
        {"year null", set("year", nullptr), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_FALSE(i.year); }},
        {"voteAverage integer", set("voteAverage", 7), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_EQ(i.voteAverage, 7.0); }},
        {"voteAverage 7.25", set("voteAverage", 7.25), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_EQ(i.voteAverage, 7.25); }},
        {"voteAverage text", set("voteAverage", "7"), Outcome::TypeError},
        {"playCount a text (validated, not kept)", set("playCount", "3"), Outcome::TypeError},
        {"playCount 3.0", set("playCount", 3.0), Outcome::TypeError},
        {"without playCount", drop("playCount"), Outcome::Reads},
        {"libraryName a number", set("libraryName", 4), Outcome::TypeError},
        {"contentRating null", set("contentRating", nullptr), Outcome::Reads},
        {"without genres", drop("genres"), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_TRUE(i.genres.isEmpty()); }},
        {"genre not a text", set("genres", Json::array({"a", 1})), Outcome::TypeError},
        {"genres an object", set("genres", Json::object()), Outcome::TypeError},
        {"isLocked null", set("isLocked", nullptr), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_FALSE(i.isLocked); }},
        {"isLocked a text", set("isLocked", "true"), Outcome::TypeError},
        {"type SERIES", set("type", "SERIES"), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_TRUE(i.isSeries()); }},
        {"type series in lower case", set("type", "series"), Outcome::Reads,
            [](const LibraryItem& i) { EXPECT_FALSE(i.isSeries()); }},
    };
    runRows(itemJson(), rows);
}

// For seasons, null gives an empty list and a null saga gives none, but a container of the wrong
// kind fails. A nested entry that lacks a required key is not left out of its list; it fails the
// entire detail. Unlike the optional texts, originalTitle may be neither absent nor null.
TEST(ItemDetailFromJson, Table)
{
    const std::vector<Row<ItemDetail>> rows = {
        {"full object", {}, Outcome::Reads,
            [](const ItemDetail& d) {
                EXPECT_TRUE(d.isSeries());
                // The two size checks use ASSERT because the lines after them index into these
                // lists. A failure leaves only this lambda.
                ASSERT_EQ(d.seasons.size(), 2);
                ASSERT_EQ(d.seasons[0].episodes.size(), 2);
                EXPECT_EQ(d.seasons[0].episodes[1].code(), "S01E09");
                EXPECT_EQ(d.seasons[0].episodes[1].airDate, "2008-01-20");
                EXPECT_TRUE(d.seasons[0].episodes[1].watched);
                EXPECT_FALSE(d.seasons[0].episodes[1].isFavorite);
                // Season 2 has no episodes key, which reads as an empty list.
                EXPECT_TRUE(d.seasons[1].episodes.isEmpty());
                EXPECT_EQ(d.seasons[1].label(), "Saison 2");
                EXPECT_EQ(d.voteAverage, 9.0);
                ASSERT_EQ(d.cast.size(), 2);
                EXPECT_EQ(d.cast[0].character, "Walt");
                // A null character becomes an empty text, whereas the absent profileUrl on the
                // next line stays an empty optional. Code that shows the cast has to treat the two
                // differently.
                EXPECT_EQ(d.cast[1].character, "");
                EXPECT_FALSE(d.cast[1].profileUrl);
                ASSERT_TRUE(d.saga);
                EXPECT_EQ(d.saga->movies.size(), 2);
                EXPECT_EQ(d.saga->movies[0].localId, "m9");
                EXPECT_TRUE(d.saga->movies[0].isCurrent);
                EXPECT_FALSE(d.saga->movies[1].localId);
                EXPECT_EQ(d.suggestions.size(), 1);
                EXPECT_TRUE(d.isFavorite);
                EXPECT_FALSE(d.isLocked);
                // The detail object has no streamUrl of its own and may go without one; its
                // episodes may not, as a row below shows.
                EXPECT_FALSE(d.streamUrl);
            }},
        {"without originalTitle", drop("originalTitle"), Outcome::TypeError},
        {"originalTitle null", set("originalTitle", nullptr), Outcome::TypeError},
        {"without matchStatus", drop("matchStatus"), Outcome::TypeError},
        {"without imdbId", drop("imdbId"), Outcome::Reads},
        {"imdbId a number", set("imdbId", 1), Outcome::TypeError},
        {"tmdbSeriesStatus a flag", set("tmdbSeriesStatus", true), Outcome::TypeError},
        {"year 2010.0", set("year", 2010.0), Outcome::TypeError},
        {"episode without streamUrl fails the detail",
            [](Json& j) { j["seasons"][0]["episodes"][1].erase("streamUrl"); }, Outcome::TypeError},
        {"episode without episodeNumber",
            [](Json& j) { j["seasons"][0]["episodes"][0].erase("episodeNumber"); }, Outcome::TypeError},
        {"episode number 2.0", [](Json& j) { j["seasons"][0]["episodes"][0]["episodeNumber"] = 2.0; },
            Outcome::TypeError},
        {"episode not an object", [](Json& j) { j["seasons"][0]["episodes"][0] = "e1"; }, Outcome::TypeError},
        {"season without seasonNumber", [](Json& j) { j["seasons"][1].erase("seasonNumber"); },
            Outcome::TypeError},
        {"seasons null", set("seasons", nullptr), Outcome::Reads,
            [](const ItemDetail& d) { EXPECT_TRUE(d.seasons.isEmpty()); }},
        {"seasons an object", set("seasons", Json::object()), Outcome::TypeError},
        {"saga null", set("saga", nullptr), Outcome::Reads,
            [](const ItemDetail& d) { EXPECT_FALSE(d.saga); }},
        {"saga a list", set("saga", Json::array()), Outcome::TypeError},
        {"saga without movies", set("saga", Json{{"name", "S"}}), Outcome::Reads,
            [](const ItemDetail& d) {
                // A saga that has a name but no movies key still counts as a saga, with an empty
                // list.
                ASSERT_TRUE(d.saga);
                EXPECT_TRUE(d.saga->movies.isEmpty());
            }},
        {"saga film without tmdbId", [](Json& j) { j["saga"]["movies"][1].erase("tmdbId"); },
            Outcome::TypeError},
        {"saga film tmdbId null", [](Json& j) { j["saga"]["movies"][1]["tmdbId"] = nullptr; },
            Outcome::TypeError},
        {"cast entry without name", [](Json& j) { j["cast"][1].erase("name"); }, Outcome::TypeError},
        {"suggestion without title", [](Json& j) { j["suggestions"][0].erase("title"); }, Outcome::TypeError},
        {"isFavorite missing", drop("isFavorite"), Outcome::Reads,
            [](const ItemDetail& d) { EXPECT_FALSE(d.isFavorite); }},
    };
    runRows(detailJson(), rows);
}

// The path in the error starts at the root, joins keys with dots and gives list positions as
// zero-based indexes. The second episode of the first season is therefore seasons[0].episodes[1].
TEST(ItemDetailFromJson, ANestedFailureNamesItsPlace)
{
    Json j = detailJson();
    j["seasons"][0]["episodes"][1].erase("streamUrl");
    const auto r = readAs<ItemDetail>(j);
    // Only the path is searched for, so the wording around it may change. The full message is
    // printed if the search fails.
    EXPECT_NE(r.error.find("seasons[0].episodes[1].streamUrl"), std::string::npos) << r.error;
    // A fresh object is needed: the old one still lacks the episode's streamUrl, and that failure
    // could be reported in place of the saga's.
    j = detailJson();
    j["saga"]["movies"][1].erase("tmdbId");
    EXPECT_NE(readAs<ItemDetail>(j).error.find("saga.movies[1].tmdbId"), std::string::npos);
}

// An absent runtime and 0 both give no label. Below 60 the label is the minutes with "min"; from
// 60 on it is the hours, "h" and the remaining minutes padded to two digits. So 65 is 1 hour and 5
// minutes, "1h05", and 630 is 10 hours and 30 minutes, "10h30".
TEST(MediaLabels, RuntimeLabel)
{
    const std::pair<std::optional<qint64>, std::optional<QString>> cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {5, "5min"},
        {45, "45min"},
        {59, "59min"},
        {60, "1h00"},
        {65, "1h05"},
        {125, "2h05"},
        {120, "2h00"},
        {630, "10h30"},
    };
    for (const auto& [minutes, label] : cases) {
        ItemDetail d;
        d.runtimeMinutes = minutes;
        // In the failure message, -1 stands for an absent runtime.
        EXPECT_EQ(d.runtimeLabel(), label) << minutes.value_or(-1);
    }
}

// Padding to two digits sets a least width and cuts nothing: 9 becomes 09 and 0 becomes 00, but
// 123 and 100 stay whole. The season label isn't padded, so season 1 is "Saison 1".
TEST(MediaLabels, EpisodeCodeAndSeasonLabel)
{
    const std::tuple<qint64, qint64, const char*> codes[] = {
        {1, 5, "S01E05"}, {12, 123, "S12E123"}, {0, 0, "S00E00"}, {1, 9, "S01E09"}, {100, 10, "S100E10"}};
    for (const auto& [season, number, code] : codes) {
        EpisodeInfo e;
        e.seasonNumber = season;
        e.episodeNumber = number;
        EXPECT_EQ(e.code(), code);
    }
    SeasonInfo s;
    // Only the first element spells out std::pair: the compiler deduces the type of the list from
    // it and converts the other braces to that type.
    for (const auto& [n, label] : {std::pair{1, "Saison 1"}, {12, "Saison 12"}, {0, "Saison 0"}}) {
        s.seasonNumber = n;
        EXPECT_EQ(s.label(), label);
    }
}

// Binds a detail as a context property and reads it as a view would. Derived values such as code
// and label are used as properties, without parentheses, and empty optionals must arrive as
// undefined.
TEST(MediaModelsInQml, FieldsListsAndDerivedValuesAreReadable)
{
    const auto detail = readAs<ItemDetail>(detailJson()).value;
    // Stops here if the read failed, because the value is dereferenced below.
    ASSERT_TRUE(detail);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("detail", QVariant::fromValue(*detail));
    // Absent values are compared with undefined inside the expression. Evaluated alone they would
    // give an invalid QVariant, whose toString is an empty text, the same as for a character that
    // is really empty.
    const std::pair<const char*, QVariant> cases[] = {
        {"detail.title", "Les Voisins"},
        {"detail.isSeries", true},
        {"detail.runtimeLabel", "45min"},
        {"detail.year", 2008},
        {"detail.streamUrl === undefined", true},
        {"detail.seasons.length", 2},
        {"detail.seasons[0].episodes[1].code", "S01E09"},
        {"detail.seasons[1].label", "Saison 2"},
        {"detail.saga.movies[0].localId", "m9"},
        {"detail.saga.movies[1].localId === undefined", true},
        {"detail.cast[1].character", ""},
        {"detail.genres[0]", "Drame"},
    };
    for (const auto& [expression, expected] : cases) {
        QQmlExpression e(engine.rootContext(), nullptr, QString::fromLatin1(expression));
        const QVariant value = e.evaluate();
        // Reading an unknown property in QML only yields undefined, so this catches expressions
        // that throw, for instance by indexing into an undefined list.
        EXPECT_FALSE(e.hasError()) << expression << " " << e.error().toString().toStdString();
        // Comparing as text makes the numeric type irrelevant: the year is "2008" whether the
        // engine returns an int or a double, and a boolean becomes "true".
        EXPECT_EQ(value.toString(), expected.toString()) << expression;
    }
}
