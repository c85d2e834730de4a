/*
 * Builds the catalog records from the server's JSON and derives their display labels. The reader
 * of ItemDetail is the root: it hands nested objects to the readers of seasons, cast, saga and
 * suggestions, and a season hands its own to the episode reader. Several fields are checked for
 * their type without being kept, so a malformed answer is noticed even where the value is not
 * used. Each reader fills a fresh value from its object and shares no state with the others.
 */
#include "models/media_models.h"

#include "models/episode_code.h"
#include "utils/json_reader.h"

namespace velmora {

LibraryItem LibraryItem::fromJson(const JsonObject& json)
{
    LibraryItem item;
    item.id = json.requiredString("id");
    item.type = json.requiredString("type");
    item.title = json.requiredString("title");
    item.year = json.optionalInt("year");
    item.posterUrl = json.optionalString("posterUrl");
    item.matchStatus = json.requiredString("matchStatus");
    item.genres = json.stringListOrEmpty("genres");
    item.isLocked = json.boolOrFalse("isLocked");
    item.voteAverage = json.optionalNumber("voteAverage");
    item.runtimeMinutes = json.optionalInt("runtimeMinutes");
    // The next four are not stored; the calls only check the type of a value that is given.
    json.validateOptional("libraryId", JsonType::Text);
    json.validateOptional("libraryName", JsonType::Text);
    json.validateOptional("playCount", JsonType::WholeNumber);
    json.validateOptional("contentRating", JsonType::Text);
    return item;
}

EpisodeInfo EpisodeInfo::fromJson(const JsonObject& json)
{
    EpisodeInfo episode;
    episode.id = json.requiredString("id");
    // Both numbers are required because code() formats them without any check.
    episode.seasonNumber = json.requiredInt("seasonNumber");
    episode.episodeNumber = json.requiredInt("episodeNumber");
    episode.streamUrl = json.requiredString("streamUrl");
    episode.name = json.optionalString("name");
    episode.overview = json.optionalString("overview");
    episode.airDate = json.optionalString("airDate");
    episode.stillUrl = json.optionalString("stillUrl");
    episode.isFavorite = json.boolOrFalse("isFavorite");
    episode.watched = json.boolOrFalse("watched");
    return episode;
}

QString EpisodeInfo::code() const
{
    // The padding never cuts: season 1, episode 105 gives "S01E105".
    return episodeCode(seasonNumber, episodeNumber);
}

SeasonInfo SeasonInfo::fromJson(const JsonObject& json)
{
    SeasonInfo season;
    season.seasonNumber = json.requiredInt("seasonNumber");
    season.posterUrl = json.optionalString("posterUrl");
    // A season without this list is kept, with no episodes.
    season.episodes = json.listOrEmpty("episodes", &EpisodeInfo::fromJson);
    return season;
}

QString SeasonInfo::label() const
{
    // Not padded, unlike the season in an episode's code; season 0 reads "Saison 0".
    return QStringLiteral("Saison ") + QString::number(seasonNumber);
}

CastMember CastMember::fromJson(const JsonObject& json)
{
    CastMember member;
    member.name = json.requiredString("name");
    member.character = json.stringOr("character", QString());
    member.profileUrl = json.optionalString("profileUrl");
    return member;
}

SagaMovie SagaMovie::fromJson(const JsonObject& json)
{
    SagaMovie movie;
    movie.title = json.requiredString("title");
    movie.year = json.optionalInt("year");
    movie.posterUrl = json.optionalString("posterUrl");
    movie.localId = json.optionalString("localId");
    movie.isCurrent = json.boolOrFalse("isCurrent");
    // Must be given although it is not kept: a film without it fails, and with it the saga and the
    // detail that holds them.
    json.validateRequired("tmdbId", JsonType::WholeNumber);
    return movie;
}

SagaInfo SagaInfo::fromJson(const JsonObject& json)
{
    SagaInfo saga;
    saga.name = json.requiredString("name");
    saga.movies = json.listOrEmpty("movies", &SagaMovie::fromJson);
    return saga;
}

SuggestionItem SuggestionItem::fromJson(const JsonObject& json)
{
    SuggestionItem suggestion;
    suggestion.id = json.requiredString("id");
    suggestion.title = json.requiredString("title");
    suggestion.posterUrl = json.optionalString("posterUrl");
    suggestion.year = json.optionalInt("year");
    return suggestion;
}

ItemDetail ItemDetail::fromJson(const JsonObject& json)
{
    ItemDetail detail;
    detail.id = json.requiredString("id");
    detail.type = json.requiredString("type");
    detail.title = json.requiredString("title");
    // Required by the check, yet not stored; only the title above is shown to callers.
    json.validateRequired("originalTitle", JsonType::Text);
    detail.year = json.optionalInt("year");
    detail.contentRating = json.optionalString("contentRating");
    detail.posterUrl = json.optionalString("posterUrl");
    detail.overview = json.optionalString("overview");
    detail.streamUrl = json.optionalString("streamUrl");
    // Read whatever the type is; a title without the list gets an empty one.
    detail.seasons = json.listOrEmpty("seasons", &SeasonInfo::fromJson);
    detail.runtimeMinutes = json.optionalInt("runtimeMinutes");
    detail.genres = json.stringListOrEmpty("genres");
    detail.tagline = json.optionalString("tagline");
    detail.voteAverage = json.optionalNumber("voteAverage");
    detail.backdropUrl = json.optionalString("backdropUrl");
    detail.cast = json.listOrEmpty("cast", &CastMember::fromJson);
    // Stays empty when there is no saga, which keeps that case apart from a saga without films.
    detail.saga = json.optionalRecord("saga", &SagaInfo::fromJson);
    detail.suggestions = json.listOrEmpty("suggestions", &SuggestionItem::fromJson);
    detail.isFavorite = json.boolOrFalse("isFavorite");
    detail.isLocked = json.boolOrFalse("isLocked");
    // Required here as in LibraryItem, but only that record keeps it.
    json.validateRequired("matchStatus", JsonType::Text);
    json.validateOptional("imdbId", JsonType::Text);
    json.validateOptional("tmdbSeriesStatus", JsonType::Text);
    return detail;
}

std::optional<QString> ItemDetail::runtimeLabel() const
{
    // Zero counts as unknown, so no "0min" appears.
    if (!runtimeMinutes || *runtimeMinutes == 0)
        return std::nullopt;
    const qint64 minutes = *runtimeMinutes;
    // Rounded down, so the rest stays within 0..59 for any sign.
    qint64 hours = minutes / 60;
    qint64 rest = minutes % 60;
    // C++ division truncates towards zero: -10 gives hours 0 and rest -10, corrected here to -1
    // and 50, since -60 + 50 is -10.
    if (rest < 0) {
        rest += 60;
        hours -= 1;
    }
    // Minutes alone are not padded: 5 gives "5min". With hours they take two digits, so 65 gives
    // "1h05" and 120 gives "2h00".
    if (hours == 0)
        return QString::number(rest) + QStringLiteral("min");
    return QString::number(hours) + QLatin1Char('h') +
        QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

} // namespace velmora
