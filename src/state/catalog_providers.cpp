/*
 * Fetches the catalog's lists and title details. Each fetch depends on the token through
 * catalogSignedIn, then on the client and, where the answer concerns a viewer, on the selected
 * profile; a change in what it watches computes it again. Signed out, the lists are empty without
 * a request, while the detail throws a message. The recommendations go further: they build on the
 * continue-watching list and send several requests in turn, testing between them whether their
 * answer is still wanted.
 */
#include "state/catalog_providers.h"

#include "api/http/friendly_error.h"
#include "api/media_catalog_client.h"
#include "state/app_state.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

// None and the empty text hash apart.
template <class T>
size_t fieldHash(const std::optional<T>& field, size_t seed)
{
    using ::qHash; // the keys' own qHash hides Qt's for built-in types
    // combine passes seed 0, so an absent field yields the constant itself, whichever field it is.
    return field ? qHash(*field, seed) : seed ^ size_t(0x9e3779b97f4a7c15ULL);
}

// Folds the fields in from left to right, each step mixing in the seed so far. Position therefore
// counts: genre "x" without an actor takes another path than actor "x" without a genre. Each field
// must be a std::optional, since fieldHash deduces its type from one.
template <class... Fields>
size_t combine(size_t seed, const Fields&... fields)
{
    ((seed ^= fieldHash(fields, 0) + 0x9e3779b9 + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

std::optional<QString> idOf(const std::optional<Profile>& profile)
{
    return profile ? std::optional<QString>(profile->id) : std::nullopt;
}

// One computation sends at most 3 detail and 3 genre requests after the list itself. Each genre
// request asks for 20 items, so up to 60 candidates are cut to 20.
constexpr int recommendationSources = 3;
constexpr int recommendationGenres = 3;
constexpr int recommendationLimit = 20;

} // namespace

// Equal keys must hash equally, so only fields that the key's == compares may enter. Leaving one
// out costs collisions; adding one that == ignores would break lookups.
size_t qHash(const GetLibraryArgs& key, size_t seed) noexcept
{
    return combine(seed, key.type, key.query, key.profileId, key.libraryId, key.sort, key.limit, key.genre,
        key.actor, key.matchStatus);
}

size_t qHash(const GroupedMoviesQuery& key, size_t seed) noexcept
{
    return combine(seed, key.genre, key.libraryId, key.sort);
}

// ---- Token-conditioned, without the profile ----------------------------------

const FutureProvider<QList<Profile>> profilesProvider("profiles", [](Ref ref) -> QCoro::Task<QList<Profile>> {
    if (!catalogSignedIn(ref))
        co_return {};
    // clientProvider watches the selected profile, so a profile change computes this again as
    // well, although the call names no profile.
    const auto client = ref.watch(clientProvider);
    co_return co_await client->getProfiles();
});

const FutureProvider<QStringList> genresProvider("genres", [](Ref ref) -> QCoro::Task<QStringList> {
    if (!catalogSignedIn(ref))
        co_return {};
    const auto client = ref.watch(clientProvider);
    co_return co_await client->getGenres();
});

const FutureProvider<QList<LibrarySummary>> allLibrarySummariesProvider(
    "allLibrarySummaries",
    [](Ref ref) -> QCoro::Task<QList<LibrarySummary>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        co_return co_await client->getLibrarySummaries();
    },
    Lifetime::AutoDispose);

const FutureProvider<QList<UpcomingRelease>> upcomingReleasesProvider(
    "upcomingReleases",
    [](Ref ref) -> QCoro::Task<QList<UpcomingRelease>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        co_return co_await client->getUpcoming();
    },
    Lifetime::AutoDispose);

const FutureProviderFamily<QList<LibraryItem>, QString> recentItemsByLibraryProvider(
    "recentItemsByLibrary",
    [](Ref ref, QString libraryId) -> QCoro::Task<QList<LibraryItem>> {
        if (!catalogSignedIn(ref))
            co_return {};
        // profileId stays unset in these arguments, unlike in tvRecentItemsProvider.
        const auto client = ref.watch(clientProvider);
        // A named local: g++ 12 destroys an aggregate temporary inside co_await twice.
        GetLibraryArgs args{.libraryId = libraryId, .sort = QStringLiteral("recent"), .limit = 20};
        co_return co_await client->getLibrary(std::move(args));
    },
    Lifetime::AutoDispose);

// ---- Token-conditioned, for the selected profile when there is one -----------

const FutureProvider<QList<LibrarySummary>> librarySummariesProvider(
    "librarySummaries",
    [](Ref ref) -> QCoro::Task<QList<LibrarySummary>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        const auto profileId = idOf(ref.watch(selectedProfileProvider));
        co_return co_await client->getLibrarySummaries(profileId);
    },
    Lifetime::AutoDispose);

