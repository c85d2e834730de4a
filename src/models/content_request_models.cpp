#include "models/content_request_models.h"

#include "models/qml_values.h"
#include "utils/json_reader.h"

namespace velmora {

ContentSearchResult ContentSearchResult::fromJson(const JsonObject& json)
{
    ContentSearchResult result;
    result.tmdbId = json.requiredInt("tmdbId");
    result.title = json.requiredString("title");
    result.type = json.requiredString("type");
    result.year = json.optionalInt("year");
    result.posterUrl = json.optionalString("posterUrl");
    json.validateOptional("overview", JsonType::Text);
    result.status = json.requiredString("status");
    result.alreadyRequested = json.boolOrFalse("alreadyRequested");
    result.episodesAvailable = json.optionalInt("episodesAvailable");
    result.episodesTotal = json.optionalInt("episodesTotal");
    return result;
}

QVariant ContentSearchResult::qmlYear() const { return qmlValue(year); }
QVariant ContentSearchResult::qmlPosterUrl() const { return qmlValue(posterUrl); }
QVariant ContentSearchResult::qmlEpisodesAvailable() const { return qmlValue(episodesAvailable); }
QVariant ContentSearchResult::qmlEpisodesTotal() const { return qmlValue(episodesTotal); }

ContentRequestItem ContentRequestItem::withStatus(const QString& newStatus) const
{
    ContentRequestItem copy = *this;
    copy.status = newStatus;
    return copy;
}

ContentRequestItem ContentRequestItem::fromJson(const JsonObject& json)
{
    ContentRequestItem item;
    item.id = json.requiredString("id");
    item.title = json.requiredString("title");
    item.type = json.requiredString("type");
    item.tmdbId = json.optionalInt("tmdbId");
    item.year = json.optionalInt("year");
    item.posterUrl = json.optionalString("posterUrl");
    item.notes = json.optionalString("notes");
    item.status = json.requiredString("status");
    item.userEmail = json.optionalString("userEmail");
    item.createdAt = json.requiredDateTime("createdAt", DateZone::AsGiven);
    json.requiredDateTime("updatedAt", DateZone::AsGiven); // checked, not kept
    return item;
}

QVariant ContentRequestItem::qmlTmdbId() const { return qmlValue(tmdbId); }
QVariant ContentRequestItem::qmlYear() const { return qmlValue(year); }
QVariant ContentRequestItem::qmlPosterUrl() const { return qmlValue(posterUrl); }
QVariant ContentRequestItem::qmlNotes() const { return qmlValue(notes); }
QVariant ContentRequestItem::qmlUserEmail() const { return qmlValue(userEmail); }

} // namespace velmora
