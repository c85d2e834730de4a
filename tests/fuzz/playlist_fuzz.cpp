// The playlist walk in both modes, with the first entry's address already
// known: only https addresses, none twice nor the known one, at most 5,000
// entries, and in strict mode only names that advertise 720p or more.
#include "fuzz_check.h"
#include "screens/admin/tv_playlist.h"

#include <cstddef>
#include <cstdint>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString known = QStringLiteral("https://a.example/known.m3u8");
    for (const bool strict : {true, false}) {
        auto result = walkPlaylist(bytes, {known}, strict);
        const auto* walk = std::get_if<PlaylistWalk>(&result);
        if (!walk) {
            FUZZ_CHECK(!std::get<QString>(result).isEmpty());
            continue;
        }
        FUZZ_CHECK(walk->entries.size() <= maxPlaylistEntries);
        QSet<QString> seen;
        for (const TvChannel& entry : walk->entries) {
            const QString address = channelText(entry, "sourceUrl");
            FUZZ_CHECK(address.startsWith(QLatin1String("https://")));
            FUZZ_CHECK(address != known && !seen.contains(address));
            seen.insert(address);
            if (strict) {
                const std::optional<int> quality = advertisedQuality(channelText(entry, "name"));
                FUZZ_CHECK(quality && *quality >= 720);
            }
        }
        (void)playlistSummary(*walk, QStringLiteral("liste.m3u"));
    }
    return 0;
}
