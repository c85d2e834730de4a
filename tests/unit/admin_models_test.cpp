/*
 * Checks how the admin console's models are read from the server's JSON: which keys are required,
 * which defaults replace missing ones, and which wrong values fail. Most tests run a table of
 * short JSON texts through a fromJson() and compare either one field or the kind of error given by
 * failureOf(). Models that need the present time receive clockNow, so their defaults are fixed.
 * Labels, the scan's fraction and the choice between strict and lenient dates are covered on the
 * way. Many tables pair a missing key with a null one, since both usually lead to the same
 * default.
 */
#include "models/admin_models.h"
#include "models/admin_result_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_upcoming_models.h"
#include "utils/json_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_reading.h"

using namespace velmora;

namespace {

using test::failureOf;
using test::Format;
using test::obj;
using test::Type;

// Stands in for the present time wherever a model falls back to now. It is in local time because
// the detection time is expected in local time too.
const QDateTime fixedNow(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
QDateTime clockNow()
{
    return fixedNow;
}

} // namespace

// The count sits one level down, in _count.items. A gap at either level, missing or null, gives 0
// instead of an error.
TEST(LibraryInfo, ItemCountComesFromNestedCount)
{
    const struct {
        const char* json;
        qint64 count;
    } cases[] = {
        {R"({"id":"l","name":"Films","_count":{"items":12}})", 12},
        {R"({"id":"l","name":"Films"})", 0},
        {R"({"id":"l","name":"Films","_count":null})", 0},
        {R"({"id":"l","name":"Films","_count":{}})", 0},
        {R"({"id":"l","name":"Films","_count":{"items":null}})", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryInfo::fromJson(obj(c.json)).itemCount, c.count) << c.json;
}

TEST(LibraryInfo, CountOfAnotherKindFails)
{
    const char* cases[] = {
        R"({"id":"l","name":"Films","_count":5})",
        R"({"id":"l","name":"Films","_count":{"items":1.5}})",
        R"({"id":"l","name":"Films","_count":{"items":"3"}})",
    };
    for (const char* json : cases)
        EXPECT_EQ(failureOf([&] { LibraryInfo::fromJson(obj(json)); }), Type) << json;
}

// The folders are not sorted: "b" comes first in the answer and stays first. A null list reads as
// an empty one, but a single folder without its path makes the whole library fail.
TEST(LibraryInfo, FoldersInServerOrderAndOneBadFolderFailsTheLibrary)
{
    const LibraryInfo library = LibraryInfo::fromJson(
        obj(R"({"id":"l","name":"Séries","folders":[{"id":"b","path":"/b"},{"id":"a","path":"/a"}]})"));
    ASSERT_EQ(library.folders.size(), 2);
    EXPECT_EQ(library.folders[0].path, "/b");
    EXPECT_EQ(library.folders[1].id, "a");
    EXPECT_TRUE(LibraryInfo::fromJson(obj(R"({"id":"l","name":"n","folders":null})")).folders.isEmpty());
    EXPECT_EQ(failureOf([] {
        LibraryInfo::fromJson(obj(R"({"id":"l","name":"n","folders":[{"id":"a","path":"/a"},{"id":"b"}]})"));
    }),
        Type);
}

// The fraction is filesScanned / totalFiles held between 0 and 1: 50 / 200 is 0.25, 250 / 200
// would be 1.25 and becomes 1, and -5 / 10 becomes 0. A missing, null or zero total gives no
// fraction at all, which differs from 0.0, a scan that has a total but has not advanced.
TEST(ScanStatus, ProgressFractionIsClampedAndNoneWithoutTotal)
{
    const struct {
        const char* json;
        std::optional<double> fraction;
    } cases[] = {
        {R"({"status":"running","filesScanned":10})", std::nullopt},
        {R"({"status":"running","totalFiles":null,"filesScanned":10})", std::nullopt},
        {R"({"status":"running","totalFiles":0,"filesScanned":10})", std::nullopt},
        {R"({"status":"running","totalFiles":200,"filesScanned":50})", 0.25},
        {R"({"status":"running","totalFiles":200,"filesScanned":250})", 1.0},
        {R"({"status":"running","totalFiles":200,"filesScanned":200})", 1.0},
        {R"({"status":"running","totalFiles":200})", 0.0},
        {R"({"status":"running","totalFiles":10,"filesScanned":-5})", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanStatus::fromJson(obj(c.json)).progressFraction(), c.fraction) << c.json;
}

// The comparison is case-sensitive, so "Running" does not count as running.
TEST(ScanStatus, RunningOnlyForTheExactStatus)
{
    const struct {
        const char* status;
        bool running;
    } cases[] = {{"running", true}, {"Running", false}, {"done", false}, {"", false}};
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"status":")") + c.status + R"("})";
        EXPECT_EQ(ScanStatus::fromJson(obj(json)).isRunning(), c.running) << c.status;
    }
}

