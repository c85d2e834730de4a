// Every record decoder of the models over the strict reader: the first byte
// picks the record, the rest is the answer. A record decoded once decodes the
// same from its answer written back (toOrderedJson) and read again, and a
// refused answer is refused again; a chapter also survives its own toJson.
#include "fuzz_check.h"
#include "models/account_models.h"
#include "models/admin_models.h"
#include "models/admin_result_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_upcoming_models.h"
#include "models/announcement.h"
#include "models/content_request_models.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "utils/json_reader.h"

#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

using namespace velmora;

namespace {

// Half an hour before Paris clocks jump from 02:00 to 03:00, so day arithmetic done from it
// crosses a time change. The moment is fixed because roundTrip compares two decodes: with a
// running clock the second could differ from the first through time alone.
const NowFunction fixedNow = [] {
    return QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone("Europe/Paris"));
};

// A refusal becomes an empty optional, whether the parser or the decoder threw it, so that
// roundTrip can compare refusals as well as records. JsonError alone counts as a refusal: another
// exception passes through and ends the run as a failure.
template <typename Record, typename Decode>
std::optional<Record> decodeOrNone(const std::string& text, Decode decode)
{
    try {
        const JsonDocument document = JsonDocument::parse(std::string_view(text));
        return decode(document.object());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// Decoded from the answer, then from the answer written back.
template <typename Record, typename Decode>
std::optional<Record> roundTrip(const std::string& text, Decode decode)
{
    std::optional<std::string> written;
    try {
        const JsonDocument document = JsonDocument::parse(std::string_view(text));
        // Valid JSON that is not an object, such as [1], stops here, because the decoders below
        // take a JsonObject.
        if (document.root().kind() != JsonValue::Kind::Object)
            return std::nullopt;
        written = document.root().toOrderedJson().dump();
    } catch (const JsonError&) {
        return std::nullopt;
    }
    const std::optional<Record> first = decodeOrNone<Record>(text, decode);
    const std::optional<Record> again = decodeOrNone<Record>(*written, decode);
    // Both decodes must accept or both refuse. This comes before the comparison, which
    // dereferences again on the strength of first alone.
    FUZZ_CHECK(first.has_value() == again.has_value());
    if (first)
        FUZZ_CHECK(*first == *again);
    return first;
}

// Gives a record whose fromJson needs nothing but the object the signature stored in the table.
// The record must also have operator==, which roundTrip uses.
template <typename Record>
void check(const std::string& text)
{
    roundTrip<Record>(text, [](const JsonObject& o) { return Record::fromJson(o); });
}

using Check = void (*)(const std::string&);

// A record's position is its number, the input's first byte modulo the table's length. With these
// 41 entries, byte 43 gives 43 % 41 = 2, AdminUserInfo. Inserting an entry in the middle changes
// which record a saved input reaches.
const Check checks[] = {
    &check<AccountInfo>,
    &check<InvoiceInfo>,
    &check<AdminUserInfo>,
    &check<LibraryFolder>,
    &check<LibraryInfo>,
    &check<ScanStatus>,
    &check<ServiceStatus>,
    &check<TmdbCandidate>,
    &check<CatalogStats>,
    &check<BatchProgress>,
    &check<RescanSummary>,
    &check<TrackedSeriesPage>,
    &check<NotificationResult>,
    &check<MissingEpisode>,
    &check<TrackedSeriesItem>,
    &check<IgnoredMissingSeason>,
    &check<IgnoredMissingEpisode>,
    [](const std::string& text) {
        // This decoder also takes the clock, so it cannot go through check.
        roundTrip<AdminUpcomingRelease>(
            text, [](const JsonObject& o) { return AdminUpcomingRelease::fromJson(o, fixedNow); });
    },
    [](const std::string& text) {
        roundTrip<AdminUpcomingState>(
            text, [](const JsonObject& o) { return AdminUpcomingState::fromJson(o, fixedNow); });
    },
    &check<VelmoraAnnouncement>,
    &check<AnnouncementPage>,
    &check<ContentSearchResult>,
    &check<ContentRequestItem>,
    &check<LibraryItem>,
    &check<EpisodeInfo>,
    &check<SeasonInfo>,
    &check<CastMember>,
    &check<SagaMovie>,
    &check<SagaInfo>,
    &check<SuggestionItem>,
    &check<ItemDetail>,
    &check<LibrarySummary>,
    &check<CollectionSummary>,
    &check<GroupedTile>,
    &check<FavoriteEntry>,
    &check<UpcomingRelease>,
    [](const std::string& text) {
        const auto decode = [](const JsonObject& o) { return PlaybackChapter::fromJson(o); };
        const std::optional<PlaybackChapter> chapter = roundTrip<PlaybackChapter>(text, decode);
        if (!chapter)
            return;
        // Here the text comes from the record's own toJson, not from the answer, so a field that
        // toJson drops or alters shows up as a difference.
        const std::optional<PlaybackChapter> again =
            decodeOrNone<PlaybackChapter>(chapter->toJson().dump(), decode);
        FUZZ_CHECK(again && *again == *chapter);
    },
    &check<ReportEntry>,
    &check<Profile>,
    &check<NextUpItem>,
    &check<ContinueWatchingItem>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no record to pick, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    constexpr std::size_t count = sizeof(checks) / sizeof(checks[0]);
    // The copy is made with its length, so zero bytes inside the input reach the parser too.
    checks[data[0] % count](std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
