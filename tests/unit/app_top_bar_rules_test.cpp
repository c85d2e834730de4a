// The top bar's pure rules: the layout choice, the query that starts a
// search, the split of the results, their headers and texts.
#include "screens/catalog/app_top_bar.h"

#include <gtest/gtest.h>

using namespace velmora;

// The test is a strict less-than on the smaller of the two sides, so orientation does not matter.
// 2000x599.5 is narrow because 599.5 is under 600, while 600x600 sits on the limit and stays wide.
// Sizes are QSizeF, so fractions count.
TEST(AppTopBarRules, NarrowWhenTheSmallerSideIsUnder600)
{
    const struct {
        QSizeF window;
        bool narrow;
    } cases[] = {
        {{1280, 720}, false},
        {{900, 560}, true},
        {{600, 600}, false},
        {{599, 1200}, true},
        {{2000, 599.5}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topBarIsNarrow(c.window), c.narrow) << c.window.width() << "x" << c.window.height();
}

// Length is counted after trimming the ends only: "m a" keeps its inner space and qualifies. It is
// also counted in characters, not UTF-8 bytes, so "é" (two bytes, one character) is too short.
TEST(AppTopBarRules, ASearchNeedsTwoCharactersOnceTrimmed)
{
    const struct {
        const char* query;
        bool qualifies;
    } cases[] = {
        {"", false},
        {"m", false},
        {"  m  ", false},
        {"\tm\n", false},
        {"ma", true},
        {" ma", true},
        {"m a", true},
        {"é", false},
        {"éa", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchQualifies(QString::fromUtf8(c.query)), c.qualifies) << c.query;
}

TEST(AppTopBarRules, SplitsFilmsFromSeriesInTheServersOrder)
{
    const auto item = [](const char* id, const char* type) {
        LibraryItem i;
        i.id = QString::fromUtf8(id);
        i.type = QString::fromUtf8(type);
        return i;
    };
    // The two types are interleaved so that the expected lists prove each half keeps its relative
    // order.
    const SearchSplit split = splitSearchResults({item("a", "MOVIE"), item("b", "SERIES"), item("c", ""),
        item("d", "series"), item("e", "SERIES"), item("f", "MOVIE")});
    QStringList films, series;
    for (const auto& i : split.films)
        films << i.id;
    for (const auto& i : split.series)
        series << i.id;
    // Only the exact "SERIES" is a series; every other type is a film.
    EXPECT_EQ(films, QStringList({"a", "c", "d", "f"}));
    EXPECT_EQ(series, QStringList({"b", "e"}));
    EXPECT_TRUE(splitSearchResults({}).films.isEmpty());
}

TEST(AppTopBarRules, HeadersAndTexts)
{
    EXPECT_EQ(searchRowHeader(QStringLiteral("Films"), 3), "Films (3)");
    EXPECT_EQ(searchRowHeader(QStringLiteral("Séries"), 120), "Séries (120)");
    // The query is quoted as typed here, leading space included, whereas topBarTitle trims it.
    EXPECT_EQ(noSearchResultText(QStringLiteral(" zz")), "Aucun résultat pour \" zz\".");
    // At 560 wide: 560 - 32 - 14 = 514, halved to 257 for each tile, and 257 / 0.62 gives a height
    // of about 414.5.
    const QSizeF tile = narrowResultTileSize(560);
    EXPECT_DOUBLE_EQ(tile.width(), (560 - 32 - 14) / 2.0);
    EXPECT_DOUBLE_EQ(tile.height(), tile.width() / 0.62);
    // 10 - 32 - 14 is negative, so the width is held at zero instead of becoming an invalid size.
    EXPECT_DOUBLE_EQ(narrowResultTileSize(10).width(), 0.0);
}

TEST(AppTopBarRules, TheTitleNamesTheSearchWhileResultsShow)
{
    // The flag decides between the two titles, not the query alone: "ma" gives either one
    // depending on resultsShown.
    const struct {
        const char* query;
        bool resultsShown;
        const char* title;
    } cases[] = {
        {"", false, "Mes favoris"}, {"m", false, "Mes favoris"}, {"ma", true, "Résultats pour \"ma\""},
        {"  mad men ", true, "Résultats pour \"mad men\""},
        {"ma", false, "Mes favoris"}, // dismissed: the page's own title again
    };
    for (const auto& c : cases)
        EXPECT_EQ(topBarTitle(QStringLiteral("Mes favoris"), QString::fromUtf8(c.query), c.resultsShown),
            QString::fromUtf8(c.title))
            << c.query;
}