// A missing total stays unset, because the console tells "not counted yet" from 0, while the other
// counts become 0.
TEST(ScanStatus, CountsDefaultToZeroAndErrorMessageIsChecked)
{
    const ScanStatus scan = ScanStatus::fromJson(obj(R"({"status":"idle","errorMessage":null})"));
    EXPECT_EQ(scan.totalFiles, std::nullopt);
    EXPECT_EQ(scan.filesScanned, 0);
    EXPECT_EQ(scan.itemsMatched, 0);
    EXPECT_EQ(scan.itemsUnmatched, 0);
    // In turn: an error message that is no text, a missing status, and a count written with a
    // decimal point, which is refused even though 2.0 is a whole number.
    const char* failing[] = {
        R"({"status":"idle","errorMessage":3})",
        R"({"totalFiles":3})",
        R"({"status":"idle","filesScanned":2.0})",
    };
    for (const char* json : failing)
        EXPECT_EQ(failureOf([&] { ScanStatus::fromJson(obj(json)); }), Type) << json;
}

TEST(ServiceStatus, OnlineDefaultsAndCpuCheck)
{
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so a narrower uptime field
    // would fail this check.
    const ServiceStatus up = ServiceStatus::fromJson(obj(
        R"({"name":"api","status":"online","uptimeMs":3000000000,"restarts":2,"memoryMb":512,"cpu":12.5})"));
    EXPECT_TRUE(up.isOnline());
    EXPECT_EQ(up.uptimeMs, 3000000000LL); // beyond 32 bits: a month of uptime
    EXPECT_EQ(up.restarts, 2);
    EXPECT_EQ(up.memoryMb, 512);
    // Missing counters become 0 and a null cpu is accepted; only a cpu of another kind, like the
    // text below, is an error.
    const ServiceStatus down =
        ServiceStatus::fromJson(obj(R"({"name":"api","status":"stopped","cpu":null})"));
    EXPECT_FALSE(down.isOnline());
    EXPECT_EQ(down.uptimeMs, 0);
    EXPECT_EQ(down.restarts, 0);
    EXPECT_EQ(down.memoryMb, 0);
    EXPECT_EQ(
        failureOf([] { ServiceStatus::fromJson(obj(R"({"name":"api","status":"online","cpu":"high"})")); }),
        Type);
}

// The id is the only required key. Texts that are always displayed get a replacement, the others
// stay unset so that the screen can leave them out, and the detection time becomes the clock's.
TEST(AdminUpcomingRelease, OnlyIdGivesDefaultsAndDetectionAtReading)
{
    const AdminUpcomingRelease release = AdminUpcomingRelease::fromJson(obj(R"({"id":"u1"})"), clockNow);
    EXPECT_EQ(release.id, "u1");
    EXPECT_EQ(release.type, "MOVIE");
    EXPECT_EQ(release.title, "Sans titre");
    EXPECT_EQ(release.status, "PENDING");
    EXPECT_EQ(release.subtitle, std::nullopt);
    EXPECT_EQ(release.imageUrl, std::nullopt);
    EXPECT_EQ(release.mediaPath, std::nullopt);
    EXPECT_EQ(release.availableAt, std::nullopt);
    EXPECT_EQ(release.seasonNumber, std::nullopt);
    EXPECT_EQ(release.episodeNumber, std::nullopt);
    EXPECT_EQ(release.detectedAt, fixedNow);
}

