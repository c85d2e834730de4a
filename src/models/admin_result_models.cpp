/*
 * Reads the answers of administration requests into result objects. Each fromJson takes the
 * answer's top-level record and fills one object; the two answers with lists hand the entries to
 * the readers of MissingEpisode and TrackedSeriesItem.
 */
#include "models/admin_result_models.h"

#include "models/optional_value.h"
#include "utils/json_reader.h"

namespace velmora {

CatalogStats CatalogStats::fromJson(const JsonObject& answer)
{
    CatalogStats stats;
    stats.movieCount = answer.requiredInt("movieCount");
    stats.seriesCount = answer.requiredInt("seriesCount");
    return stats;
}

BatchProgress BatchProgress::fromJson(const JsonObject& answer)
{
    BatchProgress progress;
    progress.processed = answer.requiredInt("processed");
    progress.remaining = answer.requiredInt("remaining");
    return progress;
}

RescanSummary RescanSummary::fromJson(const JsonObject& answer)
{
    RescanSummary summary;
    // The added and removed counts fall back to 0, while the missing count below is read as a
    // required key.
    summary.episodesAdded = answer.intOrZero("episodesAdded");
    summary.episodesRemoved = answer.intOrZero("episodesRemoved");
    // Read from its own key, not computed from the list that follows, so the two can differ.
    summary.missingEpisodesCount = answer.requiredInt("missingEpisodesCount");
    summary.missingEpisodes = answer.list("missingEpisodes", &MissingEpisode::fromJson);
    return summary;
}

TrackedSeriesPage TrackedSeriesPage::fromJson(const JsonObject& answer)
{
    TrackedSeriesPage page;
    page.series = answer.list("series", &TrackedSeriesItem::fromJson);
    // An answer without this count reads as nothing pending.
    page.pendingRefresh = answer.intOrZero("pendingRefresh");
    return page;
}

NotificationResult NotificationResult::fromJson(const JsonObject& answer)
{
    NotificationResult result;
    result.sent = answer.requiredInt("sent");
    result.failed = answer.requiredInt("failed");
    return result;
}

} // namespace velmora