const FutureProviderFamily<QList<LibraryItem>, GetLibraryArgs> libraryProvider(
    "library", [](Ref ref, GetLibraryArgs key) -> QCoro::Task<QList<LibraryItem>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        // The selected profile replaces whatever the caller put into the key. With "p3" selected,
        // keys naming "p1" and "p2" are two entries that send the same request for "p3". The key
        // is this coroutine's own copy, so the family's key is not altered.
        key.profileId = idOf(ref.watch(selectedProfileProvider));
        co_return co_await client->getLibrary(std::move(key));
    });

const FutureProviderFamily<QList<GroupedTile>, GroupedMoviesQuery> groupedMoviesProvider(
    "groupedMovies", [](Ref ref, GroupedMoviesQuery key) -> QCoro::Task<QList<GroupedTile>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        const auto profileId = idOf(ref.watch(selectedProfileProvider));
        // The request always names a library; a key without one sends it empty.
        co_return co_await client->getLibraryGrouped(
            key.genre, key.libraryId.value_or(QString()), profileId, key.sort);
    });

const FutureProviderFamily<QList<LibraryItem>, QString> tvGenreItemsProvider(
    "tvGenreItems",
    [](Ref ref, QString genre) -> QCoro::Task<QList<LibraryItem>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        const auto profileId = idOf(ref.watch(selectedProfileProvider));
        // A named local for the same reason as in recentItemsByLibraryProvider.
        GetLibraryArgs args{
            .profileId = profileId, .sort = QStringLiteral("recent"), .limit = 20, .genre = genre};
        co_return co_await client->getLibrary(std::move(args));
    },
    Lifetime::AutoDispose);

const FutureProvider<QList<LibraryItem>> tvTopItemsProvider(
    "tvTopItems",
    [](Ref ref) -> QCoro::Task<QList<LibraryItem>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        const auto profileId = idOf(ref.watch(selectedProfileProvider));
        const GetLibraryArgs mostPlayed{
            .profileId = profileId, .sort = QStringLiteral("playCount"), .limit = 10};
        const GetLibraryArgs mostRecent{
            .profileId = profileId, .sort = QStringLiteral("recent"), .limit = 10};
        // C++ forbids co_await inside a handler, so the handler only swallows the exception and
        // the second request follows after the block. Any failure leads there, not just a refused
        // sort.
        try {
            co_return co_await client->getLibrary(mostPlayed);
        } catch (...) {
            // Servers without play counts refuse that sort: show the most recent instead.
        }
        if (!ref.isCurrent())
            throw DiscardedComputation(); // no fallback for a dropped answer
        // Outside the try: if this request fails too, its error becomes the provider's result.
        co_return co_await client->getLibrary(mostRecent);
    },
    Lifetime::AutoDispose);

const FutureProvider<QList<LibraryItem>> tvRecentItemsProvider(
    "tvRecentItems",
    [](Ref ref) -> QCoro::Task<QList<LibraryItem>> {
        if (!catalogSignedIn(ref))
            co_return {};
        const auto client = ref.watch(clientProvider);
        const auto profileId = idOf(ref.watch(selectedProfileProvider));
        GetLibraryArgs args{.profileId = profileId, .sort = QStringLiteral("recent"), .limit = 24};
        co_return co_await client->getLibrary(std::move(args));
    },
    Lifetime::AutoDispose);

// ---- Token- and profile-conditioned ---------------------------------------------
// The profile outlives the token when a 401 ends the session: the token is
// checked too, so nothing is asked without one.

const FutureProvider<QList<FavoriteEntry>> favoritesProvider(
    "favorites", [](Ref ref) -> QCoro::Task<QList<FavoriteEntry>> {
        // Watched ahead of the condition: inside it, the short-circuit of || would skip the
        // profile while signed out, and the dependency would go unrecorded.
        const auto profile = ref.watch(selectedProfileProvider);
        if (!catalogSignedIn(ref) || !profile)
            co_return {};
        const auto client = ref.watch(clientProvider);
        co_return co_await client->getFavorites(profile->id);
    });

const FutureProvider<QList<NextUpItem>> nextUpProvider(
    "nextUp",
    [](Ref ref) -> QCoro::Task<QList<NextUpItem>> {
        // Read before the test, as in favoritesProvider, so both dependencies are recorded on
        // every path.
        const auto profile = ref.watch(selectedProfileProvider);
        if (!catalogSignedIn(ref) || !profile)
            co_return {};
        const auto client = ref.watch(clientProvider);
        co_return co_await client->getNextUp(profile->id);
    },
    Lifetime::AutoDispose);

const FutureProvider<QList<ContinueWatchingItem>> continueWatchingProvider(
    "continueWatching",
    [](Ref ref) -> QCoro::Task<QList<ContinueWatchingItem>> {
        const auto profile = ref.watch(selectedProfileProvider);
        if (!catalogSignedIn(ref) || !profile)
            co_return {};
        const auto client = ref.watch(clientProvider);
        co_return co_await client->getContinueWatching(profile->id);
    },
    Lifetime::AutoDispose);