// Unlike most keys, availableAt never fails the reading here: a number, a boolean, an object or an
// unreadable text simply gives no date. Both readable texts are the same instant, as 12:00 at
// +02:00 is 10:00 UTC.
TEST(AdminUpcomingRelease, AvailabilityIsLenientAndLocal)
{
    const QDateTime utc(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    const struct {
        const char* value; // JSON text of availableAt (and of publishAt)
        std::optional<QDateTime> expected;
    } cases[] = {
        {"42", std::nullopt},
        {"\"\"", std::nullopt},
        {"\"demain\"", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
        {"\"2024-05-01T10:00:00Z\"", utc},
        {"\"2024-05-01T12:00:00.000+02:00\"", utc},
    };
    for (const auto& c : cases) {
        // publishAt receives the same value, so the bad kinds must be tolerated under that key as
        // well.
        const std::string json =
            std::string(R"({"id":"u","availableAt":)") + c.value + R"(,"publishAt":)" + c.value + "}";
        const AdminUpcomingRelease release = AdminUpcomingRelease::fromJson(obj(json), clockNow);
        EXPECT_EQ(release.availableAt, c.expected) << json;
        if (release.availableAt) {
            // Equality looks at the instant alone and would accept a UTC value, so the conversion
            // to local time is checked separately.
            EXPECT_EQ(release.availableAt->timeSpec(), Qt::LocalTime) << json;
        }
    }
}

// A missing, null or unreadable detection time falls back to the clock, since this field always
// holds a date. Tolerance ends at the kind of value: a number, even a plausible timestamp, is a
// type error, where availableAt would ignore it.
TEST(AdminUpcomingRelease, DetectionFallsBackToNowAndMustBeText)
{
    const QDateTime parsed(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    const struct {
        const char* member; // the detectedAt member, or nothing
        QDateTime expected;
    } cases[] = {
        {"", fixedNow},
        {R"(,"detectedAt":null)", fixedNow},
        {R"(,"detectedAt":"")", fixedNow},
        {R"(,"detectedAt":"hier soir")", fixedNow},
        {R"(,"detectedAt":"2024-05-01T10:00:00Z")", parsed},
    };
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"id":"u")") + c.member + "}";
        const AdminUpcomingRelease release = AdminUpcomingRelease::fromJson(obj(json), clockNow);
        EXPECT_EQ(release.detectedAt, c.expected) << json;
        // Holds for the parsed date and for the fallback alike.
        EXPECT_EQ(release.detectedAt.timeSpec(), Qt::LocalTime) << json;
    }
    EXPECT_EQ(failureOf([] {
        AdminUpcomingRelease::fromJson(obj(R"({"id":"u","detectedAt":1714557600})"), clockNow);
    }),
        Type);
}

