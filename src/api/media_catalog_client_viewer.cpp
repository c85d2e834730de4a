// The catalog requests of the viewer screens: libraries, items, trailers,
// favorites, progress, chapters, the TV guide, upcoming releases,
// announcements, problem reports and profiles.

#include "api/media_catalog_client.h"

#include "api/request_helpers.h"
#include "api/state_error.h"
#include "models/announcement.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "utils/json_reader.h"
#include "utils/log.h"

#include <QDebug>

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using api::request;

using api::QueryBuilder;
using Json = nlohmann::ordered_json;

// Shared by createProfile and updateProfile, which throw it, and ageSettingsRefusedText, which
// hands it out, so the user reads the same words on each path.
const QString ageSettingsRefused =
    QStringLiteral("Le serveur doit être mis à jour avant de régler les âges.");
// getTrailerUrl compares this with the start of the text, case included: another scheme, host or
// link form counts as no trailer.
const QString youtubeWatchPrefix = QStringLiteral("https://www.youtube.com/watch?v=");

// The id goes through segment, which refuses an unusable one, so a bad id fails before anything is
// sent. With "p1" the path is /api/profiles/p1/favorites. The four favorite calls and getFavorites
// share it and differ only in method, query and body.
QString favoritesPath(const QString& profileId)
{
    return QStringLiteral("/api/profiles/") + MediaCatalogClient::segment(profileId) +
        QStringLiteral("/favorites");
}

// A list answer: `key` must hold an array of objects, each read by fromJson.
template <typename F>
auto listAt(const JsonDocument& answer, std::string_view key, F fromJson)
{
    // The auto return type gives the list by value, so it outlives the answer it was read from,
    // often a temporary of the caller's co_return line.
    return answer.object().list(key, fromJson);
}

} // namespace

QCoro::Task<QList<LibrarySummary>> MediaCatalogClient::getLibrarySummaries(
    std::optional<QString> profileId) const
{
    // fetchJson is started here and awaited on the next line. A profileId of none leaves the
    // parameter out of the query altogether.
    auto answer = fetchJson(request(
        "GET", QStringLiteral("/api/libraries"), QueryBuilder().add(QStringLiteral("profileId"), profileId)));
    co_return listAt(co_await std::move(answer), "libraries", &LibrarySummary::fromJson);
}

QCoro::Task<QList<LibraryItem>> MediaCatalogClient::getLibrary(GetLibraryArgs args) const
{
    // Parameters go out in the order they are added here.
    QueryBuilder query;
    query.add(QStringLiteral("type"), args.type);
    // Unlike the optional filters below, which are left out only when none, a search text that is
    // present but empty is dropped too, so q is never sent without a value.
    if (args.query && !args.query->isEmpty())
        query.add(QStringLiteral("q"), *args.query);
    query.add(QStringLiteral("profileId"), args.profileId)
        .add(QStringLiteral("libraryId"), args.libraryId)
        .add(QStringLiteral("sort"), args.sort)
        .add(QStringLiteral("limit"), args.limit)
        .add(QStringLiteral("genre"), args.genre)
        .add(QStringLiteral("actor"), args.actor)
        .add(QStringLiteral("matchStatus"), args.matchStatus);
    auto answer = fetchJson(request("GET", QStringLiteral("/api/library"), query));
    co_return listAt(co_await std::move(answer), "items", &LibraryItem::fromJson);
}

QCoro::Task<QList<GroupedTile>> MediaCatalogClient::getLibraryGrouped(std::optional<QString> genre,
    QString libraryId, std::optional<QString> profileId, std::optional<QString> sort) const
{
    // This is getLibrary's path with groupCollections=true, and the answer is then read from
    // "tiles" instead of "items". With library "7" and the rest none, the query is type=MOVIE,
    // groupCollections=true, libraryId=7. The chain returns a reference to the temporary builder,
    // so the result must be copied into a value; binding it to a reference would leave it dangling
    // after this statement.
    const QueryBuilder query = QueryBuilder()
                                   .add(QStringLiteral("type"), QStringLiteral("MOVIE"))
                                   .addFlag(QStringLiteral("groupCollections"), true)
                                   .add(QStringLiteral("libraryId"), libraryId)
                                   .add(QStringLiteral("genre"), genre)
                                   .add(QStringLiteral("sort"), sort)
                                   .add(QStringLiteral("profileId"), profileId);
    auto answer = fetchJson(request("GET", QStringLiteral("/api/library"), query));
    co_return listAt(co_await std::move(answer), "tiles", &GroupedTile::fromJson);
}

