// The M3U import's walk over a playlist of the full 10,000,000 bytes, strict
// and open: mostly streams without a French sign or below 720p, so that the
// strict walk reads the whole file; and the attribute look-up on its own.

#include "screens/admin/tv_playlist.h"

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// Each entry's number decides its traits: every tenth is French, every third says 1080p, and the
// rest take one of the first four countries, since i % 4 never reaches "FR". Only multiples of 30
// are both French and 1080p: 0, 30, 60 and so on.
QByteArray tenMegabytePlaylist()
{
    QByteArray out = "#EXTM3U x-tvg-url=\"https://epg.example/guide.xml\"\n";
    const char* countries[] = {"DE", "IT", "ES", "UK", "FR"};
    const char* groups[] = {"Sport", "Cinéma", "Documentaires", "Infos", "Musique;Divertissement"};
    for (int i = 0;; ++i) {
        const bool french = i % 10 == 0;
        QByteArray entry = "#EXTINF:-1 tvg-id=\"chaine" + QByteArray::number(i) +
            ".example\" tvg-name=\"Chaîne " + QByteArray::number(i) + "\" tvg-country=\"" +
            (french ? "FR" : countries[i % 4]) + "\" tvg-language=\"" + (french ? "French" : "Other") +
            "\" tvg-logo=\"https://logo.example/" + QByteArray::number(i) + ".png\" group-title=\"" +
            groups[i % 5] + "\",Chaîne " + QByteArray::number(i) + (i % 3 == 0 ? " 1080p" : " 576p") +
            "\n#EXTVLCOPT:http-user-agent=Lecteur\n" + "https://live.example/" + QByteArray::number(i) +
            "/index.m3u8\n";
        // The sole way out of the loop. Testing before the append keeps the text within
        // maxPlaylistBytes and ends it on a whole entry.
        if (out.size() + entry.size() > maxPlaylistBytes)
            break;
        out += entry;
    }
    return out;
}

const QByteArray& playlist()
{
    // Built on the first call, which comes before the timed loop, so the building is not measured
    // and both runs walk the same bytes.
    static const QByteArray bytes = tenMegabytePlaylist();
    return bytes;
}

void BM_PlaylistWalk(benchmark::State& state)
{
    const bool strict = state.range(0) != 0;
    const QByteArray& bytes = playlist();
    // Entry 30 is one of the French 1080p ones, so the known address is one that really occurs in
    // the playlist.
    const QSet<QString> known = {QStringLiteral("https://live.example/30/index.m3u8")};
    qsizetype kept = 0;
    for (auto _ : state) {
        auto result = walkPlaylist(bytes, known, strict);
        // Overwritten by each iteration: the counter shows one walk's entries, not a sum.
        kept = std::get<PlaylistWalk>(result).entries.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlaylistWalk)->Arg(1)->Arg(0)->ArgNames({"strict"})->Unit(benchmark::kMillisecond);

void BM_M3uAttr(benchmark::State& state)
{
    // group-title is the sixth attribute, so the look-up has five others ahead of it.
    const QString line = QStringLiteral(
        "#EXTINF:-1 tvg-id=\"chaine1.example\" tvg-name=\"Chaîne 1\" tvg-country=\"DE\" "
        "tvg-language=\"Other\" tvg-logo=\"https://logo.example/1.png\" group-title=\"Sport\",Chaîne 1 576p");
    for (auto _ : state) {
        // Both calls share one iteration, so the reported time is their sum.
        benchmark::DoNotOptimize(m3uAttr(line, QStringLiteral("group-title")));
        benchmark::DoNotOptimize(isFrenchM3u(line));
    }
}
BENCHMARK(BM_M3uAttr);

} // namespace
