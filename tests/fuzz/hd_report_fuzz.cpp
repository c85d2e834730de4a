// The HD review report as the panel reads it, then every text the review
// list and the activation rules take from its entries.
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
        for (const TvChannel& entry : *entries) {
            (void)reviewHeight(entry);
            (void)channelText(entry, "name");
            (void)channelText(entry, "categorySuggestion");
        }
        // The entries stand in for the channel list as well: any value may
        // sit under sourceUrl, rightsNote or isActive.
        (void)activatableHdChannels(*entries, *entries);
    }
    return 0;
}
