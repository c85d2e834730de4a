/*
 * Table-driven tests for reading library summaries, grouped tiles, favorites, upcoming releases,
 * playback chapters and reports from JSON. Each table goes with one valid base object, and a row
 * gives an edit to that base, the expected outcome and, where useful, a check on the record read.
 * A TypeError outcome stands for an absent required key or a value of the wrong JSON type, a
 * FormatError outcome for a text that has the right type but can't be parsed. Some tests go beyond
 * their table: they write a chapter back to JSON, read a list with a broken element, or compare
 * the report reasons with their values and labels.
 */
#include "model_reading.h"

#include "models/media_models_lists.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

// Counts fall back to 0 when the key is absent or null, but a value that is present must be a JSON
// integer: 3 reads, while 3.0 is refused although it is a whole number.
TEST(LibrarySummaryFromJson, Table)
{
    const Json base = Json::parse(
        R"({"id":"l1","name":"Films","itemCount":3,"coverUrl":"/c.jpg","movieCount":2,"seriesCount":1})");
    const std::vector<Row<LibrarySummary>> rows = {
        {"full", {}, Outcome::Reads,
            [](const LibrarySummary& l) {
                EXPECT_EQ(l.itemCount, 3);
                EXPECT_EQ(l.coverUrl, "/c.jpg");
            }},
        {"only id and name",
            [](Json& j) {
                // Replaces the whole object instead of dropping keys singly, so that the optional
                // keys are absent together.
                j = Json{{"id", "l1"}, {"name", "Films"}};
            },
            Outcome::Reads,
            [](const LibrarySummary& l) {
                EXPECT_EQ(l.itemCount, 0);
                EXPECT_EQ(l.movieCount, 0);
                EXPECT_EQ(l.seriesCount, 0);
                EXPECT_FALSE(l.coverUrl);
            }},
        {"count null", set("itemCount", nullptr), Outcome::Reads,
            [](const LibrarySummary& l) { EXPECT_EQ(l.itemCount, 0); }},
        {"count 3.0", set("itemCount", 3.0), Outcome::TypeError},
        {"without name", drop("name"), Outcome::TypeError},
    };
    runRows(base, rows);
}

// The kind key picks the reader. Only the exact text "collection" leads to a collection; an absent
// kind, null, a number or another spelling leads to the film reader, which then applies its own
// required keys.
TEST(GroupedTileFromJson, Table)
{
    const Json film = Json::parse(R"({"id":"m1","type":"MOVIE","title":"T","matchStatus":"MATCHED"})");
    const std::vector<Row<GroupedTile>> rows = {
        {"a film", {}, Outcome::Reads,
            [](const GroupedTile& t) {
                // ASSERT leaves this check before an empty item is dereferenced on the next line;
                // EXPECT would carry on into it.
                ASSERT_TRUE(t.item);
                EXPECT_EQ(t.item->id, "m1");
                EXPECT_FALSE(t.collection);
            }},
        {"kind null is a film", set("kind", nullptr), Outcome::Reads,
            [](const GroupedTile& t) { EXPECT_TRUE(t.item); }},
        {"kind a number is a film", set("kind", 3), Outcome::Reads,
            [](const GroupedTile& t) { EXPECT_TRUE(t.item); }},
        {"a film lacking type fails", drop("type"), Outcome::TypeError},
        {"collection without movieIds",
            [](Json& j) {
                j = Json{{"kind", "collection"}, {"id", 4}, {"name", "Saga"}};
            },
            Outcome::Reads,
            [](const GroupedTile& t) {
                ASSERT_TRUE(t.collection);
                EXPECT_FALSE(t.item);
                EXPECT_EQ(t.collection->name, "Saga");
                EXPECT_TRUE(t.collection->movieIds.isEmpty());
            }},
        {"collection with movieIds",
            [](Json& j) {
                j = Json{{"kind", "collection"}, {"id", 4}, {"name", "S"}, {"movieIds", {"b", "a"}}};
            },
            Outcome::Reads,
            [](const GroupedTile& t) {
                // The ids keep the order of the JSON, b before a, and are not sorted.
                EXPECT_EQ(t.collection->movieIds, QStringList({"b", "a"}));
            }},
        {"collection without id fails",
            [](Json& j) {
                j = Json{{"kind", "collection"}, {"name", "S"}};
            },
            Outcome::TypeError},
        {"collection id a text fails",
            [](Json& j) {
                // A collection's id is a number, unlike the text id of a film, so 4 reads and "4"
                // fails.
                j = Json{{"kind", "collection"}, {"id", "4"}, {"name", "S"}};
            },
            Outcome::TypeError},
        {"collection movieIds holding a number",
            [](Json& j) {
                // One element of the wrong type fails the whole collection; it is not skipped to
                // leave just "a".
                j = Json{{"kind", "collection"}, {"id", 4}, {"name", "S"}, {"movieIds", {"a", 2}}};
            },
            Outcome::TypeError},
        {"Collection with a capital C is read as a film",
            [](Json& j) {
                // The object carries the film keys id, title and matchStatus but no type. The film
                // reader therefore fails on the missing type, as in the row "a film lacking type
                // fails".
                j = Json{
                    {"kind", "Collection"}, {"id", "c"}, {"name", "S"}, {"title", "S"}, {"matchStatus", "M"}};
            },
            Outcome::TypeError},
    };
    runRows(film, rows);
}

