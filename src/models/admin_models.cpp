/*
 * Turns the server's JSON records into plain value objects for administration screens. A caller
 * hands a JsonObject to a type's fromJson, which fills a fresh object key by key and returns it by
 * value, so no state is shared between calls. LibraryInfo passes LibraryFolder's reader along for
 * its nested list.
 */
#include "models/admin_models.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "models/optional_value.h"
#include "utils/json_reader.h"

namespace velmora {

LibraryFolder LibraryFolder::fromJson(const JsonObject& json)
{
    LibraryFolder folder;
    folder.id = json.requiredString("id");
    folder.path = json.requiredString("path");
    return folder;
}

LibraryInfo LibraryInfo::fromJson(const JsonObject& json)
{
    LibraryInfo library;
    library.id = json.requiredString("id");
    library.name = json.requiredString("name");
    library.folders = json.listOrEmpty("folders", &LibraryFolder::fromJson);
    // The count sits one level down: {"_count": {"items": 12}} gives 12, and without a _count
    // record the result is 0.
    library.itemCount =
        json.optionalRecord("_count", [](const JsonObject& count) { return count.intOrZero("items"); })
            .value_or(0);
    return library;
}

std::optional<double> ScanStatus::progressFraction() const
{
    // The optional is tested before it is read, and a zero total leaves here before the division.
    if (!totalFiles || *totalFiles == 0)
        return std::nullopt;
    // Both sides become double first, since integer division would give 0 until the end: 50 of 200
    // gives 0.25. The clamp holds 210 of 200 at 1.0.
    return std::clamp(double(filesScanned) / double(*totalFiles), 0.0, 1.0);
}

ScanStatus ScanStatus::fromJson(const JsonObject& json)
{
    ScanStatus scan;
    scan.status = json.requiredString("status");
    scan.totalFiles = json.optionalInt("totalFiles");
    scan.filesScanned = json.intOrZero("filesScanned");
    scan.itemsMatched = json.intOrZero("itemsMatched");
    scan.itemsUnmatched = json.intOrZero("itemsUnmatched");
    // Only the kind is checked; the message is not kept in the object.
    json.validateOptional("errorMessage", JsonType::Text);
    return scan;
}

QVariant ScanStatus::progressFractionValue() const
{
    return optionalValue(progressFraction());
}

ServiceStatus ServiceStatus::fromJson(const JsonObject& json)
{
    ServiceStatus service;
    service.name = json.requiredString("name");
    service.status = json.requiredString("status");
    service.uptimeMs = json.intOrZero("uptimeMs");
    service.restarts = json.intOrZero("restarts");
    service.memoryMb = json.intOrZero("memoryMb");
    json.validateOptional("cpu", JsonType::Number);
    return service;
}

TmdbCandidate TmdbCandidate::fromJson(const JsonObject& json)
{
    TmdbCandidate candidate;
    candidate.tmdbId = json.requiredInt("tmdbId");
    candidate.title = json.requiredString("title");
    // A missing year and a JSON null both leave the field unset.
    if (const std::optional<JsonValue> year = json.find("year"); year && !year->isNull()) {
        // A text as it is; any other value in its JSON form (2010 gives "2010").
        candidate.year = year->kind() == JsonValue::Kind::Text
            ? year->toText("year")
            : QString::fromStdString(year->toOrderedJson().dump());
    }
    candidate.posterUrl = json.optionalString("posterUrl");
    candidate.overview = json.stringOr("overview", QString());
    return candidate;
}

} // namespace velmora
