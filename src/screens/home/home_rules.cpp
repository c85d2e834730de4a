/*
 * Computes what the home page shows from plain inputs: layout boxes, labels, the rows and their
 * order, the search sections and the player's arguments for a next episode. The functions keep no
 * state between calls, so they can be called in any order. The three homeHeroOf() overloads bring
 * different records into one shape, which homeHeroDetails() turns into labels. homeRowsShown()
 * decides from the counts which rows appear and which one is the first content.
 */
#include "screens/home/home_rules.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
// Applies to films and series separately, so a search shows up to 36 results.
constexpr int kSearchSectionLimit = 18;
}

bool homeCompact(QSizeF page)
{
    return page.width() < 700;
}

bool homeRailCompact(QSizeF page)
{
    // Height counts here as well: a page of 1280 by 560 has a compact rail but not the compact
    // layout of homeCompact().
    return page.width() < 700 || page.height() < 600;
}

QRectF homeHeroImageBox(QSizeF page)
{
    const bool compact = homeCompact(page);
    const double width = page.width() * (compact ? 0.68 : 0.48);
    const double height = page.height() * (1.0 - (compact ? 0.52 : 0.43));
    // The box sits in the top right corner: a page of 1000 by 800 gives x 520, width 480 and
    // height 456.
    return {page.width() - width, 0, width, std::max(0.0, height)};
}

HomeHero homeHeroOf(const LibraryItem& item)
{
    return {item.id, item.title, item.posterUrl, item.year, item.voteAverage, item.runtimeMinutes};
}

HomeHero homeHeroOf(const ContinueWatchingItem& item)
{
    // The entry's year, rating and running time are left empty, so homeHeroDetails() returns no
    // labels for it.
    return {item.id, item.title, item.posterUrl, std::nullopt, std::nullopt, std::nullopt};
}

HomeHero homeHeroOf(const NextUpItem& item)
{
    return {item.id, item.title, item.stillUrl ? item.stillUrl : item.posterUrl, std::nullopt, std::nullopt,
        std::nullopt};
}

QStringList homeHeroDetails(const HomeHero& hero)
{
    QStringList details;
    if (hero.year)
        details << QString::number(*hero.year);
    if (const auto runtime = homeRuntimeLabel(hero.runtimeMinutes))
        details << *runtime;
    if (hero.voteAverage)
        details << homeRatingLabel(*hero.voteAverage);
    return details;
}

