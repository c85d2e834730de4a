/*
 * Reads tracked series, their missing episodes and the ignored entries from JSON, and builds the
 * labels shown for them. TrackedSeriesItem reads its nested episodes through
 * MissingEpisode::fromJson, and both ignored types first run one shared check on keys they do not
 * store. Labels are computed on request from the stored numbers, so they follow any later change
 * to those fields.
 */
#include "models/admin_tracked_series_models.h"

#include "models/episode_code.h"
#include "models/number_labels.h"
#include "models/optional_value.h"
#include "utils/json_reader.h"

namespace velmora {

namespace {

// Keys that both kinds of ignored entries carry but the console does not keep.
void validateIgnoredEntryKeys(const JsonObject& json)
{
    // The entry's own id is checked but not stored; the ignored types keep mediaItemId instead.
    json.validateRequired("id", JsonType::Text);
    json.validateOptional("year", JsonType::WholeNumber);
    json.validateOptional("posterUrl", JsonType::Text);
    // Read leniently and dropped: only its kind is checked.
    json.validateOptional("createdAt", JsonType::Text);
}

} // namespace

QString MissingEpisode::label() const
{
    const QString code = episodeCode(seasonNumber, episodeNumber);
    // An empty name is treated like a missing one, so the label never ends in a bare separator.
    // The optional is tested first because reading an unset one is undefined.
    if (!name || name->isEmpty())
        return code;
    return code + QStringLiteral(" \u00B7 ") + *name;
}

MissingEpisode MissingEpisode::fromJson(const JsonObject& json)
{
    MissingEpisode episode;
    episode.seasonNumber = json.requiredInt("seasonNumber");
    episode.episodeNumber = json.requiredInt("episodeNumber");
    episode.name = json.optionalString("name");
    // AsWritten keeps the day that the text states. For example, 2024-03-01T00:00:00+09:00 stays 1
    // March, while a conversion to UTC would show 29 February.
    episode.airDate = json.requiredDateTime("airDate", DateZone::AsWritten);
    return episode;
}

TrackedSeriesItem TrackedSeriesItem::fromJson(const JsonObject& json)
{
    TrackedSeriesItem series;
    series.id = json.requiredString("id");
    series.title = json.requiredString("title");
    series.year = json.optionalInt("year");
    series.posterUrl = json.optionalString("posterUrl");
    series.tmdbStatus = json.optionalString("tmdbStatus");
    // Must be a text when given; one that does not parse is no date.
    if (const std::optional<JsonValue> value = json.find("nextEpisodeAirDate"); value && !value->isNull())
        series.nextEpisodeAirDate =
            parseIsoDateTime(value->toTextView("nextEpisodeAirDate"), DateZone::AsWritten);
    series.nextEpisodeLabel = json.optionalString("nextEpisodeLabel");
    series.missingEpisodesCount = json.intOrZero("missingEpisodesCount");
    // A series without this list gets an empty one, and the count above comes from its own key
    // rather than from the list's size.
    series.missingEpisodes = json.listOrEmpty("missingEpisodes", &MissingEpisode::fromJson);
    return series;
}

QString IgnoredMissingSeason::label() const
{
    // Padding keeps labels of one and two digits the same width: 4 gives "Saison 04" and 12 gives
    // "Saison 12".
    return QStringLiteral("Saison ") + zeroPadded(seasonNumber, 2);
}

IgnoredMissingSeason IgnoredMissingSeason::fromJson(const JsonObject& json)
{
    IgnoredMissingSeason season;
    // Works on the JSON alone and fills nothing in the season.
    validateIgnoredEntryKeys(json);
    season.mediaItemId = json.requiredString("mediaItemId");
    season.seriesTitle = json.requiredString("seriesTitle");
    season.seasonNumber = json.requiredInt("seasonNumber");
    season.stillMissingCount = json.intOrZero("stillMissingCount");
    return season;
}

QString IgnoredMissingEpisode::label() const
{
    // The code alone, with no title: this type stores no episode name.
    return episodeCode(seasonNumber, episodeNumber);
}

IgnoredMissingEpisode IgnoredMissingEpisode::fromJson(const JsonObject& json)
{
    IgnoredMissingEpisode episode;
    validateIgnoredEntryKeys(json);
    episode.mediaItemId = json.requiredString("mediaItemId");
    episode.seriesTitle = json.requiredString("seriesTitle");
    episode.seasonNumber = json.requiredInt("seasonNumber");
    episode.episodeNumber = json.requiredInt("episodeNumber");
    // An entry that does not say counts as still missing, the same default as the field has in a
    // fresh object.
    episode.stillMissing = json.boolOr("stillMissing", true);
    return episode;
}

} // namespace velmora