QCoro::Task<ItemDetail> MediaCatalogClient::getItem(QString id, std::optional<QString> profileId) const
{
    auto answer = fetchJson(request("GET", QStringLiteral("/api/library/") + segment(id),
        QueryBuilder().add(QStringLiteral("profileId"), profileId)));
    // The whole answer is the item: there is no wrapping key as in the list calls.
    co_return ItemDetail::fromJson((co_await std::move(answer)).object());
}

QCoro::Task<ItemDetail> MediaCatalogClient::getUpcomingPreview(
    QString sourceItemId, QString upcomingId, std::optional<QString> profileId) const
{
    // previewUpcomingId is what sets this apart from getItem: path and reader are the same, so a
    // detail page can show a preview and a real item alike.
    const QueryBuilder query = QueryBuilder()
                                   .add(QStringLiteral("profileId"), profileId)
                                   .add(QStringLiteral("previewUpcomingId"), upcomingId);
    auto answer = fetchJson(request("GET", QStringLiteral("/api/library/") + segment(sourceItemId), query));
    co_return ItemDetail::fromJson((co_await std::move(answer)).object());
}

QCoro::Task<std::optional<QString>> MediaCatalogClient::getTrailerUrl(
    QString id, std::optional<QString> profileId) const
{
    // A trailer is a nicety: no failure of any kind reaches the detail page.
    try {
        // segment and the sending both stay inside the try: a refused id ends as "no trailer",
        // just like a failed request or an unreadable answer.
        auto answer = fetchJson(
            request("GET", QStringLiteral("/api/library/") + segment(id) + QStringLiteral("/trailer"),
                QueryBuilder().add(QStringLiteral("profileId"), profileId)));
        const JsonDocument document = co_await std::move(answer);
        // A missing key gives none here, and the kind test below turns null or a number into the
        // same result without an exception.
        const std::optional<JsonValue> url = document.object().find("url");
        if (url && url->kind() == JsonValue::Kind::Text) {
            // The text is returned whole, prefix included, so the caller gets a full watch address
            // and not just the video's id.
            QString text = url->toText();
            if (text.startsWith(youtubeWatchPrefix))
                co_return text;
        }
    } catch (...) { }
    // Reached after a caught failure as well as after an answer without a usable address; the
    // caller can't tell the two apart.
    co_return std::nullopt;
}

QCoro::Task<QStringList> MediaCatalogClient::getGenres() const
{
    auto answer = fetchJson(request("GET", QStringLiteral("/api/genres")));
    // Each genre is an object of which only the name is kept; requiredString refuses one without a
    // name.
    co_return listAt(co_await std::move(answer), "genres",
        [](const JsonObject& genre) { return genre.requiredString("name"); });
}

QCoro::Task<QList<FavoriteEntry>> MediaCatalogClient::getFavorites(QString profileId) const
{
    auto answer = fetchJson(request("GET", favoritesPath(profileId)));
    co_return listAt(co_await std::move(answer), "items", &FavoriteEntry::fromJson);
}