// These two numbers accept decimals, unlike the counts of the other models, and are cut towards
// zero: 2.9 gives 2, and -1.5 gives -1 where rounding down would give -2. Texts and booleans still
// fail.
TEST(AdminUpcomingRelease, EpisodeNumbersAreTruncatedNumbers)
{
    const struct {
        const char* value;
        std::optional<qint64> number; // none with `fails`: a type error
        bool fails;
    } cases[] = {
        {"3", 3, false},
        {"2.9", 2, false},
        {"-1.5", -1, false},
        {"null", std::nullopt, false},
        {"\"2\"", std::nullopt, true},
        {"true", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const std::string json =
            std::string(R"({"id":"u","seasonNumber":)") + c.value + R"(,"episodeNumber":)" + c.value + "}";
        // A failing case has no release to compare; reading it again below would throw outside
        // failureOf().
        if (c.fails) {
            EXPECT_EQ(failureOf([&] { AdminUpcomingRelease::fromJson(obj(json), clockNow); }), Type) << json;
            continue;
        }
        const AdminUpcomingRelease release = AdminUpcomingRelease::fromJson(obj(json), clockNow);
        EXPECT_EQ(release.seasonNumber, c.number) << json;
        EXPECT_EQ(release.episodeNumber, c.number) << json;
    }
}

// Having a default does not make a key free: title and status may be missing, but when present
// they must be texts. The first case lacks the required id.
TEST(AdminUpcomingRelease, OtherKeysAreCheckedForTheirKind)
{
    const char* failing[] = {
        R"({"title":"x"})",
        R"({"id":"u","title":5})",
        R"({"id":"u","sourceMediaItemId":5})",
        R"({"id":"u","status":false})",
    };
    for (const char* json : failing)
        EXPECT_EQ(failureOf([&] { AdminUpcomingRelease::fromJson(obj(json), clockNow); }), Type) << json;
}

// A missing list reads as empty and a missing flag as false. One item without an id makes the
// whole state fail.
TEST(AdminUpcomingState, ItemsInOrderFlagFalseWhenMissing)
{
    const AdminUpcomingState state =
        AdminUpcomingState::fromJson(obj(R"({"items":[{"id":"b","title":"Deux"},{"id":"a"}]})"), clockNow);
    ASSERT_EQ(state.items.size(), 2);
    EXPECT_EQ(state.items[0].title, "Deux");
    // The second item has no detection time, so this also shows that the clock given to the state
    // is passed on to its items.
    EXPECT_EQ(state.items[1].detectedAt, fixedNow);
    EXPECT_FALSE(state.autoPublishNewMedia);

    const AdminUpcomingState empty =
        AdminUpcomingState::fromJson(obj(R"({"autoPublishNewMedia":true})"), clockNow);
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_TRUE(empty.autoPublishNewMedia);
    EXPECT_EQ(
        failureOf([] { AdminUpcomingState::fromJson(obj(R"({"items":[{"id":"a"},{}]})"), clockNow); }), Type);
}

// The year is kept as text whatever its form: the number 1999 and the text "1999" give the same
// value, and a text that is not a year is kept too. The identifier is not so tolerant, as "603" in
// quotes fails.
TEST(TmdbCandidate, YearInTextFormAndOverviewDefault)
{
    const struct {
        // A null pointer leaves the key out of the JSON, while the text "null" writes the key with
        // a null value; both must give no year.
        const char* year; // JSON text of `year`, or nothing
        std::optional<QString> expected;
    } cases[] = {
        {"1999", QStringLiteral("1999")},
        {"\"1999\"", QStringLiteral("1999")},
        {"\"vers 1999\"", QStringLiteral("vers 1999")},
        {"1999.5", QStringLiteral("1999.5")},
        {"null", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        // The pointer is tested before it is appended, because building a string from a null
        // pointer is undefined.
        const std::string json = std::string(R"({"tmdbId":603,"title":"Matrix")") +
            (c.year ? std::string(R"(,"year":)") + c.year : std::string()) + "}";
        const TmdbCandidate candidate = TmdbCandidate::fromJson(obj(json));
        EXPECT_EQ(candidate.year, c.expected) << json;
        EXPECT_TRUE(candidate.overview.isEmpty()) << json;
    }
    EXPECT_EQ(failureOf([] { TmdbCandidate::fromJson(obj(R"({"tmdbId":"603","title":"Matrix"})")); }), Type);
}

// Numbers are padded to two digits but never cut, so episode 105 gives E105. The separator appears
// only when there is a name. The name is not trimmed: " x " leaves two spaces after the dot, one
// from the separator and one from the name.
TEST(MissingEpisode, LabelIsTheCodeAndTheUntrimmedName)
{
    const struct {
        const char* json;
        QString label;
    } cases[] = {
        {R"({"seasonNumber":3,"episodeNumber":7,"airDate":"2024-01-01"})", "S03E07"},
        {R"({"seasonNumber":3,"episodeNumber":7,"name":null,"airDate":"2024-01-01"})", "S03E07"},
        {R"({"seasonNumber":3,"episodeNumber":7,"name":"","airDate":"2024-01-01"})", "S03E07"},
        {R"({"seasonNumber":1,"episodeNumber":5,"name":"Le départ","airDate":"2024-01-01"})",
            QString::fromUtf8("S01E05 \u00B7 Le départ")},
        {R"({"seasonNumber":12,"episodeNumber":105,"name":" x ","airDate":"2024-01-01"})",
            QString::fromUtf8("S12E105 \u00B7  x ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissingEpisode::fromJson(obj(c.json)).label(), c.label) << c.json;
}

// The air date is required and strict, unlike the next air date of a series. A missing, null or
// numeric value is a Type error, and a text that is no date is a Format error.
TEST(MissingEpisode, AirDateIsStrictAndKeptAsWritten)
{
    const struct {
        const char* json;
        JsonError::Kind kind;
    } failing[] = {
        {R"({"seasonNumber":3,"episodeNumber":7})", Type},
        {R"({"seasonNumber":3,"episodeNumber":7,"airDate":null})", Type},
        {R"({"seasonNumber":3,"episodeNumber":7,"airDate":20240101})", Type},
        {R"({"seasonNumber":3,"episodeNumber":7,"airDate":"bientôt"})", Format},
        {R"({"seasonNumber":3.0,"episodeNumber":7,"airDate":"2024-01-01"})", Type},
    };
    for (const auto& c : failing)
        EXPECT_EQ(failureOf([&] { MissingEpisode::fromJson(obj(c.json)); }), c.kind) << c.json;

    const MissingEpisode episode = MissingEpisode::fromJson(
        obj(R"({"seasonNumber":1,"episodeNumber":2,"airDate":"2024-03-01T20:00:00+02:00"})"));
    // The date keeps the offset it was written with, so date() gives the written day, while the
    // instant is still right: 20:00 at +02:00 is 18:00 UTC.
    EXPECT_EQ(episode.airDate.date(), QDate(2024, 3, 1)); // the day as written
    EXPECT_EQ(episode.airDate.toUTC(), QDateTime(QDate(2024, 3, 1), QTime(18, 0), Qt::UTC));
    // Shifted to UTC or to Paris this would be the 28th or the 2nd; the written day stays.
    for (const char* text : {"2024-03-01T00:30:00+02:00", "2024-03-01T23:30:00-05:00"}) {
        // Times close to midnight reveal a conversion: 23:30 at -05:00 is already 04:30 UTC on the
        // 2nd, yet date() must still say the 1st.
        const std::string json =
            std::string(R"({"seasonNumber":1,"episodeNumber":2,"airDate":")") + text + "\"}";
        EXPECT_EQ(MissingEpisode::fromJson(obj(json)).airDate.date(), QDate(2024, 3, 1)) << text;
    }
}

// An unreadable text gives no date, because a series can be shown without one; a number is still a
// type error.
TEST(TrackedSeriesItem, NextAirDateIsLenientButMustBeText)
{
    const struct {
        const char* member;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"", std::nullopt},
        {R"(,"nextEpisodeAirDate":null)", std::nullopt},
        {R"(,"nextEpisodeAirDate":"")", std::nullopt},
        {R"(,"nextEpisodeAirDate":"prochainement")", std::nullopt},
        {R"(,"nextEpisodeAirDate":"2025-06-01T00:00:00Z")",
            QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC)},
    };
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"id":"s","title":"Dark")") + c.member + "}";
        EXPECT_EQ(TrackedSeriesItem::fromJson(obj(json)).nextEpisodeAirDate, c.expected) << json;
    }
    EXPECT_EQ(failureOf([] {
        TrackedSeriesItem::fromJson(obj(R"({"id":"s","title":"t","nextEpisodeAirDate":5})"));
    }),
        Type);
}

