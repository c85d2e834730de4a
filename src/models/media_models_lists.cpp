/*
 * Builds the catalog's list records from JSON objects and writes one of them, the chapter, back
 * out. Each fromJson starts from a default-constructed record and fills it through JsonObject's
 * readers, so a field left alone keeps the default its class gives it; some keys are only
 * validated and not stored. Problem reports rest on one table, kReasons, which supplies the order
 * of the reasons, their stored values, their labels and the lookup from value back to reason.
 */
#include "models/media_models_lists.h"

#include "models/episode_code.h"
#include "utils/json_reader.h"

#include <nlohmann/json.hpp>

namespace velmora {

LibrarySummary LibrarySummary::fromJson(const JsonObject& json)
{
    LibrarySummary library;
    library.id = json.requiredString("id");
    library.name = json.requiredString("name");
    library.itemCount = json.intOrZero("itemCount");
    library.coverUrl = json.optionalString("coverUrl");
    library.movieCount = json.intOrZero("movieCount");
    library.seriesCount = json.intOrZero("seriesCount");
    return library;
}

CollectionSummary CollectionSummary::fromJson(const JsonObject& json)
{
    CollectionSummary collection;
    // The id is validated but not kept: CollectionSummary has no field for it.
    json.validateRequired("id", JsonType::WholeNumber);
    collection.name = json.requiredString("name");
    collection.posterUrl = json.optionalString("posterUrl");
    collection.movieIds = json.stringListOrEmpty("movieIds");
    return collection;
}

GroupedTile GroupedTile::fromJson(const JsonObject& json)
{
    GroupedTile tile;
    const auto kind = json.find("kind");
    // Only the exact text "collection" selects a collection. A missing kind, a kind that is not
    // text, or "Collection" with a capital is read as a LibraryItem. The value's kind is tested
    // before toTextView is called on it.
    if (kind && kind->kind() == JsonValue::Kind::Text && kind->toTextView() == "collection")
        tile.collection = CollectionSummary::fromJson(json);
    else
        tile.item = LibraryItem::fromJson(json);
    return tile;
}

FavoriteEntry FavoriteEntry::fromJson(const JsonObject& json)
{
    FavoriteEntry entry;
    entry.kind = json.requiredString("kind");
    // isEpisode() looks at entry.kind, so kind has to be set before this test. Each branch leaves
    // the fields of the other kind none.
    if (entry.isEpisode()) {
        entry.episodeId = json.requiredString("id");
        entry.mediaItemId = json.requiredString("mediaItemId");
        entry.seriesTitle = json.requiredString("seriesTitle");
        entry.seasonNumber = json.requiredInt("seasonNumber");
        entry.episodeNumber = json.requiredInt("episodeNumber");
        entry.episodeName = json.optionalString("episodeName");
        entry.streamUrl = json.optionalString("streamUrl");
    } else {
        entry.id = json.requiredString("id");
        entry.type = json.requiredString("type");
        entry.title = json.requiredString("title");
        json.validateOptional("year", JsonType::WholeNumber);
    }
    entry.posterUrl = json.optionalString("posterUrl");
    return entry;
}

std::optional<QString> FavoriteEntry::episodeCode() const
{
    // A title favorite gets neither number and ends here; season 1 and episode 4 go on to give
    // S01E04.
    if (!seasonNumber || !episodeNumber)
        return std::nullopt;
    // The member function hides the free function of the same name, hence the qualified call.
    return velmora::episodeCode(*seasonNumber, *episodeNumber);
}

UpcomingRelease UpcomingRelease::fromJson(const JsonObject& json)
{
    UpcomingRelease release;
    release.id = json.requiredString("id");
    release.type = json.requiredString("type");
    release.title = json.requiredString("title");
    release.subtitle = json.optionalString("subtitle");
    release.imageUrl = json.optionalString("imageUrl");
    release.sourceMediaItemId = json.optionalString("sourceMediaItemId");
    // Asked for in local time, unlike a report's createdAt, which keeps the zone it was written
    // in.
    release.availableAt = json.requiredDateTime("availableAt", DateZone::ToLocal);
    // These four keys are validated without being stored; the record has no fields for them.
    json.validateOptional("mediaPath", JsonType::Text);
    json.validateOptional("sourceEpisodeId", JsonType::Text);
    json.validateOptional("seasonNumber", JsonType::Number);
    json.validateOptional("episodeNumber", JsonType::Number);
    return release;
}

PlaybackChapter PlaybackChapter::fromJson(const JsonObject& json)
{
    PlaybackChapter chapter;
    if (const auto title = json.optionalString("title")) {
        const QString trimmed = title->trimmed();
        // A missing or blank title leaves the class default "Chapitre" in place, while "  Intro "
        // is stored as "Intro".
        if (!trimmed.isEmpty())
            chapter.title = trimmed;
    }
    chapter.startMs = json.truncatedOrZero("startMs");
    chapter.endMs = json.optionalTruncated("endMs");
    chapter.type = json.optionalString("type");
    return chapter;
}

nlohmann::ordered_json PlaybackChapter::toJson() const
{
    // ordered_json keeps insertion order, so the keys come out in the order assigned below; plain
    // json would sort them.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["title"] = title.toStdString();
    out["startMs"] = startMs;
    if (endMs)
        out["endMs"] = *endMs;
    if (type)
        out["type"] = type->toStdString();
    return out;
}

namespace {
// value is ASCII and read as Latin-1; label holds accented UTF-8 text, so the two need different
// conversions.
struct ReasonText {
    ReportReason reason;
    const char* value;
    const char* label;
};

// The row order is the order reportReasons() returns. Other has to stay last, because textOf falls
// back to the last row. A new reason needs its row here to be listed and recognized.
constexpr ReasonText kReasons[] = {
    {ReportReason::WrongMatch, "WRONG_MATCH", "Mauvaise reconnaissance (mauvais film/série)"},
    {ReportReason::PlaybackIssue, "PLAYBACK_ISSUE", "Problème de lecture"},
    {ReportReason::MissingSubtitles, "MISSING_SUBTITLES", "Sous-titres manquants ou incorrects"},
    {ReportReason::AudioIssue, "AUDIO_ISSUE", "Problème de son"},
    {ReportReason::Other, "OTHER", "Autre problème"},
};

const ReasonText& textOf(ReportReason reason)
{
    for (const auto& r : kReasons) {
        if (r.reason == reason)
            return r;
    }
    return kReasons[std::size(kReasons) - 1];
}
} // namespace

const QList<ReportReason>& reportReasons()
{
    // Built once, on the first call; the reference handed out stays valid afterwards.
    static const QList<ReportReason> reasons = [] {
        QList<ReportReason> all;
        for (const auto& r : kReasons)
            all.append(r.reason);
        return all;
    }();
    return reasons;
}

QString reportReasonValue(ReportReason reason)
{
    return QString::fromLatin1(textOf(reason).value);
}

QString reportReasonLabel(ReportReason reason)
{
    return QString::fromUtf8(textOf(reason).label);
}

ReportReason reportReasonFromValue(const QString& value)
{
    for (const auto& r : kReasons) {
        if (value == QLatin1String(r.value))
            return r.reason;
    }
    // A value without a row ends here, and so does "wrong_match" in lower case.
    return ReportReason::Other;
}

ReportEntry ReportEntry::fromJson(const JsonObject& json)
{
    ReportEntry report;
    report.id = json.requiredString("id");
    report.mediaItemId = json.requiredString("mediaItemId");
    report.itemTitle = json.requiredString("itemTitle");
    report.itemType = json.requiredString("itemType");
    report.profileName = json.requiredString("profileName");
    // Kept as text instead of being mapped to ReportReason, so a value without a row in kReasons
    // is not lost.
    report.reason = json.requiredString("reason");
    report.comment = json.optionalString("comment");
    report.createdAt = json.requiredDateTime("createdAt", DateZone::AsWritten);
    return report;
}

} // namespace velmora
