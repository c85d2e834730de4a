// Decoding catalog answers into records: a getLibrary answer of 100, 1,000 and
// 10,000 items, and one series detail of 10 seasons of 20 episodes.

#include "models/media_models.h"
#include "utils/json_reader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

using velmora::ItemDetail;
using velmora::JsonDocument;
using velmora::LibraryItem;
using Json = nlohmann::ordered_json;

namespace {

// Builds the answer without randomness: the varying fields follow from the index, so equal counts
// give equal bytes and runs stay comparable.
std::string libraryAnswer(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        // The remainders mix the values across items: item 7 is a MOVIE of 1987, locked, rated 7.2
        // and 97 minutes long, while item 9 is an unlocked SERIES. Years stay within 1980 to 2024
        // and ratings within 6.5 to 9.4.
        items.push_back(Json{{"id", "item-" + std::to_string(i)}, {"type", i % 3 == 0 ? "SERIES" : "MOVIE"},
            {"title", "Titre numéro " + std::to_string(i) + " — l’épisode"}, {"year", 1980 + i % 45},
            {"posterUrl", "https://image.tmdb.org/t/p/w500/poster" + std::to_string(i) + ".jpg"},
            {"matchStatus", "MATCHED"}, {"genres", {"Drame", "Comédie", "Science-Fiction"}},
            {"isLocked", i % 7 == 0}, {"voteAverage", 6.5 + (i % 30) / 10.0}, {"runtimeMinutes", 90 + i % 60},
            {"libraryId", "lib-1"}, {"libraryName", "Films"}, {"playCount", i % 11},
            {"contentRating", "12"}});
    }
    return Json{{"items", items}}.dump();
}

// Works from the inside out: a season's episode array is filled before it is copied into the
// season object, and all seasons before the series that holds them.
std::string detailAnswer(int seasons, int episodes)
{
    Json s = Json::array();
    for (int n = 1; n <= seasons; ++n) {
        Json e = Json::array();
        for (int k = 1; k <= episodes; ++k) {
            // Season 2, episode 3 gets stream number 203; the numbers stay distinct as long as a
            // season has at most 100 episodes.
            e.push_back(Json{{"id", "ep-" + std::to_string(n) + "-" + std::to_string(k)}, {"seasonNumber", n},
                {"episodeNumber", k}, {"streamUrl", "/api/stream/episode/" + std::to_string(n * 100 + k)},
                {"name", "Épisode " + std::to_string(k)}, {"overview", std::string(300, 'x')},
                {"airDate", "2015-03-14"}, {"stillUrl", "https://image.tmdb.org/t/p/w300/still.jpg"},
                {"isFavorite", k == 3}, {"watched", k < 5}});
        }
        s.push_back(Json{{"seasonNumber", n}, {"posterUrl", "/s.jpg"}, {"episodes", e}});
    }
    Json cast = Json::array();
    for (int i = 0; i < 20; ++i)
        cast.push_back(
            Json{{"name", "Acteur " + std::to_string(i)}, {"character", "Rôle"}, {"profileUrl", "/c.jpg"}});
    // The empty suggestions are given as an array, so the key is written as [] and not as null.
    return Json{{"id", "series-1"}, {"type", "SERIES"}, {"title", "Les Voisins"},
        {"originalTitle", "The Neighbours"}, {"matchStatus", "MATCHED"}, {"year", 2015},
        {"overview", std::string(600, 'y')}, {"genres", {"Drame"}}, {"seasons", s}, {"cast", cast},
        {"suggestions", Json::array()}}
        .dump();
}

void BM_DecodeLibrary(benchmark::State& state)
{
    // Built once ahead of the loop, so making the text is not timed.
    const std::string answer = libraryAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The text is parsed again on each pass, so the time covers parsing, building the records
        // and freeing them at the end of the pass.
        auto items = JsonDocument::parse(answer).object().list("items", &LibraryItem::fromJson);
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(answer.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeLibrary)->Arg(100)->Arg(1000)->Arg(10000);

void BM_DecodeItemDetail(benchmark::State& state)
{
    const int seasons = 10;
    const int episodes = 20;
    const std::string answer = detailAnswer(seasons, episodes);
    for (auto _ : state) {
        auto detail = ItemDetail::fromJson(JsonDocument::parse(answer).object());
        benchmark::DoNotOptimize(detail);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(answer.size()));
    // One pass counts as 10 * 20 = 200 items, so the rate is not per series.
    state.SetItemsProcessed(state.iterations() * seasons * episodes); // episodes
}
BENCHMARK(BM_DecodeItemDetail);

} // namespace