// The JSON key id lands in a different field depending on kind: for EPISODE it fills episodeId and
// leaves id empty, for a title it fills id and leaves episodeId empty. The required keys differ as
// well, so each kind has its own base and table.
TEST(FavoriteEntryFromJson, Table)
{
    const Json episode =
        Json::parse(R"({"kind":"EPISODE","id":"e1","mediaItemId":"s1","seriesTitle":"Les Voisins",
        "seasonNumber":1,"episodeNumber":4,"episodeName":"Le retour","streamUrl":"/s/e1","posterUrl":"/p.jpg"})");
    // The last row relies on this base. "episode" doesn't match EPISODE, so the entry is read as a
    // title favorite; that branch requires type, which the episode object lacks, hence the
    // TypeError.
    const std::vector<Row<FavoriteEntry>> episodeRows = {
        {"episode favorite", {}, Outcome::Reads,
            [](const FavoriteEntry& f) {
                EXPECT_TRUE(f.isEpisode());
                EXPECT_EQ(f.episodeId, "e1");
                EXPECT_FALSE(f.id);
                EXPECT_FALSE(f.title);
                EXPECT_EQ(f.mediaItemId, "s1");
                // Season 1 and episode 4 are each padded to two digits.
                EXPECT_EQ(f.episodeCode(), "S01E04");
                EXPECT_EQ(f.posterUrl, "/p.jpg");
            }},
        {"without seriesTitle", drop("seriesTitle"), Outcome::TypeError},
        {"without episodeNumber", drop("episodeNumber"), Outcome::TypeError},
        {"without episodeName and streamUrl",
            [](Json& j) {
                j.erase("episodeName");
                j.erase("streamUrl");
            },
            Outcome::Reads},
        {"without kind", drop("kind"), Outcome::TypeError},
        {"kind in lower case reads a title favorite", set("kind", "episode"), Outcome::TypeError},
    };
    runRows(episode, episodeRows);

    const Json title =
        Json::parse(R"({"kind":"ITEM","id":"m1","type":"MOVIE","title":"Inception","year":2010})");
    // The base has no seriesTitle to begin with, so dropping it leaves the object unchanged and
    // confirms that a title doesn't need one. Year may be absent, but when present it has to be an
    // integer, so 2010.0 fails the entry.
    const std::vector<Row<FavoriteEntry>> titleRows = {
        {"title favorite", {}, Outcome::Reads,
            [](const FavoriteEntry& f) {
                EXPECT_FALSE(f.isEpisode());
                EXPECT_EQ(f.id, "m1");
                EXPECT_FALSE(f.episodeId);
                EXPECT_FALSE(f.seriesTitle);
                // A title has no season or episode number, and the code is then an empty optional,
                // not "S00E00".
                EXPECT_FALSE(f.episodeCode());
                EXPECT_FALSE(f.posterUrl);
            }},
        {"without seriesTitle is fine", drop("seriesTitle"), Outcome::Reads},
        {"year 2010.0 (validated, not kept)", set("year", 2010.0), Outcome::TypeError},
        {"without year", drop("year"), Outcome::Reads},
        {"without type", drop("type"), Outcome::TypeError},
        {"posterUrl a number", set("posterUrl", 1), Outcome::TypeError},
    };
    runRows(title, titleRows);
}