std::optional<QString> homeRuntimeLabel(std::optional<qint64> minutes)
{
    if (!minutes || *minutes <= 0)
        return std::nullopt;
    const qint64 h = *minutes / 60;
    const qint64 m = *minutes % 60;
    if (h == 0)
        return QStringLiteral("%1min").arg(m);
    // Minutes are padded to two digits after the hours: 125 gives "2h05" and 120 gives "2h00",
    // while 45 took the branch above and gave "45min".
    return QStringLiteral("%1h%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
}

QString homeRatingLabel(double voteAverage)
{
    // QString::number ignores the locale: the point stays a point.
    return QStringLiteral("★ ") + QString::number(voteAverage, 'f', 1);
}

QString tvThumbUrl(const QString& url)
{
    static const QString from = QStringLiteral("/t/p/w500/");
    const qsizetype at = url.indexOf(from);
    // An address without the w500 segment is returned unchanged.
    if (at < 0)
        return url;
    QString out = url;
    out.replace(at, from.size(), QStringLiteral("/t/p/w342/"));
    return out;
}

double homeContinueProgress(qint64 positionSeconds, std::optional<qint64> durationSeconds)
{
    // Covers an unknown duration and also keeps the division below from dividing by zero.
    if (!durationSeconds || *durationSeconds < 1)
        return 0;
    return std::clamp(double(positionSeconds) / double(*durationSeconds), 0.0, 1.0);
}

QString homeAvailabilityLabel(const QDateTime& availableAt)
{
    // Converted before formatting because the day can change too: 22:30 UTC is 00:30 on the next
    // day at UTC+2.
    const QDateTime local = availableAt.toLocalTime();
    return local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
        local.toString(QStringLiteral("HH:mm"));
}

HomeRowsShown homeRowsShown(const HomeRowInputs& inputs)
{
    HomeRowsShown shown;
    // Appends a row only if it has entries and reports whether it did. The order of the calls
    // below is the order of the rows.
    auto add = [&](HomeRow row, int count) {
        if (count > 0)
            shown.rows << row;
        return count > 0;
    };
    const bool continueShown = add(HomeRow::ContinueWatching, inputs.continueWatching);
    const bool nextUpShown = add(HomeRow::NextUp, inputs.nextUp);
    add(HomeRow::Upcoming, inputs.upcoming);
    const bool recentShown = add(HomeRow::Recent, inputs.recent);
    add(HomeRow::Recommended, inputs.recommended);
    add(HomeRow::Top, inputs.top);
    // Only the first three genres are considered, empty or not: counts of 0, 5, 4 and 7 give the
    // indexes 1 and 2, and the fourth genre is not pulled up.
    for (int i = 0; i < std::min<int>(3, int(inputs.genres.size())); ++i) {
        if (add(HomeRow::Genre, inputs.genres.at(i)))
            shown.genreIndexes << i;
    }
    // firstContent stays unset while a row that would come before the candidate is still awaited,
    // so it is not given to a later row too early. The rows found so far are returned all the
    // same.
    if (continueShown)
        shown.firstContent = HomeRow::ContinueWatching;
    else if (inputs.continueWatchingAwaited)
        return shown;
    else if (nextUpShown)
        shown.firstContent = HomeRow::NextUp;
    else if (!inputs.nextUpAwaited && recentShown)
        shown.firstContent = HomeRow::Recent;
    return shown;
}

QString homeRowTitle(HomeRow row)
{
    switch (row) {
    case HomeRow::ContinueWatching:
        return QStringLiteral("Reprendre la lecture");
    case HomeRow::NextUp:
        return QStringLiteral("À suivre");
    case HomeRow::Upcoming:
        return QStringLiteral("Bientôt disponible");
    case HomeRow::Recent:
        return QStringLiteral("Nouveautés");
    case HomeRow::Recommended:
        return QStringLiteral("Recommandé pour vous");
    case HomeRow::Top:
        return QStringLiteral("Top 10");
    // A genre row has no fixed title, so the result is empty.
    case HomeRow::Genre:
        break;
    }
    return {};
}

bool homeSearchLongEnough(const QString& text)
{
    return text.trimmed().size() >= 2;
}

HomeSearchSplit homeSearchSplit(const QList<LibraryItem>& items)
{
    HomeSearchSplit split;
    for (const LibraryItem& item : items) {
        // The loop runs on when one section is full, since later items may still belong to the
        // other.
        QList<LibraryItem>& section = item.isSeries() ? split.series : split.films;
        if (section.size() < kSearchSectionLimit)
            section << item;
    }
    return split;
}

QString homeSearchHeading(const QString& title, int count)
{
    return QStringLiteral("%1 (%2)").arg(title).arg(count);
}

bool homeSearchUpLeavesGrid(int index, int columns)
{
    // A column count of 0 is treated as 1, so only index 0 leaves the grid then.
    return index < std::max(1, columns);
}

bool homeSearchDownLeavesGrid(int index, int count, int columns)
{
    const int c = std::max(1, columns);
    // Computes the first index of the last row: 12 entries in 5 columns give 10. Using count - 1
    // keeps a full last row right, as 10 entries give 5.
    return count > 0 && index >= c * ((count - 1) / c);
}

std::optional<PlayerRouteArgs> homeNextUpPlayback(const ItemDetail& series, const NextUpItem& entry)
{
    QList<EpisodeInfo> episodes;
    for (const SeasonInfo& season : series.seasons)
        episodes << season.episodes;
    // Sorted by season and episode number, whatever order the seasons came in; episodes with equal
    // numbers keep their received order.
    std::stable_sort(episodes.begin(), episodes.end(), [](const EpisodeInfo& a, const EpisodeInfo& b) {
        if (a.seasonNumber != b.seasonNumber)
            return a.seasonNumber < b.seasonNumber;
        return a.episodeNumber < b.episodeNumber;
    });
    const auto found = std::find_if(
        episodes.cbegin(), episodes.cend(), [&](const EpisodeInfo& e) { return e.id == entry.episodeId; });
    if (found == episodes.cend())
        return std::nullopt;
    QString title = series.title + QStringLiteral(" — ") + found->code();
    if (found->name && !found->name->isEmpty())
        title += QStringLiteral(" · ") + *found->name;
    PlayerRouteArgs args;
    args.cast = series.cast;
    args.episodeId = found->id;
    // The index refers to the sorted list, so episodeList must be that same list.
    args.episodeIndex = int(found - episodes.cbegin());
    args.episodeList = episodes;
    args.mediaItemId = std::nullopt;
    args.seriesId = series.id;
    args.seriesTitle = series.title;
    args.startPositionSeconds = 0;
    args.streamUrl = found->streamUrl;
    args.title = title;
    return args;
}

} // namespace velmora