// Only the id and the title are needed. The missing episodes keep the server's order, so S02E01
// stays before S01E09 and is not sorted by season.
TEST(TrackedSeriesItem, DefaultsAndMissingEpisodesInOrder)
{
    const TrackedSeriesItem bare = TrackedSeriesItem::fromJson(obj(R"({"id":"s","title":"Dark"})"));
    EXPECT_EQ(bare.year, std::nullopt);
    EXPECT_EQ(bare.posterUrl, std::nullopt);
    EXPECT_EQ(bare.tmdbStatus, std::nullopt);
    EXPECT_EQ(bare.nextEpisodeLabel, std::nullopt);
    // The count comes from its own key and is not computed from the list, so code that shortens
    // the list must also set the count, as the copy below does.
    EXPECT_EQ(bare.missingEpisodesCount, 0);
    EXPECT_TRUE(bare.missingEpisodes.isEmpty());

    const TrackedSeriesItem full = TrackedSeriesItem::fromJson(obj(R"({"id":"s","title":"Dark","year":2017,
        "tmdbStatus":"Ended","nextEpisodeLabel":"S04E01","missingEpisodesCount":2,"missingEpisodes":[
        {"seasonNumber":2,"episodeNumber":1,"airDate":"2019-06-21"},
        {"seasonNumber":1,"episodeNumber":9,"airDate":"2017-12-01"}]})"));
    EXPECT_EQ(full.year, 2017);
    EXPECT_EQ(full.tmdbStatus, QStringLiteral("Ended"));
    // Fatal on a wrong size, since the lines below index the list.
    ASSERT_EQ(full.missingEpisodes.size(), 2);
    EXPECT_EQ(full.missingEpisodes[0].label(), "S02E01");
    EXPECT_EQ(full.missingEpisodes[1].label(), "S01E09");

    // The console's copy after an ignore: same series, shorter list.
    const TrackedSeriesItem copy{.id = full.id,
        .title = full.title,
        .year = full.year,
        .posterUrl = full.posterUrl,
        .tmdbStatus = full.tmdbStatus,
        .nextEpisodeAirDate = full.nextEpisodeAirDate,
        .nextEpisodeLabel = full.nextEpisodeLabel,
        .missingEpisodesCount = 1,
        .missingEpisodes = {full.missingEpisodes[1]}};
    // The copy compiles only while the struct remains an aggregate whose fields are declared in
    // the order named above.
    EXPECT_EQ(copy.missingEpisodes[0].label(), "S01E09");
    EXPECT_EQ(copy.nextEpisodeLabel, full.nextEpisodeLabel);
}