// The record holds availableAt in local time. A text ending in Z is converted, a text without a
// zone is taken as local already and keeps its clock time. The base also shows that episodeNumber
// accepts 1.0, where integer keys of other records here refuse such a form.
TEST(UpcomingReleaseFromJson, Table)
{
    // Tests run with TZ=Europe/Paris.
    const Json base = Json::parse(R"({"id":"u1","type":"EPISODE","title":"Les Voisins","subtitle":"S02E01",
        "availableAt":"2025-06-01T18:00:00Z","mediaPath":"/m","sourceEpisodeId":null,"seasonNumber":2,"episodeNumber":1.0})");
    // The key availableAt can fail in two ways: "soon" is a text but no date, which is a
    // FormatError, while an absent key or a number isn't a text at all, which is a TypeError.
    const std::vector<Row<UpcomingRelease>> rows = {
        {"UTC instant held in local time", {}, Outcome::Reads,
            [](const UpcomingRelease& u) {
                EXPECT_EQ(u.availableAt.timeSpec(), Qt::LocalTime);
                // 18:00 UTC plus the two hours of Paris summer time gives 20:00, so this line
                // needs the time zone named above. The next line converts back to UTC and checks
                // the instant itself, whatever the zone.
                EXPECT_EQ(u.availableAt.time(), QTime(20, 0));
                EXPECT_EQ(u.availableAt.toUTC(), QDateTime(QDate(2025, 6, 1), QTime(18, 0), Qt::UTC));
                EXPECT_FALSE(u.sourceMediaItemId);
            }},
        {"local text stays that local time", set("availableAt", "2025-01-10T09:30:00"), Outcome::Reads,
            [](const UpcomingRelease& u) { EXPECT_EQ(u.availableAt.time(), QTime(9, 30)); }},
        {"availableAt soon", set("availableAt", "soon"), Outcome::FormatError},
        {"availableAt missing", drop("availableAt"), Outcome::TypeError},
        {"availableAt a number", set("availableAt", 1748800800), Outcome::TypeError},
        {"seasonNumber a text (validated, not kept)", set("seasonNumber", "2"), Outcome::TypeError},
        {"mediaPath a number", set("mediaPath", 3), Outcome::TypeError},
        {"without title", drop("title"), Outcome::TypeError},
    };
    runRows(base, rows);

    // One bad release fails the whole list.
    Json answer = {{"items", Json::array({base, base})}};
    answer["items"][1]["availableAt"] = "soon";
    // JsonDocument starts from text, hence the dump. EXPECT_THROW also accepts classes derived
    // from JsonError, so this checks that the list fails, not which kind of error it was.
    EXPECT_THROW(
        JsonDocument::parse(answer.dump()).object().list("items", &UpcomingRelease::fromJson), JsonError);
}

// No key of a chapter is required, so the base is the empty object and rows add what they need.
// The title is trimmed, and if it is absent, null or blank after trimming it becomes "Chapitre"; a
// title of another type still fails.
TEST(PlaybackChapterFromJson, Table)
{
    const std::vector<Row<PlaybackChapter>> rows = {
        {"empty object", {}, Outcome::Reads,
            [](const PlaybackChapter& c) {
                EXPECT_EQ(c.title, "Chapitre");
                EXPECT_EQ(c.startMs, 0);
                EXPECT_FALSE(c.endMs);
                EXPECT_FALSE(c.type);
            }},
        {"blank title", set("title", "   "), Outcome::Reads,
            [](const PlaybackChapter& c) { EXPECT_EQ(c.title, "Chapitre"); }},
        {"padded title", set("title", " Intro "), Outcome::Reads,
            [](const PlaybackChapter& c) { EXPECT_EQ(c.title, "Intro"); }},
        {"title null", set("title", nullptr), Outcome::Reads,
            [](const PlaybackChapter& c) { EXPECT_EQ(c.title, "Chapitre"); }},
        {"title a number", set("title", 3), Outcome::TypeError},
        {"fractional times truncated",
            [](Json& j) {
                // Chapter times may be fractional and are cut, not rounded: 1500.9 gives 1500,
                // where rounding would give 1501.
                j["startMs"] = 1500.9;
                j["endMs"] = 90000.2;
            },
            Outcome::Reads,
            [](const PlaybackChapter& c) {
                EXPECT_EQ(c.startMs, 1500);
                EXPECT_EQ(c.endMs, 90000);
            }},
        {"startMs a text", set("startMs", "0"), Outcome::TypeError},
        {"type a flag", set("type", true), Outcome::TypeError},
    };
    runRows(Json::object(), rows);
}

