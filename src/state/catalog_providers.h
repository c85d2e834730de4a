#pragma once
// The catalog's lists and details as providers. Without a catalog token
// nothing is asked: the lists are empty and a detail fails; profile-conditioned
// lists are also empty without a selected profile.
#include "api/catalog_viewer_args.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "state/providers.h"
#include "state/report_now.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

size_t qHash(const GetLibraryArgs& key, size_t seed = 0) noexcept;

// The key of groupedMoviesProvider.
struct GroupedMoviesQuery {
    std::optional<QString> genre = std::nullopt;
    std::optional<QString> libraryId = std::nullopt;
    std::optional<QString> sort = std::nullopt;

    friend bool operator==(const GroupedMoviesQuery&, const GroupedMoviesQuery&) = default;
};
size_t qHash(const GroupedMoviesQuery& key, size_t seed = 0) noexcept;

// Kept.
extern const FutureProvider<QList<Profile>> profilesProvider;
extern const FutureProvider<QList<FavoriteEntry>> favoritesProvider;
extern const FutureProvider<QStringList> genresProvider;
extern const FutureProviderFamily<QList<LibraryItem>, GetLibraryArgs> libraryProvider;
extern const FutureProviderFamily<QList<GroupedTile>, GroupedMoviesQuery> groupedMoviesProvider;

// Disposed when no longer watched.
extern const FutureProvider<QList<NextUpItem>> nextUpProvider;
extern const FutureProvider<QList<ContinueWatchingItem>> continueWatchingProvider;
extern const FutureProvider<QList<LibrarySummary>> librarySummariesProvider;
extern const FutureProvider<QList<LibrarySummary>> allLibrarySummariesProvider;
// Key: library id; the 20 most recent items, without the profile.
extern const FutureProviderFamily<QList<LibraryItem>, QString> recentItemsByLibraryProvider;
// Key: genre name; the 20 most recent items of that genre.
extern const FutureProviderFamily<QList<LibraryItem>, QString> tvGenreItemsProvider;
// The 10 most played items, or the 10 most recent when the server refuses that sort.
extern const FutureProvider<QList<LibraryItem>> tvTopItemsProvider;
extern const FutureProvider<QList<LibraryItem>> tvRecentItemsProvider;
// Up to 20 items of the genres of the first three continue-watching titles.
extern const FutureProvider<QList<LibraryItem>> tvRecommendedItemsProvider;
// Key: item id; fails without a token, without a request.
extern const FutureProviderFamily<ItemDetail, QString> itemDetailProvider;
extern const FutureProvider<QList<UpcomingRelease>> upcomingReleasesProvider;

// The playing title's report-progress-now function; its task never fails.
extern const StateProvider<std::optional<ReportNow>> activePlaybackReportProvider;

} // namespace velmora