// Two digits are a minimum: 4 becomes 04 and 123 stays whole. Season 0 is a valid number, not a
// missing one.
TEST(IgnoredMissingSeason, LabelPadsToTwoDigits)
{
    const struct {
        int season;
        const char* label;
    } cases[] = {{4, "Saison 04"}, {0, "Saison 00"}, {12, "Saison 12"}, {123, "Saison 123"}};
    for (const auto& c : cases) {
        const std::string json = R"({"id":"i","mediaItemId":"s","seriesTitle":"Dark","seasonNumber":)" +
            std::to_string(c.season) + "}";
        const IgnoredMissingSeason season = IgnoredMissingSeason::fromJson(obj(json));
        EXPECT_EQ(season.label(), c.label);
        EXPECT_EQ(season.stillMissingCount, 0);
    }
}

// The default is true, so an entry counts as still missing unless the server explicitly says
// false; a null does not clear it.
TEST(IgnoredMissingEpisode, StillMissingUnlessSaidOtherwise)
{
    const struct {
        const char* member;
        bool stillMissing;
    } cases[] = {{"", true}, {R"(,"stillMissing":null)", true}, {R"(,"stillMissing":true)", true},
        {R"(,"stillMissing":false)", false}};
    for (const auto& c : cases) {
        const std::string json =
            std::string(
                R"({"id":"i","mediaItemId":"s","seriesTitle":"Dark","seasonNumber":2,"episodeNumber":10)") +
            c.member + "}";
        const IgnoredMissingEpisode episode = IgnoredMissingEpisode::fromJson(obj(json));
        EXPECT_EQ(episode.stillMissing, c.stillMissing) << json;
        EXPECT_EQ(episode.label(), "S02E10");
    }
}

