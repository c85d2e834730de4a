/*
 * Builds the upcoming-release list from the server's answer. The state hands each entry of "items"
 * to the release's reader and passes the caller's clock along with it. Type, title and status fall
 * back to fixed texts, whereas the id has no fallback.
 */
#include "models/admin_upcoming_models.h"

#include "models/optional_value.h"
#include "utils/json_reader.h"

namespace velmora {

AdminUpcomingRelease AdminUpcomingRelease::fromJson(const JsonObject& json, const NowFunction& now)
{
    AdminUpcomingRelease release;
    release.id = json.requiredString("id");
    release.type = json.stringOr("type", QStringLiteral("MOVIE"));
    release.title = json.stringOr("title", QStringLiteral("Sans titre"));
    release.subtitle = json.optionalString("subtitle");
    release.imageUrl = json.optionalString("imageUrl");
    release.mediaPath = json.optionalString("mediaPath");
    release.availableAt = json.lenientDateTime("availableAt", DateZone::ToLocal);
    json.lenientDateTime("publishAt", DateZone::ToLocal); // never fails, not kept
    // Checked for its type when given; the value is not kept.
    json.validateOptional("sourceMediaItemId", JsonType::Text);
    release.status = json.stringOr("status", QStringLiteral("PENDING"));
    release.seasonNumber = json.optionalTruncated("seasonNumber");
    release.episodeNumber = json.optionalTruncated("episodeNumber");

    // Must be a text when given; missing, empty or unparsable means "detected now".
    std::optional<QDateTime> detected;
    if (const std::optional<JsonValue> value = json.find("detectedAt"); value && !value->isNull())
        detected = parseIsoDateTime(value->toTextView("detectedAt"), DateZone::ToLocal);
    // The clock is asked only when no usable time was read, and once per such release, so two of
    // them in one answer can differ slightly.
    release.detectedAt = detected ? *detected : now();
    return release;
}

AdminUpcomingState AdminUpcomingState::fromJson(const JsonObject& answer, const NowFunction& now)
{
    AdminUpcomingState state;
    // The lambda adapts the two-argument reader to a callback that takes just the object.
    state.items = answer.listOrEmpty(
        "items", [&now](const JsonObject& item) { return AdminUpcomingRelease::fromJson(item, now); });
    state.autoPublishNewMedia = answer.boolOrFalse("autoPublishNewMedia");
    return state;
}

} // namespace velmora
