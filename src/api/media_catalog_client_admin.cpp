// The catalog requests of the administration: libraries, scans and
// enrichment, item metadata, tracked series, upcoming releases, the server's
// services, live-TV channels, announcements, notifications and reports.

#include "api/media_catalog_client.h"

#include "api/request_helpers.h"
#include "models/admin_models.h"
#include "models/admin_result_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_upcoming_models.h"
#include "models/announcement.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "utils/json_reader.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velmora {
namespace {

using api::request;

using Json = nlohmann::ordered_json;
using api::jsonBody;
using api::jsonText;
using api::setOptional;

// Builds `/api/admin/libraries/<id>`. Because segment() throws for "", "." and "..", a library
// request with such an id ends here instead of addressing the whole collection.
QString libraryPath(const QString& libraryId)
{
    return QStringLiteral("/api/admin/libraries/") + MediaCatalogClient::segment(libraryId);
}

// With no action the result is the item itself, e.g. `/api/items/42`; with "refresh" it is
// `/api/items/42/refresh`. Only the id is encoded: the action is appended as it stands, so pass
// fixed ASCII words, as the callers below do.
QString itemPath(const QString& itemId, const char* action = nullptr)
{
    QString path = QStringLiteral("/api/items/") + MediaCatalogClient::segment(itemId);
    if (action)
        path += QLatin1Char('/') + QLatin1String(action);
    return path;
}

// Shared by ignoring and unignoring a season, so both name it in the same way, and the base of
// episodeBody. The series id travels under `mediaItemId`.
Json seasonBody(const QString& seriesId, qint64 seasonNumber)
{
    Json body = Json::object();
    body["mediaItemId"] = jsonText(seriesId);
    body["seasonNumber"] = seasonNumber;
    return body;
}

// Extends the season body, e.g. series "s1", season 2, episode 5 gives
// {"mediaItemId":"s1","seasonNumber":2,"episodeNumber":5}.
Json episodeBody(const QString& seriesId, qint64 seasonNumber, qint64 episodeNumber)
{
    Json body = seasonBody(seriesId, seasonNumber);
    body["episodeNumber"] = episodeNumber;
    return body;
}

// UTC, milliseconds and "Z": 2025-07-14T19:30:00.250Z. QDateTime holds no
// microseconds, so none ever follow the milliseconds.
QString utcIsoText(const QDateTime& time)
{
    // An invalid QDateTime formats as an empty text, so without this test the server would receive
    // a lone "Z".
    if (!time.isValid())
        throw std::invalid_argument("date de disponibilité invalide");
    // The conversion has to come before the formatting, since the "Z" is simply appended: 21:30 at
    // UTC+2 must become 19:30:00.000Z, not 21:30:00.000Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// `what` opens the exception's message and so names the refused argument. Null, arrays and plain
// values are all refused.
void requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw std::invalid_argument(std::string(what) + " : objet JSON attendu");
}

// The four channel requests share this one address; the HTTP method tells them apart, and a
// channel's id travels in the body or the query.
const QString tvChannelsPath = QStringLiteral("/api/admin/tv/channels");
const QString trackedSeriesPath = QStringLiteral("/api/admin/tracked-series");

} // namespace

// ---- Libraries, scans, statistics and enrichment ----

QCoro::Task<QList<LibraryInfo>> MediaCatalogClient::getLibraries() const
{
    const JsonDocument answer = co_await fetchJson(request("GET", QStringLiteral("/api/admin/libraries")));
    // The `libraries` key is required here: an answer without it fails rather than passing for an
    // empty list.
    co_return answer.object().list("libraries", &LibraryInfo::fromJson);
}

