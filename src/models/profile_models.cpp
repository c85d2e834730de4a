/*
 * Reads profiles, next-up entries and continue-watching entries from JSON, and builds the texts
 * shown for a next episode. Each fromJson fills a default-constructed record key by key;
 * displayTitle() relies on episodeCode(), which hands the two numbers to the shared free function.
 */
#include "models/profile_models.h"

#include "models/episode_code.h"
#include "utils/json_reader.h"

namespace velmora {

namespace {
// The server sends the hidden libraries as one comma-separated text; pieces
// are kept as they are, only the empty ones dropped.
QStringList splitLibraryIds(const std::optional<QString>& text)
{
    // No text gives an empty list, the same result as a text made only of commas.
    if (!text)
        return {};
    // "a, b,," gives "a" and " b": the space stays, so an id written after a space will not match
    // the bare id.
    return text->split(QLatin1Char(','), Qt::SkipEmptyParts);
}
} // namespace

Profile Profile::fromJson(const JsonObject& json)
{
    Profile profile;
    profile.id = json.requiredString("id");
    profile.name = json.requiredString("name");
    profile.avatarKey = json.requiredString("avatarKey");
    profile.isMaster = json.boolOrFalse("isMaster");
    profile.restrictedLibraryIds = splitLibraryIds(json.optionalString("restrictedLibraryIds"));
    profile.maxContentAge = json.optionalTruncated("maxContentAge");
    // The fallback is true, like the field's initializer; the two should change together.
    profile.allowUnratedContent = json.boolOr("allowUnratedContent", true);
    profile.preferredAudioLanguage = json.optionalString("preferredAudioLanguage");
    profile.preferredSubtitleLanguage = json.optionalString("preferredSubtitleLanguage");
    return profile;
}

NextUpItem NextUpItem::fromJson(const JsonObject& json)
{
    NextUpItem item;
    item.id = json.requiredString("id");
    item.episodeId = json.requiredString("episodeId");
    item.title = json.requiredString("title");
    item.episodeTitle = json.optionalString("episodeTitle");
    item.seasonNumber = json.requiredInt("seasonNumber");
    item.episodeNumber = json.requiredInt("episodeNumber");
    item.posterUrl = json.optionalString("posterUrl");
    item.stillUrl = json.optionalString("stillUrl");
    // Validated only; the record has no type field.
    json.validateOptional("type", JsonType::Text);
    return item;
}

QString NextUpItem::episodeCode() const
{
    // Qualified because the member hides the free function of the same name.
    return velmora::episodeCode(seasonNumber, episodeNumber);
}

QString NextUpItem::displayTitle() const
{
    QString out = title + QString::fromUtf8(" — ") + episodeCode();
    // Trimming serves only the blank test: a title of spaces is skipped, but any other is appended
    // with its own spaces intact.
    if (episodeTitle && !episodeTitle->trimmed().isEmpty())
        out += QString::fromUtf8(" · ") + *episodeTitle;
    return out;
}

ContinueWatchingItem ContinueWatchingItem::fromJson(const JsonObject& json)
{
    ContinueWatchingItem item;
    item.id = json.requiredString("id");
    item.episodeId = json.optionalString("episodeId");
    item.title = json.requiredString("title");
    item.posterUrl = json.optionalString("posterUrl");
    item.positionSeconds = json.requiredInt("positionSeconds");
    item.durationSeconds = json.optionalInt("durationSeconds");
    // The type must be there as text, yet it is not stored.
    json.validateRequired("type", JsonType::Text);
    return item;
}

} // namespace velmora
