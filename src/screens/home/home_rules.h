#pragma once
// The home screen's decisions that need no provider: geometry, card and hero
// texts, which rows show, the search split and the next-up playback request.
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "shell/router_args.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The page is compact below 700 px wide; the rail also below 600 px high.
bool homeCompact(QSizeF page);
bool homeRailCompact(QSizeF page);
// The backdrop's box at the top right of the page.
QRectF homeHeroImageBox(QSizeF page);

// The title the backdrop shows.
struct HomeHero {
    QString id;
    QString title;
    std::optional<QString> imageUrl;
    std::optional<qint64> year;
    std::optional<double> voteAverage;
    std::optional<qint64> runtimeMinutes;

    friend bool operator==(const HomeHero&, const HomeHero&) = default;
};
HomeHero homeHeroOf(const LibraryItem& item);
HomeHero homeHeroOf(const ContinueWatchingItem& item);
HomeHero homeHeroOf(const NextUpItem& item);
// The year, the running time and the rating, each only when known.
QStringList homeHeroDetails(const HomeHero& hero);

// "45min", "1h05"; none for a missing, zero or negative running time.
std::optional<QString> homeRuntimeLabel(std::optional<qint64> minutes);
// "★ 7.4": one decimal, always with a point.
QString homeRatingLabel(double voteAverage);
// TMDB addresses at the 500-pixel width ask for the 342-pixel one, whatever
// the host; only the first occurrence changes.
QString tvThumbUrl(const QString& url);
// Share of the title already watched, 0 to 1.
double homeContinueProgress(qint64 positionSeconds, std::optional<qint64> durationSeconds);
// "05/03/2025 à 09:07"
QString homeAvailabilityLabel(const QDateTime& availableAt);

// Which rows show, from what each one currently holds.
struct HomeRowInputs {
    int continueWatching = 0; // rows kept through reloads and failures
    int nextUp = 0;
    int upcoming = 0;
    int recent = 0; // the last list received as data
    int recommended = 0;
    int top = 0; // only in the data state; otherwise 0
    QList<int> genres; // one count per genre row (first three names)
    // The personal rows' first answers still on their way: no row below
    // them takes the first focus before they answered or failed.
    bool continueWatchingAwaited = false;
    bool nextUpAwaited = false;
};
enum class HomeRow { ContinueWatching, NextUp, Upcoming, Recent, Recommended, Top, Genre };
struct HomeRowsShown {
    QList<HomeRow> rows; // top to bottom; the genre rows in the genres' order
    QList<int> genreIndexes; // which genre rows show
    std::optional<HomeRow> firstContent; // the row whose first card gets the first focus
};
HomeRowsShown homeRowsShown(const HomeRowInputs& inputs);
QString homeRowTitle(HomeRow row);

// The search starts from two significant characters.
bool homeSearchLongEnough(const QString& text);
struct HomeSearchSplit {
    QList<LibraryItem> films; // every type but SERIES, at most 18
    QList<LibraryItem> series; // at most 18
};
HomeSearchSplit homeSearchSplit(const QList<LibraryItem>& items);
// "Films (12)"
QString homeSearchHeading(const QString& title, int count);
// Where arrow up and down lead from card `index` of a grid of `count` cards.
bool homeSearchUpLeavesGrid(int index, int columns);
bool homeSearchDownLeavesGrid(int index, int count, int columns);

// The playback of a next-up entry from its series' detail; none when the
// episode is not among the seasons.
std::optional<PlayerRouteArgs> homeNextUpPlayback(const ItemDetail& series, const NextUpItem& entry);

} // namespace velmora