// Only the success of the request is reported: the answer's content is dropped, so a caller that
// needs the new library's id has to call getLibraries again.
QCoro::Task<void> MediaCatalogClient::createLibrary(QString name, QStringList paths) const
{
    Json body = Json::object();
    body["name"] = jsonText(name);
    body["paths"] = api::jsonTexts(paths);
    co_await send(request("POST", QStringLiteral("/api/admin/libraries"), jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::renameLibrary(QString libraryId, QString name) const
{
    // Building the path first lets a bad id end the task before anything else is done. Being a
    // coroutine, the method hands that exception over when its task is awaited, not at the call.
    const QString path = libraryPath(libraryId);
    Json body = Json::object();
    body["name"] = jsonText(name);
    co_await send(request("PATCH", path, jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::deleteLibrary(QString libraryId) const
{
    // Nothing is read from the answer. An answer outside 2xx leaves send() as an HttpException and
    // reaches the caller through the awaited task.
    co_await send(request("DELETE", libraryPath(libraryId)));
}

QCoro::Task<void> MediaCatalogClient::refreshLibrary(QString libraryId) const
{
    co_await send(request("POST", libraryPath(libraryId) + QStringLiteral("/refresh")));
}

QCoro::Task<void> MediaCatalogClient::addLibraryFolder(QString libraryId, QString path) const
{
    // Called `target` because `path` is already the folder to add, which goes into the body as
    // text and needs no URL encoding.
    const QString target = libraryPath(libraryId) + QStringLiteral("/folders");
    Json body = Json::object();
    body["path"] = jsonText(path);
    co_await send(request("POST", target, jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::removeLibraryFolder(QString libraryId, QString folderId) const
{
    // Each id is encoded on its own, so a slash inside one cannot open a further path segment, and
    // an empty folder id throws instead of addressing the whole `/folders` collection.
    const QString path = libraryPath(libraryId) + QStringLiteral("/folders/") + segment(folderId);
    co_await send(request("DELETE", path));
}

QCoro::Task<std::optional<ScanStatus>> MediaCatalogClient::getScanStatus() const
{
    const JsonDocument answer = co_await fetchJson(request("GET", QStringLiteral("/api/scan")));
    // An answer without a scan log is a normal result and gives none; a failed request still
    // throws, so callers can tell the two apart.
    co_return answer.object().optionalRecord("scanLog", &ScanStatus::fromJson);
}

QCoro::Task<void> MediaCatalogClient::startScan() const
{
    // Completes once the server has answered the POST and reads nothing from that answer. The
    // state of a scan comes from getScanStatus, a GET on the same address.
    co_await send(request("POST", QStringLiteral("/api/scan")));
}

QCoro::Task<CatalogStats> MediaCatalogClient::getStats() const
{
    const JsonDocument answer = co_await fetchJson(request("GET", QStringLiteral("/api/stats")));
    // The figures sit at the top level of the answer, with no wrapping key, so the whole root
    // object goes to the reader.
    co_return CatalogStats::fromJson(answer.object());
}

QCoro::Task<BatchProgress> MediaCatalogClient::enrichCatalog() const
{
    const JsonDocument answer = co_await fetchJson(request("POST", QStringLiteral("/api/admin/enrich")));
    co_return BatchProgress::fromJson(answer.object());
}

// ---- Items and episodes ----

QCoro::Task<QList<LibraryItem>> MediaCatalogClient::getUnmatchedItems() const
{
    // The library listing with its match filter alone: no profile id.
    const JsonDocument answer = co_await fetchJson(request("GET", QStringLiteral("/api/library"),
        api::QueryBuilder().add(QStringLiteral("matchStatus"), QStringLiteral("unmatched"))));
    co_return answer.object().list("items", &LibraryItem::fromJson);
}

// An absent argument writes no key, which leaves that field alone on the server. With every
// argument absent the PATCH is still sent, with an empty object as its body.
QCoro::Task<void> MediaCatalogClient::editItemMetadata(QString itemId, std::optional<QStringList> genres,
    std::optional<QString> overview, std::optional<QString> posterUrl, std::optional<QString> title,
    std::optional<qint64> year) const
{
    const QString path = itemPath(itemId);
    Json body = Json::object();
    setOptional(body, "title", title);
    setOptional(body, "year", year);
    setOptional(body, "overview", overview);
    // An empty list differs from no list: it still writes the `genres` key, whereas std::nullopt
    // leaves the key out.
    if (genres)
        body["genres"] = api::jsonTexts(*genres);
    setOptional(body, "posterUrl", posterUrl); // an empty one clears the poster
    co_await send(request("PATCH", path, jsonBody(body)));
}

// Looks up a candidate and returns it; sending the choice back is the separate step of
// applyItemMatch. Item "42" with id 603 asks for `/api/items/42/identify?tmdbId=603`.
QCoro::Task<TmdbCandidate> MediaCatalogClient::identifyItemByTmdbId(QString itemId, qint64 tmdbId) const
{
    const QString path = itemPath(itemId, "identify");
    const JsonDocument answer =
        co_await fetchJson(request("GET", path, api::QueryBuilder().add(QStringLiteral("tmdbId"), tmdbId)));
    co_return answer.object().record("result", &TmdbCandidate::fromJson);
}

// Takes the kind of record identifyItemByTmdbId returns and sends back four of its fields: the id,
// title, poster address and overview.
QCoro::Task<void> MediaCatalogClient::applyItemMatch(QString itemId, TmdbCandidate candidate) const
{
    const QString path = itemPath(itemId, "rematch");
    Json body = Json::object();
    body["tmdbId"] = candidate.tmdbId;
    body["title"] = jsonText(candidate.title);
    // Written with setNullable, not with the setOptional of editItemMetadata, where a missing key
    // means that the field stays as it is.
    api::setNullable(body, "posterUrl", candidate.posterUrl);
    body["overview"] = jsonText(candidate.overview);
    co_await send(request("POST", path, jsonBody(body)));
}

QCoro::Task<std::optional<QString>> MediaCatalogClient::refreshItemMetadata(QString itemId) const
{
    const QString path = itemPath(itemId, "refresh");
    const JsonDocument answer = co_await fetchJson(request("POST", path));
    const std::optional<JsonObject> item = answer.object().optionalObject("item");
    // None can mean that the answer has no item or that the item has no poster address; neither is
    // an error. This test must precede the access below, since dereferencing an empty optional is
    // undefined.
    if (!item)
        co_return std::nullopt;
    co_return item->optionalString("posterUrl");
}

// One request serves both directions: the body carries the wanted state, not a toggle, so sending
// the same value again asks for the same result.
QCoro::Task<void> MediaCatalogClient::setItemLocked(QString itemId, bool locked) const
{
    const QString path = itemPath(itemId, "lock");
    Json body = Json::object();
    body["locked"] = locked;
    co_await send(request("POST", path, jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::deleteItem(QString itemId) const
{
    co_await send(request("DELETE", itemPath(itemId)));
}

// The order of the keys in the loop sets the preference. For
// {"filePath":null,"folderPath":"/media/x"} the first key is found but is no text, so the loop
// goes on and returns "/media/x".
QCoro::Task<std::optional<QString>> MediaCatalogClient::getItemPath(QString itemId) const
{
    const QString path = itemPath(itemId, "path");
    const JsonDocument answer = co_await fetchJson(request("GET", path));
    const JsonObject object = answer.object();
    // Each key counts only when it holds a text; anything else falls through.
    for (const std::string_view key : {std::string_view("filePath"), std::string_view("folderPath")}) {
        const std::optional<JsonValue> value = object.find(key);
        // Testing the kind first keeps a null or a number from being read as text, so it moves the
        // search on to the next key instead of ending it.
        if (value && value->kind() == JsonValue::Kind::Text)
            co_return value->toText(key);
    }
    co_return std::nullopt;
}

// A plain function, not a coroutine: it passes the other overload's task straight on, with the
// default time-outs, and moves the id into that call.
QCoro::Task<RescanSummary> MediaCatalogClient::rescanSeriesEpisodes(QString seriesId) const
{
    return rescanSeriesEpisodes(std::move(seriesId), RescanTimeouts{});
}

QCoro::Task<RescanSummary> MediaCatalogClient::rescanSeriesEpisodes(
    QString seriesId, RescanTimeouts timeouts) const
{
    // The request is kept in a variable so that its own time-outs can be set before it is sent.
    // The session's limits stay untouched for the client's other requests.
    http::HttpRequest rescan = request("POST", itemPath(seriesId, "rescan-episodes"));
    rescan.sendTimeout = timeouts.send;
    rescan.receiveTimeout = timeouts.receive;
    const JsonDocument answer = co_await fetchJson(std::move(rescan));
    co_return RescanSummary::fromJson(answer.object());
}

QCoro::Task<void> MediaCatalogClient::editEpisodeName(QString episodeId, QString name) const
{
    // Episodes have their own root address, so itemPath does not apply, but segment() gives the id
    // the same checks.
    const QString path = QStringLiteral("/api/episodes/") + segment(episodeId);
    Json body = Json::object();
    body["name"] = jsonText(name);
    co_await send(request("PATCH", path, jsonBody(body)));
}

// ---- Tracked series, missing and ignored episodes ----

QCoro::Task<TrackedSeriesPage> MediaCatalogClient::getTrackedSeries() const
{
    const JsonDocument answer = co_await fetchJson(request("GET", trackedSeriesPath));
    co_return TrackedSeriesPage::fromJson(answer.object());
}

QCoro::Task<BatchProgress> MediaCatalogClient::refreshTrackedSeries() const
{
    const JsonDocument answer =
        co_await fetchJson(request("POST", trackedSeriesPath + QStringLiteral("/refresh")));
    // Same result type as enrichCatalog, again read from the root of the answer.
    co_return BatchProgress::fromJson(answer.object());
}

// Seasons use `/ignored-seasons` and `/ignore-season`, while the plain `/ignored` and `/ignore`
// are the episode addresses. Mixing them up would reach the wrong list.
QCoro::Task<QList<IgnoredMissingSeason>> MediaCatalogClient::getIgnoredMissingSeasons() const
{
    const JsonDocument answer =
        co_await fetchJson(request("GET", trackedSeriesPath + QStringLiteral("/ignored-seasons")));
    co_return answer.object().listOrEmpty("ignoredSeasons", &IgnoredMissingSeason::fromJson);
}

QCoro::Task<QList<IgnoredMissingEpisode>> MediaCatalogClient::getIgnoredMissingEpisodes() const
{
    const JsonDocument answer =
        co_await fetchJson(request("GET", trackedSeriesPath + QStringLiteral("/ignored")));
    co_return answer.object().listOrEmpty("ignoredEpisodes", &IgnoredMissingEpisode::fromJson);
}

// Has the same address and body as unignoreMissingSeason; only POST or DELETE decides which way it
// goes, so a change to one of the two belongs in both.
QCoro::Task<void> MediaCatalogClient::ignoreMissingSeason(QString seriesId, qint64 seasonNumber) const
{
    co_await send(request("POST", trackedSeriesPath + QStringLiteral("/ignore-season"),
        jsonBody(seasonBody(seriesId, seasonNumber))));
}

QCoro::Task<void> MediaCatalogClient::unignoreMissingSeason(QString seriesId, qint64 seasonNumber) const
{
    co_await send(request("DELETE", trackedSeriesPath + QStringLiteral("/ignore-season"),
        jsonBody(seasonBody(seriesId, seasonNumber))));
}

QCoro::Task<void> MediaCatalogClient::ignoreMissingEpisode(
    QString seriesId, qint64 seasonNumber, qint64 episodeNumber) const
{
    co_await send(request("POST", trackedSeriesPath + QStringLiteral("/ignore"),
        jsonBody(episodeBody(seriesId, seasonNumber, episodeNumber))));
}

QCoro::Task<void> MediaCatalogClient::unignoreMissingEpisode(
    QString seriesId, qint64 seasonNumber, qint64 episodeNumber) const
{
    // The address names no episode, so this DELETE depends on its body to say which one is meant.
    co_await send(request("DELETE", trackedSeriesPath + QStringLiteral("/ignore"),
        jsonBody(episodeBody(seriesId, seasonNumber, episodeNumber))));
}

// ---- Upcoming releases ----

QCoro::Task<AdminUpcomingState> MediaCatalogClient::getAdminUpcoming(std::function<QDateTime()> now) const
{
    const JsonDocument answer = co_await fetchJson(request("GET", QStringLiteral("/api/admin/upcoming")));
    // The clock is handed on as a function for the reader to call. It is taken by value, so the
    // coroutine keeps its own copy while it waits for the answer.
    co_return AdminUpcomingState::fromJson(answer.object(), now);
}

// The action text is sent as given, and `availableAt` appears only when a time was passed, so
// pairing "schedule" with a time is up to the caller.
QCoro::Task<void> MediaCatalogClient::updateUpcomingAction(
    QString upcomingId, QString action, std::optional<QDateTime> availableAt) const
{
    const QString path = QStringLiteral("/api/admin/upcoming/") + segment(upcomingId);
    Json body = Json::object();
    body["action"] = jsonText(action);
    // The time is converted before the send below, so an invalid one stops the request altogether.
    if (availableAt)
        body["availableAt"] = jsonText(utcIsoText(*availableAt));
    co_await send(request("PATCH", path, jsonBody(body)));
}

// A setting of the whole upcoming list: it patches the address without an id, where
// updateUpcomingAction patches one release below it.
QCoro::Task<void> MediaCatalogClient::setAutoPublishNewMedia(bool enabled) const
{
    Json body = Json::object();
    body["autoPublishNewMedia"] = enabled;
    co_await send(request("PATCH", QStringLiteral("/api/admin/upcoming"), jsonBody(body)));
}

// ---- Services of the server's machine ----

QCoro::Task<QList<ServiceStatus>> MediaCatalogClient::getSystemStatus() const
{
    const JsonDocument answer =
        co_await fetchJson(request("GET", QStringLiteral("/api/admin/system/status")));
    co_return answer.object().list("services", &ServiceStatus::fromJson);
}

QCoro::Task<void> MediaCatalogClient::runSystemAction(QString action, std::optional<QString> service) const
{
    Json body = Json::object();
    body["action"] = jsonText(action);
    // Without a service the key is left out, so a reboot sends just {"action":"reboot-vps"}.
    setOptional(body, "service", service);
    co_await send(request("POST", QStringLiteral("/api/admin/system/action"), jsonBody(body)));
}

// ---- Live-TV channels ----

QCoro::Task<QList<Json>> MediaCatalogClient::getAdminTvChannels() const
{
    const JsonDocument answer = co_await fetchJson(request("GET", tvChannelsPath));
    // Channels are not turned into a record class, so keys this client does not know survive being
    // read, edited and sent back through updateAdminTvChannel.
    co_return answer.object().listOrEmpty(
        "channels", [](const JsonObject& channel) { return channel.toOrderedJson(); });
}

QCoro::Task<void> MediaCatalogClient::createAdminTvChannel(Json channel) const
{
    requireObject(channel, "chaîne");
    co_await send(request("POST", tvChannelsPath, jsonBody(channel)));
}

QCoro::Task<void> MediaCatalogClient::updateAdminTvChannel(QString channelId, Json changes) const
{
    // Must run before the loop: items() on an array would yield the keys "0", "1" and so on, which
    // would be sent as if they were channel fields.
    requireObject(changes, "modifications de la chaîne");
    Json body = Json::object();
    // Ordered JSON appends new keys at the end, so writing `id` now puts it first. With channelId
    // "a" and changes {"name":"X","id":"b"} the body becomes {"id":"b","name":"X"}: the value from
    // the changes wins.
    body["id"] = jsonText(channelId);
    for (const auto& [key, value] : changes.items())
        body[key] = value; // an existing key, `id` included, keeps its place
    co_await send(request("PATCH", tvChannelsPath, jsonBody(body)));
}

QCoro::Task<void> MediaCatalogClient::deleteAdminTvChannel(QString channelId) const
{
    co_await send(
        request("DELETE", tvChannelsPath, api::QueryBuilder().add(QStringLiteral("id"), channelId)));
}

// ---- Announcements, notifications and problem reports ----

QCoro::Task<QList<VelmoraAnnouncement>> MediaCatalogClient::getAdminAnnouncements() const
{
    const JsonDocument answer =
        co_await fetchJson(request("GET", QStringLiteral("/api/admin/announcements")));
    co_return answer.object().list("announcements", &VelmoraAnnouncement::fromJson);
}

QCoro::Task<void> MediaCatalogClient::createAnnouncement(
    QString title, QString body, bool important, std::optional<QString> imageUrl) const
{
    // Named `json` because `body` is the announcement's text. `important` is always sent, false
    // included, while the image address is left out when none is given.
    Json json = Json::object();
    json["title"] = jsonText(title);
    json["body"] = jsonText(body);
    json["important"] = important;
    setOptional(json, "imageUrl", imageUrl);
    co_await send(request("POST", QStringLiteral("/api/admin/announcements"), jsonBody(json)));
}

// The id travels in the body, not in the path, so the PATCH goes to the same address that
// createAnnouncement posts to.
QCoro::Task<void> MediaCatalogClient::announcementAction(QString announcementId, QString action) const
{
    Json body = Json::object();
    body["id"] = jsonText(announcementId);
    body["action"] = jsonText(action);
    co_await send(request("PATCH", QStringLiteral("/api/admin/announcements"), jsonBody(body)));
}

QCoro::Task<NotificationResult> MediaCatalogClient::sendNotification(QString title, QString body,
    std::optional<QString> mediaItemId, QString requestId, std::optional<QString> imageUrl) const
{
    Json json = Json::object();
    json["title"] = jsonText(title);
    json["body"] = jsonText(body);
    setOptional(json, "mediaItemId", mediaItemId);
    // Always sent, and never made up here: the caller supplies it. That matters because this
    // method can fail on reading the answer after the server has already accepted the
    // notification, and a retry then has to carry the same id.
    json["requestId"] = jsonText(requestId);
    setOptional(json, "imageUrl", imageUrl);
    const JsonDocument answer =
        co_await fetchJson(request("POST", QStringLiteral("/api/admin/notifications/send"), jsonBody(json)));
    co_return NotificationResult::fromJson(answer.object());
}

QCoro::Task<QList<ReportEntry>> MediaCatalogClient::getReports() const
{
    const JsonDocument answer = co_await fetchJson(request("GET", QStringLiteral("/api/admin/reports")));
    co_return answer.object().list("reports", &ReportEntry::fromJson);
}

QCoro::Task<void> MediaCatalogClient::deleteReport(QString reportId) const
{
    // As with the other deletions by path, an id that segment() refuses throws before anything is
    // sent.
    co_await send(request("DELETE", QStringLiteral("/api/admin/reports/") + segment(reportId)));
}

} // namespace velmora