// Comparing the complete dumped text pins the key order as well as the absence of unset keys,
// which must not appear as null.
TEST(PlaybackChapterToJson, KeysInOrderAndOnlyWhenSet)
{
    PlaybackChapter c;
    c.title = "Intro";
    c.startMs = 1500;
    EXPECT_EQ(c.toJson().dump(), R"({"title":"Intro","startMs":1500})");
    c.endMs = 90000;
    c.type = "INTRO";
    EXPECT_EQ(c.toJson().dump(), R"({"title":"Intro","startMs":1500,"endMs":90000,"type":"INTRO"})");
    // Clearing endMs has to remove its key again, and type then follows startMs directly.
    c.endMs.reset();
    EXPECT_EQ(c.toJson().dump(), R"({"title":"Intro","startMs":1500,"type":"INTRO"})");
}

// An unknown reason is no error: the entry reads and its label falls back to "Autre problème".
// Matching is case-sensitive, so "wrong_match" takes the fallback too. The value of createdAt
// stays in UTC, unlike availableAt of an upcoming release.
TEST(ReportEntryFromJson, TableAndReasonLabels)
{
    const Json base =
        Json::parse(R"({"id":"r1","mediaItemId":"m1","itemTitle":"T","itemType":"MOVIE","profileName":"Léa",
        "reason":"AUDIO_ISSUE","comment":"Pas de son","createdAt":"2025-03-01T10:00:00Z"})");
    const std::vector<Row<ReportEntry>> rows = {
        {"audio issue", {}, Outcome::Reads,
            [](const ReportEntry& r) {
                EXPECT_EQ(r.reasonLabel(), QString::fromUtf8("Problème de son"));
                EXPECT_EQ(r.createdAt.timeSpec(), Qt::UTC); // not converted
                EXPECT_EQ(r.createdAt.time(), QTime(10, 0));
            }},
        {"unlisted reason", set("reason", "SOMETHING"), Outcome::Reads,
            [](const ReportEntry& r) { EXPECT_EQ(r.reasonLabel(), QString::fromUtf8("Autre problème")); }},
        {"lower-case value", set("reason", "wrong_match"), Outcome::Reads,
            [](const ReportEntry& r) { EXPECT_EQ(r.reasonLabel(), QString::fromUtf8("Autre problème")); }},
        {"without comment", drop("comment"), Outcome::Reads,
            [](const ReportEntry& r) { EXPECT_FALSE(r.comment); }},
        {"without profileName", drop("profileName"), Outcome::TypeError},
        {"createdAt not a date-time", set("createdAt", "hier"), Outcome::FormatError},
        {"createdAt null", set("createdAt", nullptr), Outcome::TypeError},
    };
    runRows(base, rows);

    // The order of these rows matters, because the loop compares them by index with
    // reportReasons(). A new reason needs a row at the same position here and a change to both
    // uses of 5 below.
    const std::tuple<ReportReason, const char*, const char*> reasons[] = {
        {ReportReason::WrongMatch, "WRONG_MATCH", "Mauvaise reconnaissance (mauvais film/série)"},
        {ReportReason::PlaybackIssue, "PLAYBACK_ISSUE", "Problème de lecture"},
        {ReportReason::MissingSubtitles, "MISSING_SUBTITLES", "Sous-titres manquants ou incorrects"},
        {ReportReason::AudioIssue, "AUDIO_ISSUE", "Problème de son"},
        {ReportReason::Other, "OTHER", "Autre problème"},
    };
    // Ends the test if the size differs, so the loop can't index past a shorter list.
    ASSERT_EQ(reportReasons().size(), 5);
    for (qsizetype i = 0; i < 5; ++i) {
        const auto& [reason, value, label] = reasons[i];
        EXPECT_EQ(reportReasons()[i], reason);
        EXPECT_EQ(reportReasonValue(reason), value);
        EXPECT_EQ(reportReasonLabel(reason), QString::fromUtf8(label));
        // Closes the round trip: the text that stands for a reason must lead back to that same
        // reason.
        EXPECT_EQ(reportReasonFromValue(value), reason);
    }
}