namespace {

using Client = std::shared_ptr<MediaCatalogClient>;

// The genres of one title, or none when its detail cannot be had.
QCoro::Task<std::optional<QStringList>> genresOf(Client client, QString itemId, QString profileId)
{
    // The client and the ids are taken by value: they live in the coroutine frame and stay valid
    // across the suspension, whatever the caller does with its own.
    try {
        const ItemDetail detail = co_await client->getItem(std::move(itemId), std::move(profileId));
        co_return detail.genres;
    } catch (...) { }
    co_return std::nullopt;
}

// The best rated items of one genre, or none when the request fails.
QCoro::Task<std::optional<QList<LibraryItem>>> bestRatedOf(Client client, QString genre, QString profileId)
{
    // The arguments are moved into a local that outlives the request; only the genre differs
    // between the calls of one computation.
    const GetLibraryArgs args{.profileId = std::move(profileId),
        .sort = QStringLiteral("rating"),
        .limit = 20,
        .genre = std::move(genre)};
    try {
        co_return co_await client->getLibrary(args);
    } catch (...) { }
    co_return std::nullopt;
}

// Works in three stages: the continue-watching list, the genres of its first three titles, then
// the best rated items of the first three distinct genres. Example: titles with [Drama, Crime],
// [Crime, Comedy] and [War] give Drama, Crime, Comedy, War; the first three are asked for and War
// is not.
QCoro::Task<QList<LibraryItem>> recommendations(Ref ref)
{
    const std::optional<Profile> profile = ref.watch(selectedProfileProvider);
    if (!catalogSignedIn(ref) || !profile)
        co_return {};
    // Not inside a try, unlike the requests further down: an exception here fails the whole
    // computation.
    const QList<ContinueWatchingItem> watching = co_await ref.watchFuture(continueWatchingProvider);
    if (watching.isEmpty())
        co_return {};
    const Client client = ref.watch(clientProvider);

    // Starts with the titles being watched, so none of them is recommended, and then grows with
    // each accepted item.
    QSet<QString> seen;
    for (const auto& item : watching)
        seen.insert(item.id);

    QStringList genres; // insertion order
    // Bounds the index as well: with two titles in the list the loop runs twice.
    const qsizetype sources = std::min<qsizetype>(watching.size(), recommendationSources);
    for (qsizetype i = 0; i < sources; ++i) {
        const std::optional<QStringList> found = co_await genresOf(client, watching[i].id, profile->id);
        if (!ref.isCurrent())
            throw DiscardedComputation(); // no further requests for a dropped answer
        if (!found)
            continue;
        // The order decides which genres are asked for, so a list with a linear search is used; a
        // QSet would lose it.
        for (const auto& genre : *found) {
            if (!genres.contains(genre))
                genres.append(genre);
        }
    }

    QList<LibraryItem> result;
    const qsizetype asked = std::min<qsizetype>(genres.size(), recommendationGenres);
    for (qsizetype i = 0; i < asked; ++i) {
        const std::optional<QList<LibraryItem>> items = co_await bestRatedOf(client, genres[i], profile->id);
        // Tested after each answer, before it is used or the next genre is asked for.
        if (!ref.isCurrent())
            throw DiscardedComputation();
        if (!items)
            continue;
        // An item found under two genres keeps its place under the first. The result is thus
        // grouped by genre, in the order asked, and not sorted by rating as a whole.
        for (const auto& candidate : *items) {
            if (seen.contains(candidate.id))
                continue;
            seen.insert(candidate.id);
            result.append(candidate);
        }
    }
    // With 15 new items from the first genre and 10 from the second, all 15 and the first 5 of the
    // second remain. A shorter list comes back whole.
    co_return result.mid(0, recommendationLimit);
}

} // namespace

// Follows the continue-watching list: its genres, asked one request after the
// other; a failing detail or genre request only adds nothing.
const FutureProvider<QList<LibraryItem>> tvRecommendedItemsProvider(
    "tvRecommendedItems", &recommendations, Lifetime::AutoDispose);

// ---- A detail, only with a token ------------------------------------------------

const FutureProviderFamily<ItemDetail, QString> itemDetailProvider(
    "itemDetail",
    [](Ref ref, QString id) -> QCoro::Task<ItemDetail> {
        // Signed out, a request would only earn a 401.
        if (!catalogSignedIn(ref))
            throw MessageError(QStringLiteral("Connecte-toi pour voir ce titre."));
        const auto client = ref.watch(clientProvider);
        // A missing profile does not stop this request, unlike in favoritesProvider: the title is
        // then asked for without an id.
        const auto profileId = idOf(ref.watch(selectedProfileProvider));
        co_return co_await client->getItem(id, profileId);
    },
    Lifetime::AutoDispose);

// Starts as none, so a reader must test the optional before using the ReportNow in it.
const StateProvider<std::optional<ReportNow>> activePlaybackReportProvider(
    "activePlaybackReport", [] { return std::optional<ReportNow>(); });

} // namespace velmora
