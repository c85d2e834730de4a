/*
 * Pins down how three records are read from JSON: which keys are required, which fall back to a
 * default and which types are refused. The tables start from a valid object and go through
 * runRows, one edit per row. The comma-separated library ids have a loop of their own, since there
 * the input value and the resulting list are what vary. Display texts built from a record are
 * checked in the same rows as the reading.
 */
#include "model_reading.h"

#include "models/profile_models.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

TEST(ProfileFromJson, Table)
{
    // Holds just the keys the first row needs, so its check shows the defaults of the others: not
    // master, no restriction, no age limit, unrated content allowed.
    const Json minimal = Json::parse(R"({"id":"p1","name":"Léa","avatarKey":"fox"})");
    // An empty edit reads the base as it stands. A null counts as absent for the optional keys
    // tried here, so allowUnratedContent null gives true, while a value of the wrong type is an
    // error. A fractional maxContentAge is cut, not rounded: 12.7 gives 12 and 16.9 gives 16.
    const std::vector<Row<Profile>> rows = {
        {"only id, name and avatarKey", {}, Outcome::Reads,
            [](const Profile& p) {
                EXPECT_FALSE(p.isMaster);
                EXPECT_TRUE(p.restrictedLibraryIds.isEmpty());
                EXPECT_FALSE(p.maxContentAge);
                EXPECT_TRUE(p.allowUnratedContent);
                EXPECT_FALSE(p.preferredAudioLanguage);
                EXPECT_FALSE(p.preferredSubtitleLanguage);
            }},
        {"without avatarKey", drop("avatarKey"), Outcome::TypeError},
        {"allowUnratedContent false", set("allowUnratedContent", false), Outcome::Reads,
            [](const Profile& p) { EXPECT_FALSE(p.allowUnratedContent); }},
        {"allowUnratedContent null", set("allowUnratedContent", nullptr), Outcome::Reads,
            [](const Profile& p) { EXPECT_TRUE(p.allowUnratedContent); }},
        {"isMaster a text", set("isMaster", "true"), Outcome::TypeError},
        {"maxContentAge 12", set("maxContentAge", 12), Outcome::Reads,
            [](const Profile& p) { EXPECT_EQ(p.maxContentAge, 12); }},
        {"maxContentAge 12.7", set("maxContentAge", 12.7), Outcome::Reads,
            [](const Profile& p) { EXPECT_EQ(p.maxContentAge, 12); }},
        {"maxContentAge 16.9", set("maxContentAge", 16.9), Outcome::Reads,
            [](const Profile& p) { EXPECT_EQ(p.maxContentAge, 16); }},
        {"maxContentAge null", set("maxContentAge", nullptr), Outcome::Reads,
            [](const Profile& p) { EXPECT_FALSE(p.maxContentAge); }},
        {"maxContentAge a text", set("maxContentAge", "12"), Outcome::TypeError},
        {"preferred languages",
            [](Json& j) {
                // One three-letter and one two-letter code, both expected back unchanged: reading
                // doesn't normalise them.
                j["preferredAudioLanguage"] = "fre";
                j["preferredSubtitleLanguage"] = "no";
            },
            Outcome::Reads,
            [](const Profile& p) {
                EXPECT_EQ(p.preferredAudioLanguage, "fre");
                EXPECT_EQ(p.preferredSubtitleLanguage, "no");
            }},
        {"restricted ids as a JSON array", set("restrictedLibraryIds", Json::array({"l1", "l2"})),
            Outcome::TypeError},
        {"restricted ids as a number", set("restrictedLibraryIds", 3), Outcome::TypeError},
    };
    runRows(minimal, rows);
}

TEST(ProfileFromJson, RestrictedLibraryIdsSplitAtCommas)
{
    // Empty parts are dropped but spaces are kept: "a,,b," gives a and b, while "a, b" gives "a"
    // and " b". Null and the empty text both give an empty list.
    const std::pair<Json, QStringList> cases[] = {
        {"l1,l2", {"l1", "l2"}},
        {",,", {}},
        {"a,,b,", {"a", "b"}},
        {"a, b", {"a", " b"}},
        {"", {}},
        {nullptr, {}},
        {"solo", {"solo"}},
    };
    for (const auto& [value, ids] : cases) {
        Json j = {{"id", "p"}, {"name", "n"}, {"avatarKey", "a"}, {"restrictedLibraryIds", value}};
        const auto r = readAs<Profile>(j);
        // Stops the test here on a failed read, because the next line dereferences the value.
        ASSERT_TRUE(r.value) << value.dump();
        EXPECT_EQ(r.value->restrictedLibraryIds, ids) << value.dump();
    }
}