// Each text is read as a season and as an episode, and both must agree. The season accepts the
// episodeNumber it has no use for. createdAt must be a text or null but is not parsed, so "pas une
// date" passes while a timestamp fails.
TEST(IgnoredEntries, UnkeptKeysAreCheckedForTheirKind)
{
    // The id is left out here so that each case can give, omit or spoil it.
    const std::string base = R"("mediaItemId":"s","seriesTitle":"Dark","seasonNumber":2,"episodeNumber":10)";
    const struct {
        std::string extra;
        bool fails;
    } cases[] = {
        {R"("id":"i")", false},
        {R"("id":"i","year":2017,"posterUrl":null,"createdAt":"pas une date")", false},
        {R"("id":"i","createdAt":null)", false},
        {R"("year":2017)", true}, // id is required though not kept
        {R"("id":null)", true},
        {R"("id":"i","year":2017.0)", true},
        {R"("id":"i","posterUrl":1)", true},
        {R"("id":"i","createdAt":1714557600)", true},
    };
    for (const auto& c : cases) {
        const std::string json = "{" + base + "," + c.extra + "}";
        const auto season = failureOf([&] { IgnoredMissingSeason::fromJson(obj(json)); });
        const auto episode = failureOf([&] { IgnoredMissingEpisode::fromJson(obj(json)); });
        // Naming the expected kind, not just any failure, makes sure that the bad key is what
        // stopped the reading.
        EXPECT_EQ(season, c.fails ? std::optional(Type) : std::nullopt) << json;
        EXPECT_EQ(episode, c.fails ? std::optional(Type) : std::nullopt) << json;
    }
}

TEST(AdminResults, MissingRequiredNumberFailsWithTypeError)
{
    const struct {
        // A std::function returning void accepts readers of different result types and drops what
        // they return, so all of them fit in one table.
        std::function<void(const JsonObject&)> read;
        const char* json;
    } cases[] = {
        {CatalogStats::fromJson, R"({"movieCount":3})"},
        {CatalogStats::fromJson, R"({"seriesCount":3})"},
        {CatalogStats::fromJson, R"({"movieCount":3,"seriesCount":2.0})"},
        {BatchProgress::fromJson, R"({"processed":3})"},
        {BatchProgress::fromJson, R"({"remaining":3})"},
        {BatchProgress::fromJson, R"({"processed":null,"remaining":3})"},
        {NotificationResult::fromJson, R"({"sent":3})"},
        {NotificationResult::fromJson, R"({"failed":3})"},
        {RescanSummary::fromJson, R"({"missingEpisodes":[]})"},
        {RescanSummary::fromJson, R"({"missingEpisodesCount":0})"},
        {RescanSummary::fromJson, R"({"missingEpisodesCount":0,"missingEpisodes":null})"},
        {TrackedSeriesPage::fromJson, R"({"pendingRefresh":2})"},
        {TrackedSeriesPage::fromJson, R"({"series":{}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { c.read(obj(c.json)); }), Type) << c.json;
}

TEST(AdminResults, ValuesAndTheirZeroDefaults)
{
    const CatalogStats stats = CatalogStats::fromJson(obj(R"({"movieCount":120,"seriesCount":34})"));
    EXPECT_EQ(stats.movieCount, 120);
    EXPECT_EQ(stats.seriesCount, 34);
    const BatchProgress progress = BatchProgress::fromJson(obj(R"({"processed":5,"remaining":0})"));
    EXPECT_EQ(progress.processed, 5);
    // An explicit 0 is a valid value here, whereas a missing "remaining" is an error in the test
    // above.
    EXPECT_EQ(progress.remaining, 0);
    const NotificationResult sent = NotificationResult::fromJson(obj(R"({"sent":8,"failed":1})"));
    EXPECT_EQ(sent.sent, 8);
    EXPECT_EQ(sent.failed, 1);

    const RescanSummary rescan = RescanSummary::fromJson(obj(
        R"({"missingEpisodesCount":1,"missingEpisodes":[{"seasonNumber":1,"episodeNumber":3,"airDate":"2020-02-02"}]})"));
    // Neither key is in the JSON: these two counts are optional and become 0, unlike
    // missingEpisodesCount.
    EXPECT_EQ(rescan.episodesAdded, 0);
    EXPECT_EQ(rescan.episodesRemoved, 0);
    EXPECT_EQ(rescan.missingEpisodesCount, 1);
    ASSERT_EQ(rescan.missingEpisodes.size(), 1);
    EXPECT_EQ(rescan.missingEpisodes[0].label(), "S01E03");

    const TrackedSeriesPage page =
        TrackedSeriesPage::fromJson(obj(R"({"series":[{"id":"s","title":"Dark"}]})"));
    // Also absent from the JSON; of the page's two keys only the series list is required.
    EXPECT_EQ(page.pendingRefresh, 0);
    ASSERT_EQ(page.series.size(), 1);
    EXPECT_EQ(page.series[0].title, "Dark");
}