QCoro::Task<void> MediaCatalogClient::addFavorite(QString profileId, QString itemId) const
{
    // A default Json is null and becomes an object at the first keyed write, so this form suits
    // only bodies that set at least one key unconditionally.
    Json body;
    body["mediaItemId"] = api::jsonText(itemId);
    // The type of the third argument picks the request overload: bytes from jsonBody become the
    // body, while a QueryBuilder converts to query parameters, as in removeFavorite.
    co_await send(request("POST", favoritesPath(profileId), api::jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::removeFavorite(QString profileId, QString itemId) const
{
    // The id travels in the query, since this DELETE has no body.
    co_await send(request(
        "DELETE", favoritesPath(profileId), QueryBuilder().add(QStringLiteral("mediaItemId"), itemId)));
}

QCoro::Task<void> MediaCatalogClient::addEpisodeFavorite(QString profileId, QString episodeId) const
{
    // Same path as addFavorite: the key alone, episodeId instead of mediaItemId, tells the server
    // that an episode is meant.
    Json body;
    body["episodeId"] = api::jsonText(episodeId);
    co_await send(request("POST", favoritesPath(profileId), api::jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::removeEpisodeFavorite(QString profileId, QString episodeId) const
{
    // The parameter name must match the kind of favorite, as the path is the one removeFavorite
    // uses.
    co_await send(request(
        "DELETE", favoritesPath(profileId), QueryBuilder().add(QStringLiteral("episodeId"), episodeId)));
}

QCoro::Task<QList<NextUpItem>> MediaCatalogClient::getNextUp(QString profileId) const
{
    auto answer = fetchJson(
        request("GET", QStringLiteral("/api/profiles/") + segment(profileId) + QStringLiteral("/next-up")));
    co_return listAt(co_await std::move(answer), "items", &NextUpItem::fromJson);
}

QCoro::Task<QList<ContinueWatchingItem>> MediaCatalogClient::getContinueWatching(QString profileId) const
{
    auto answer = fetchJson(request(
        "GET", QStringLiteral("/api/profiles/") + segment(profileId) + QStringLiteral("/continue-watching")));
    co_return listAt(co_await std::move(answer), "items", &ContinueWatchingItem::fromJson);
}

QCoro::Task<void> MediaCatalogClient::removeFromContinueWatching(
    QString profileId, std::optional<QString> episodeId, std::optional<QString> mediaItemId) const
{
    // Each id is sent only when present. The path is the one reportProgress posts to, so an entry
    // leaves the list by deleting its progress, not through the continue-watching path.
    const QueryBuilder query = QueryBuilder()
                                   .add(QStringLiteral("mediaItemId"), mediaItemId)
                                   .add(QStringLiteral("episodeId"), episodeId);
    co_await send(request("DELETE",
        QStringLiteral("/api/profiles/") + segment(profileId) + QStringLiteral("/progress"), query));
}

QCoro::Task<void> MediaCatalogClient::reportProgress(QString profileId, std::optional<QString> itemId,
    std::optional<QString> episodeId, qint64 positionSeconds, std::optional<qint64> durationSeconds) const
{
    // Starts as an object because the first two keys may both be left out.
    Json body = Json::object();
    api::setOptional(body, "mediaItemId", itemId);
    api::setOptional(body, "episodeId", episodeId);
    // Always written, 0 included, whereas an unknown duration is left out. Item "m1" at 90 seconds
    // without a duration gives {"mediaItemId":"m1","positionSeconds":90}.
    body["positionSeconds"] = positionSeconds;
    api::setOptional(body, "durationSeconds", durationSeconds);
    co_await send(
        request("POST", QStringLiteral("/api/profiles/") + segment(profileId) + QStringLiteral("/progress"),
            api::jsonBody(body)));
}

QCoro::Task<QList<PlaybackChapter>> MediaCatalogClient::getPlaybackChapters(
    std::optional<QString> episodeId, std::optional<QString> itemId) const
{
    // Without an id there is nothing to ask for, so no request is sent. This check also makes the
    // read of *itemId below valid.
    if (!episodeId && !itemId)
        co_return QList<PlaybackChapter>();
    // The episode wins when both ids are given; kind and id must follow the same choice, or the
    // path would pair one kind with the other's id.
    const QString kind = episodeId ? QStringLiteral("episode") : QStringLiteral("movie");
    const QString id = episodeId ? *episodeId : *itemId;
    // Written with the same encoding as the request, but without its refusal of
    // unusable ids, so that the failure line can name them too.
    const QString shownPath =
        QStringLiteral("/api/chapters/") + kind + QLatin1Char('/') + http::encodeUriComponent(id);
    // Both handlers only fill this text, so that one log line and one empty result after them
    // serve every failure.
    QString failure;
    try {
        // segment is called inside the try, so a refused id is logged and gives an empty list like
        // any other failure.
        auto answer = fetchJson(
            request("GET", QStringLiteral("/api/chapters/") + kind + QLatin1Char('/') + segment(id)));
        const JsonDocument document = co_await std::move(answer);
        QList<PlaybackChapter> chapters =
            document.object().listOrEmpty("chapters", &PlaybackChapter::fromJson);
        qCDebug(lcChapters).noquote() << "GET" << shownPath << "->" << chapters.size();
        co_return chapters;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        // Catches what does not derive from std::exception, so nothing thrown above gets past this
        // method.
        failure = QStringLiteral("erreur inconnue");
    }
    // Chapters only decorate the player: it plays on without them.
    qCDebug(lcChapters).noquote() << "GET" << shownPath << "échec:" << failure;
    co_return QList<PlaybackChapter>();
}

// Channels are handed on as ordered JSON objects instead of a model type, which keeps their keys
// in order for the caller.
QCoro::Task<QList<nlohmann::ordered_json>> MediaCatalogClient::getTvGuide() const
{
    auto answer = fetchJson(request("GET", QStringLiteral("/api/tv/guide")));
    const JsonDocument document = co_await std::move(answer);
    const JsonArray channels = document.object().arrayOrEmpty("channels");
    QList<Json> out;
    // Qt's lists count in a signed type, hence the cast.
    out.reserve(static_cast<qsizetype>(channels.size()));
    // Counted by hand because the range loop gives no position.
    std::size_t index = 0;
    for (const JsonValue channel : channels) {
        // The place passed to toObject: "channels[0]" for the first channel, "channels[1]" for the
        // second, since the increment happens after the read.
        const std::string where = "channels[" + std::to_string(index++) + "]";
        out.append(channel.toObject(where).toOrderedJson());
    }
    co_return out;
}

QCoro::Task<QList<UpcomingRelease>> MediaCatalogClient::getUpcoming() const
{
    auto answer = fetchJson(request("GET", QStringLiteral("/api/upcoming")));
    co_return listAt(co_await std::move(answer), "items", &UpcomingRelease::fromJson);
}

QCoro::Task<AnnouncementPage> MediaCatalogClient::getAnnouncements(qint64 offset) const
{
    // offset is a plain number, so it is sent even when 0.
    auto answer = fetchJson(request(
        "GET", QStringLiteral("/api/announcements"), QueryBuilder().add(QStringLiteral("offset"), offset)));
    // The page is read from the answer's root object, so it can carry more than the list itself.
    co_return AnnouncementPage::fromJson((co_await std::move(answer)).object());
}

QCoro::Task<void> MediaCatalogClient::readAnnouncement(QString id) const
{
    // The id in the path says it all: this POST has no body.
    co_await send(
        request("POST", QStringLiteral("/api/announcements/") + segment(id) + QStringLiteral("/read")));
}

QCoro::Task<void> MediaCatalogClient::reportItem(
    QString itemId, QString profileId, QString reason, QString comment) const
{
    Json body;
    body["profileId"] = api::jsonText(profileId);
    body["reason"] = api::jsonText(reason);
    // An empty comment leaves the key out; profileId and reason are written even when empty.
    if (!comment.isEmpty())
        body["comment"] = api::jsonText(comment);
    co_await send(request("POST", QStringLiteral("/api/items/") + segment(itemId) + QStringLiteral("/report"),
        api::jsonBody(body)));
}

QCoro::Task<QList<Profile>> MediaCatalogClient::getProfiles()
{
    // This method touches its client after the co_await, so it must hold it: the session copy in
    // the running request does not keep the client alive. It has to be taken before the first
    // suspension, and the client must be owned by a shared_ptr, or shared_from_this throws.
    const auto self = shared_from_this();
    auto answer = fetchJson(request("GET", QStringLiteral("/api/profiles")));
    const JsonDocument document = co_await std::move(answer);
    // Decided before the list is read, so a bad list still leaves the policy known.
    bool supported = false;
    // An answer whose root is no object counts as no support; it still goes on to listAt below.
    if (document.root().kind() == JsonValue::Kind::Object) {
        // 1 and 1.0 both count as support; 2, the text "1", null or a missing key do not.
        const std::optional<JsonValue> version = document.object().find("agePolicyVersion");
        // Any number is compared as a number: one beyond 64 bits is simply not 1.
        supported = version &&
            (version->kind() == JsonValue::Kind::Integer || version->kind() == JsonValue::Kind::Real) &&
            version->toNumber() == 1.0;
    }
    // Set on every parsed answer, false included, so support can be withdrawn again. A request
    // that fails or can't be parsed throws earlier and leaves the last known value.
    self->setAgePolicySupported(supported);
    co_return listAt(document, "profiles", &Profile::fromJson);
}

QString MediaCatalogClient::ageSettingsRefusedText()
{
    return ageSettingsRefused;
}

QCoro::Task<Profile> MediaCatalogClient::createProfile(QString name, QString avatarKey,
    bool allowUnratedContent, std::optional<qint64> maxContentAge, QStringList restrictedLibraryIds,
    bool includeAgePolicy) const
{
    // agePolicySupported reflects what getProfiles last stored, so profiles must have been fetched
    // before age settings are sent. The throw lands in the returned task and shows up when the
    // caller awaits it.
    if (includeAgePolicy && !agePolicySupported())
        throw StateError(ageSettingsRefused);
    Json body;
    body["name"] = api::jsonText(name);
    body["avatarKey"] = api::jsonText(avatarKey);
    // Without includeAgePolicy the three age arguments are ignored, not sent with defaults.
    if (includeAgePolicy) {
        // None is written as null so that the server sees an explicit "no value"; an age of 0 is a
        // value and is sent as 0.
        api::setNullable(body, "maxContentAge", maxContentAge);
        body["allowUnratedContent"] = allowUnratedContent;
        body["restrictedLibraryIds"] = api::jsonTexts(restrictedLibraryIds);
    }
    auto answer = fetchJson(request("POST", QStringLiteral("/api/profiles"), api::jsonBody(body)));
    // The answer wraps the created profile under "profile".
    co_return (co_await std::move(answer)).object().record("profile", &Profile::fromJson);
}

QCoro::Task<void> MediaCatalogClient::updateProfile(QString profileId, UpdateProfileArgs args) const
{
    // Tested before the body is built: a refused update sends nothing, not even its name or
    // avatar.
    if (args.updateAgePolicy && !agePolicySupported())
        throw StateError(ageSettingsRefused);
    // Every key below is conditional, so a default Json could stay null and go out as null; this
    // one goes out as {} when nothing changes.
    Json body = Json::object();
    api::setOptional(body, "name", args.name);
    api::setOptional(body, "avatarKey", args.avatarKey);
    // A present but empty list is written as [], which differs from leaving the key out.
    if (args.restrictedLibraryIds)
        body["restrictedLibraryIds"] = api::jsonTexts(*args.restrictedLibraryIds);
    if (args.updateAgePolicy) {
        // An optional alone can't tell "leave as it is" from "clear", so the flag decides whether
        // the key is written and none then becomes null.
        api::setNullable(body, "maxContentAge", args.maxContentAge);
        api::setOptional(body, "allowUnratedContent", args.allowUnratedContent);
    }
    // Flag set and language none gives "preferredAudioLanguage":null; flag not set leaves the key
    // out.
    if (args.updatePreferredAudioLanguage)
        api::setNullable(body, "preferredAudioLanguage", args.preferredAudioLanguage);
    if (args.updatePreferredSubtitleLanguage)
        api::setNullable(body, "preferredSubtitleLanguage", args.preferredSubtitleLanguage);
    co_await send(
        request("PATCH", QStringLiteral("/api/profiles/") + segment(profileId), api::jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::deleteProfile(QString profileId) const
{
    co_await send(request("DELETE", QStringLiteral("/api/profiles/") + segment(profileId)));
}

QCoro::Task<QList<LibrarySummary>> MediaCatalogClient::getProfileLibraryOptions() const
{
    // A POST with the body {}, since no profile is named; the answer has the same shape as
    // getLibrarySummaries reads.
    auto answer = fetchJson(
        request("POST", QStringLiteral("/api/profiles/library-options"), api::jsonBody(Json::object())));
    co_return listAt(co_await std::move(answer), "libraries", &LibrarySummary::fromJson);
}

} // namespace velmora