TEST(NextUpItemFromJson, TableAndDisplayTitle)
{
    const Json base =
        Json::parse(R"({"id":"s1","episodeId":"e3","title":"Les Voisins","episodeTitle":"Le retour",
        "seasonNumber":1,"episodeNumber":2,"posterUrl":"/p","stillUrl":"/s","type":"SERIES"})");
    const std::vector<Row<NextUpItem>> rows = {
        {"with episode title", {}, Outcome::Reads,
            [](const NextUpItem& n) {
                EXPECT_EQ(n.episodeCode(), "S01E02");
                // The dash separates title and code, and the dot brings in the episode title. Rows
                // with a blank, empty or null episode title expect the text to end after the code.
                EXPECT_EQ(n.displayTitle(), QString::fromUtf8("Les Voisins — S01E02 · Le retour"));
            }},
        {"episode title of three spaces", set("episodeTitle", "   "), Outcome::Reads,
            [](const NextUpItem& n) {
                EXPECT_EQ(n.displayTitle(), QString::fromUtf8("Les Voisins — S01E02"));
            }},
        {"episode title empty", set("episodeTitle", ""), Outcome::Reads,
            [](const NextUpItem& n) {
                EXPECT_EQ(n.displayTitle(), QString::fromUtf8("Les Voisins — S01E02"));
            }},
        {"episode title null", set("episodeTitle", nullptr), Outcome::Reads,
            [](const NextUpItem& n) {
                EXPECT_EQ(n.displayTitle(), QString::fromUtf8("Les Voisins — S01E02"));
            }},
        {"episode title kept untrimmed", set("episodeTitle", " Fin\t"), Outcome::Reads,
            [](const NextUpItem& n) {
                // Blankness decides whether the title is shown, but the title itself isn't
                // trimmed: the separator's space and the title's own make two before "Fin", and
                // the tab stays.
                EXPECT_EQ(n.displayTitle(), QString::fromUtf8("Les Voisins — S01E02 ·  Fin\t"));
            }},
        {"season 2 episode 123",
            [](Json& j) {
                j["seasonNumber"] = 2;
                // Two digits are a minimum width, not a limit: season 2 becomes "02" while episode
                // 123 keeps its three digits.
                j["episodeNumber"] = 123;
            },
            Outcome::Reads, [](const NextUpItem& n) { EXPECT_EQ(n.episodeCode(), "S02E123"); }},
        {"without seasonNumber", drop("seasonNumber"), Outcome::TypeError},
        {"without episodeId", drop("episodeId"), Outcome::TypeError},
        {"without type", drop("type"), Outcome::Reads},
        {"type a number (validated, not kept)", set("type", 1), Outcome::TypeError},
    };
    runRows(base, rows);
}

TEST(ContinueWatchingItemFromJson, Table)
{
    // positionSeconds must be written as an integer: 61.5 and even 61.0 are type errors, unlike
    // the profile's maxContentAge, which accepts a fraction. It is also required, whereas
    // durationSeconds may be missing.
    const Json base = Json::parse(
        R"({"id":"m1","title":"Inception","type":"MOVIE","positionSeconds":61,"durationSeconds":8880})");
    const std::vector<Row<ContinueWatchingItem>> rows = {
        {"film", {}, Outcome::Reads,
            [](const ContinueWatchingItem& c) {
                EXPECT_EQ(c.positionSeconds, 61);
                EXPECT_EQ(c.durationSeconds, 8880);
                EXPECT_FALSE(c.episodeId);
            }},
        {"without type (validated, not kept)", drop("type"), Outcome::TypeError},
        {"without durationSeconds", drop("durationSeconds"), Outcome::Reads,
            [](const ContinueWatchingItem& c) { EXPECT_FALSE(c.durationSeconds); }},
        {"positionSeconds 61.5", set("positionSeconds", 61.5), Outcome::TypeError},
        {"positionSeconds 61.0", set("positionSeconds", 61.0), Outcome::TypeError},
        {"without positionSeconds", drop("positionSeconds"), Outcome::TypeError},
        {"episode", set("episodeId", "e1"), Outcome::Reads,
            [](const ContinueWatchingItem& c) { EXPECT_EQ(c.episodeId, "e1"); }},
    };
    runRows(base, rows);
}
