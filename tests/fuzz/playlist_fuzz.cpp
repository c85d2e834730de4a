// The playlist walk in both modes, with the first entry's address already known.
#include "screens/admin/tv_playlist.h"

#include <cstddef>
#include <cstdint>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool strict : {true, false}) {
        auto result = walkPlaylist(bytes, {QStringLiteral("https://a.example/known.m3u8")}, strict);
        if (const auto* walk = std::get_if<PlaylistWalk>(&result))
            (void)playlistSummary(*walk, QStringLiteral("liste.m3u"));
    }
    return 0;
}
