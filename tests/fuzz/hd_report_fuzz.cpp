// The HD review report as the panel reads it, then every text the review
// list and the activation rules take from its entries. At most 5,000 entries,
// each with id, name and categorySuggestion as texts; a "Démonstration"
// suggestion is never eligible.
#include "fuzz_check.h"
#include "screens/admin/tv_playlist.h"

#include <cstddef>
#include <cstdint>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto result = readHdReport(bytes);
    if (const auto* entries = std::get_if<QList<TvChannel>>(&result)) {
        FUZZ_CHECK(entries->size() <= maxReportEntries);
        for (const TvChannel& entry : *entries) {
            for (const char* key : {"id", "name", "categorySuggestion"}) {
                const auto it = entry.find(key);
                FUZZ_CHECK(it != entry.end() && it->is_string());
            }
            (void)reviewHeight(entry);
            (void)channelText(entry, "name");
            (void)channelText(entry, "categorySuggestion");
        }
        // The entries stand in for the channel list as well: any value may
        // sit under sourceUrl, rightsNote or isActive.
        for (const TvChannel& eligible : activatableHdChannels(*entries, *entries))
            FUZZ_CHECK(channelText(eligible, "categorySuggestion") != QStringLiteral("Démonstration"));
    } else {
        FUZZ_CHECK(!std::get<QString>(result).isEmpty());
    }
    return 0;
}
