/*
 * Checks how search results and content requests are read from JSON, and which kind of failure bad
 * input raises. Each test parses a small document with obj() and passes it to fromJson();
 * failureOf() turns the outcome into an error kind, or no value when reading succeeds. Type stands
 * for a missing or wrongly typed field, Format for text that is not a valid date.
 */
#include "models/content_request_models.h"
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

// Has no braces and no updatedAt, so each test closes the object itself and chooses how that last
// field looks.
const std::string request =
    R"("id":"r1","title":"Dune","type":"MOVIE","status":"PENDING","createdAt":"2024-02-03T04:05:06Z")";

} // namespace

TEST(ContentSearchResult, AvailabilityFromStatus)
{
    // Status matching is exact and case-sensitive: lowercase "available" is neither available nor
    // partial. An unknown status is not an error either, it just answers false to both.
    const struct {
        const char* status;
        bool available;
        bool partial;
    } cases[] = {
        {"AVAILABLE", true, false},
        {"PARTIAL", false, true},
        {"MISSING", false, false},
        {"available", false, false},
    };
    for (const auto& c : cases) {
        const std::string json =
            std::string(R"({"tmdbId":1,"title":"t","type":"SERIES","status":")") + c.status + R"("})";
        const ContentSearchResult result = ContentSearchResult::fromJson(obj(json));
        EXPECT_EQ(result.isAvailable(), c.available) << c.status;
        EXPECT_EQ(result.isPartial(), c.partial) << c.status;
    }
}

TEST(ContentSearchResult, PartialSeriesAndDefaults)
{
    const ContentSearchResult partial = ContentSearchResult::fromJson(obj(R"({"tmdbId":1399,"title":"GoT",
        "type":"SERIES","status":"PARTIAL","episodesAvailable":3,"episodesTotal":10,"overview":"…"})"));
    EXPECT_TRUE(partial.isPartial());
    EXPECT_FALSE(partial.isAvailable());
    EXPECT_EQ(partial.episodesAvailable, 3);
    EXPECT_EQ(partial.episodesTotal, 10);
    // Absent from the JSON, so this is the default, while a missing year or poster stays without a
    // value.
    EXPECT_FALSE(partial.alreadyRequested);
    EXPECT_EQ(partial.year, std::nullopt);
    EXPECT_EQ(partial.posterUrl, std::nullopt);

    // Nothing is converted: 1.0 is refused as an integer id, "true" as a boolean and "2020" as a
    // year. An optional field may be absent, but overview given as a number still fails.
    const char* failing[] = {
        R"({"tmdbId":1,"title":"t","type":"MOVIE","status":"X","overview":5})",
        R"({"tmdbId":1,"title":"t","type":"MOVIE"})",
        R"({"tmdbId":1.0,"title":"t","type":"MOVIE","status":"X"})",
        R"({"tmdbId":1,"title":"t","type":"MOVIE","status":"X","alreadyRequested":"true"})",
        R"({"tmdbId":1,"title":"t","type":"MOVIE","status":"X","year":"2020"})",
    };
    for (const char* json : failing)
        EXPECT_EQ(failureOf([&] { ContentSearchResult::fromJson(obj(json)); }), Type) << json;
}

TEST(ContentRequestItem, UpdateTimeIsRequiredAndStrictThoughNotKept)
{
    // The field is checked even though the model does not keep it. Absent, null and numeric values
    // fail as Type; only a string gets as far as date parsing and can fail as Format.
    const struct {
        std::string extra;
        std::optional<JsonError::Kind> failure;
    } cases[] = {
        {R"(,"updatedAt":"2024-02-04T00:00:00Z")", std::nullopt},
        {"", Type},
        {R"(,"updatedAt":null)", Type},
        {R"(,"updatedAt":17)", Type},
        {R"(,"updatedAt":"plus tard")", Format},
    };
    for (const auto& c : cases) {
        const std::string json = "{" + request + c.extra + "}";
        EXPECT_EQ(failureOf([&] { ContentRequestItem::fromJson(obj(json)); }), c.failure) << json;
    }
}

TEST(ContentRequestItem, CreationTimeIsStrictAndKeptAsGiven)
{
    const ContentRequestItem item = ContentRequestItem::fromJson(obj(R"({"id":"r","title":"t","type":"SERIES",
        "status":"APPROVED","tmdbId":42,"year":2021,"notes":"VF svp","userEmail":"a@b.fr",
        "createdAt":"2024-02-03T04:05:06+01:00","updatedAt":"2024-02-03T04:05:06Z"})"));
    EXPECT_EQ(item.tmdbId, 42);
    EXPECT_EQ(item.year, 2021);
    EXPECT_EQ(item.notes, QStringLiteral("VF svp"));
    EXPECT_EQ(item.userEmail, QStringLiteral("a@b.fr"));
    EXPECT_EQ(item.posterUrl, std::nullopt);
    EXPECT_EQ(item.createdAt.offsetFromUtc(), 3600); // the zone its text carries
    EXPECT_EQ(item.createdAt.time(), QTime(4, 5, 6));
    // 04:05:06 at +01:00 is 03:05:06 in UTC, so the instant is right as well as the displayed
    // time.
    EXPECT_EQ(item.createdAt.toUTC(), QDateTime(QDate(2024, 2, 3), QTime(3, 5, 6), Qt::UTC));
    // The date-only updatedAt is acceptable, as the next test shows, so the failure can only come
    // from createdAt.
    EXPECT_EQ(failureOf([] {
        ContentRequestItem::fromJson(obj(R"({"id":"r","title":"t","type":"MOVIE","status":"PENDING",
                      "createdAt":"03/02/2024","updatedAt":"2024-02-03"})"));
    }),
        Format);
}

TEST(ContentRequestItem, CopyWithAnotherStatus)
{
    const ContentRequestItem item =
        ContentRequestItem::fromJson(obj("{" + request + R"(,"notes":"n","updatedAt":"2024-02-04"})"));
    // withStatus() returns a changed copy; the item it is called on must keep its own status.
    const ContentRequestItem approved = item.withStatus(QStringLiteral("APPROVED"));
    EXPECT_EQ(approved.status, "APPROVED");
    EXPECT_EQ(item.status, "PENDING");
    EXPECT_EQ(approved.id, item.id);
    EXPECT_EQ(approved.title, item.title);
    EXPECT_EQ(approved.notes, item.notes);
    EXPECT_EQ(approved.createdAt, item.createdAt);
}
