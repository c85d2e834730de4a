// The administrator tools' pure rules: the whole-number parse of the TMDB id
// and the year, the genres split, and the refresh messages.
#include "screens/catalog/admin_tools.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(AdminTools, WholeNumberParse)
{
    // Spaces around the number are dropped, but one inside it refuses the text. The two long rows
    // sit on either side of the largest qint64: one more gives no value instead of wrapping round.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"1399", 1399},
        {"  1399  ", 1399},
        {"+12", 12}, // a sign is part of a whole number
        {"-5", -5},
        {"0", 0},
        {"9223372036854775807", INT64_C(9223372036854775807)},
        {"9223372036854775808", std::nullopt}, // beyond 64 bits
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1 399", std::nullopt},
        {"0x1F", std::nullopt},
        {"1.5", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
    };
    // Comparing optionals keeps a parsed 0 apart from a refused text, which has no value at all.
    for (const auto& c : cases)
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(AdminTools, GenresSplitAtCommas)
{
    // Pieces are trimmed and then dropped when empty: "Action, , Aventure," gives four pieces, of
    // which two remain. Spaces and hyphens inside a genre are kept.
    const struct {
        const char* text;
        QStringList genres;
    } cases[] = {
        {"Action, , Aventure,", {"Action", "Aventure"}},
        {"  Drame  ", {"Drame"}},
        {"", {}},
        {" , ,", {}},
        {"Science-fiction,Comédie dramatique", {"Science-fiction", "Comédie dramatique"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseGenres(QString::fromUtf8(c.text)), c.genres) << c.text;
}

TEST(AdminTools, RefreshMessages)
{
    const QString title = QStringLiteral("Dune");
    // A count of zero leaves its part out of the message, so 0 and 0 give the bare sentence.
    EXPECT_EQ(seriesRefreshMessage(title, 2, 0), QStringLiteral("\"Dune\" actualisé — 2 ajouté(s)."));
    EXPECT_EQ(seriesRefreshMessage(title, 0, 1), QStringLiteral("\"Dune\" actualisé — 1 supprimé(s)."));
    EXPECT_EQ(seriesRefreshMessage(title, 0, 0), QStringLiteral("\"Dune\" actualisé."));
    // Whether the optional holds a value picks the sentence; the address itself does not appear in
    // it.
    EXPECT_EQ(
        filmRefreshMessage(title, QStringLiteral("https://p/d.jpg")), QStringLiteral("\"Dune\" actualisé."));
    EXPECT_EQ(filmRefreshMessage(title, std::nullopt), QStringLiteral("Aucune correspondance trouvée."));
}
