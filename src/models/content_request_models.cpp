#include "models/content_request_models.h"

#include "models/optional_value.h"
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

QVariant ContentSearchResult::qmlYear() const
{
    return optionalValue(year);
}
QVariant ContentSearchResult::qmlPosterUrl() const
{
    return optionalValue(posterUrl);
}
QVariant ContentSearchResult::qmlEpisodesAvailable() const
{
    return optionalValue(episodesAvailable);
}
QVariant ContentSearchResult::qmlEpisodesTotal() const
{
    return optionalValue(episodesTotal);
}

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

QVariant ContentRequestItem::qmlTmdbId() const
{
    return optionalValue(tmdbId);
}
QVariant ContentRequestItem::qmlYear() const
{
    return optionalValue(year);
}
QVariant ContentRequestItem::qmlPosterUrl() const
{
    return optionalValue(posterUrl);
}
QVariant ContentRequestItem::qmlNotes() const
{
    return optionalValue(notes);
}
QVariant ContentRequestItem::qmlUserEmail() const
{
    return optionalValue(userEmail);
}

} // namespace velmora
