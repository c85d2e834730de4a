/*
 * Reads search results and content requests from JSON and derives the texts and the icon a request
 * shows. The records are plain values: fromJson fills a new one and withStatus returns a changed
 * copy. The detail line and the icon are computed from the fields at each call, so they need no
 * refresh after a change.
 */
#include "models/content_request_models.h"

#include "models/account_models.h"
#include "models/optional_value.h"
#include "utils/json_reader.h"

namespace velmora {

namespace {

// Other types, empty ones included, fall to the last label, so the line always starts with a text.
QString requestTypeLabel(const QString& type)
{
    if (type == QLatin1String("MOVIE"))
        return QStringLiteral("Film");
    if (type == QLatin1String("SERIES"))
        return QStringLiteral("Série");
    return QStringLiteral("Autre");
}

} // namespace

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

// Leaves this object untouched; the copy carries over each field but the status.
ContentRequestItem ContentRequestItem::withStatus(const QString& newStatus) const
{
    ContentRequestItem copy = *this;
    copy.status = newStatus;
    return copy;
}

QString ContentRequestItem::detailLine() const
{
    // The label comes first and the date last in any case; a series without year or e-mail gives
    // "Série · 05/03/2026".
    QStringList parts{requestTypeLabel(type)};
    if (year)
        parts.append(QString::number(*year));
    // An empty address is skipped too, else two separators would follow each other.
    if (userEmail && !userEmail->isEmpty())
        parts.append(*userEmail);
    parts.append(accountDateLabel(createdAt));
    return parts.join(QStringLiteral(" · "));
}

QString ContentRequestItem::typeIcon() const
{
    // A type labelled "Autre" gets the film icon.
    return type == QLatin1String("SERIES") ? QStringLiteral("tv") : QStringLiteral("movie");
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
    item.createdAt = json.requiredDateTime("createdAt", DateZone::AsWritten);
    json.requiredDateTime("updatedAt", DateZone::AsWritten); // checked, not kept
    return item;
}

} // namespace velmora
