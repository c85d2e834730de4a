#pragma once

#include "api/catalog_admin_types.h"
#include "api/catalog_viewer_args.h"
#include "api/http/http_session.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class JsonDocument;

// Viewer requests' records (models/).
class AnnouncementPage;
class ContinueWatchingItem;
class FavoriteEntry;
class GroupedTile;
class ItemDetail;
class LibraryItem;
class LibrarySummary;
class NextUpItem;
class PlaybackChapter;
class Profile;
class UpcomingRelease;

// What a catalog client is built with besides its token and profile; the
// defaults are the product's, tests shorten them.
// What the server told about the signed-in account, kept beyond one client
// object: a client rebuilt for the same account (another profile, a saved
// profile) starts from what the previous one learnt.
struct CatalogAccountFacts {
    // Set from every GET /api/profiles answer ("agePolicyVersion" 1).
    bool agePolicySupported = false;
};

struct CatalogClientSettings {
    QString baseUrl; // empty: catalogBaseUrl()
    // The account's facts, shared by its clients; none: the client keeps its own.
    std::shared_ptr<CatalogAccountFacts> account;
    http::Milliseconds connectTimeout{10'000};
    http::Milliseconds receiveTimeout{20'000};
    QList<QSslCertificate> extraCaCertificates;
};

// The road to the media catalog server: one HTTP session with the base
// address, the Authorization and X-Velmora-Profile-Id headers (each only when
// known), 10 s connect and 20 s receive time-outs, and the 401 hook.
//
// Clients are shared: the state layer owns the current one and every call in
// flight keeps its session alive. A request method that touches the client
// after a co_await first takes `auto self = shared_from_this();`.
//
// The request methods live in media_catalog_client_viewer.cpp and
// media_catalog_client_admin.cpp and use the conventions at the end.
class MediaCatalogClient : public std::enable_shared_from_this<MediaCatalogClient> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Called once per 401 answer, before the failure reaches the caller.
    using UnauthorizedHook = std::function<void()>;

    static std::shared_ptr<MediaCatalogClient> create(std::optional<QString> token,
        UnauthorizedHook onUnauthorized, std::optional<QString> profileId,
        CatalogClientSettings settings = {});
    MediaCatalogClient(Passkey, std::optional<QString> token, UnauthorizedHook onUnauthorized,
        std::optional<QString> profileId, CatalogClientSettings settings);
    MediaCatalogClient(Passkey, const MediaCatalogClient& from, http::HttpSession session);

    // The same client on connections of its own (same token, profile, limits
    // and hook): a request that must not queue behind this client's requests,
    // such as the player's progress report on closing.
    std::shared_ptr<MediaCatalogClient> withOwnConnections() const;

    const QString& baseUrl() const { return baseUrl_; }
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& profileId() const { return profileId_; }
    const http::HttpSession& session() const { return session_; }
    // False until a getProfiles answer announces age policy version 1.
    bool agePolicySupported() const { return account_->agePolicySupported; }
    // The refusal of a profile's age settings while the server does not take them.
    static QString ageSettingsRefusedText();

    // A stream address the video engine can open alone: absolute, with `token`
    // and `profileId` in its query when it points at the catalog server; any
    // other address comes back unchanged. Throws std::invalid_argument when the
    // address has no http(s) origin.
    QString absoluteUrl(const QString& address) const;

    // Exchanges an e-mail address and a password for a catalog token. Fails with
    // a MessageError (api::failureText): the server's `error` text, "Connexion
    // impossible" when the answer's `error` is no text, or "Impossible de
    // joindre le serveur.".
    static QCoro::Task<QString> login(QString email, QString password, CatalogClientSettings settings = {});

    // ---- Viewer requests (media_catalog_client_viewer.cpp) ----
    // Results use the records of models/ (include them where the results are read).

    QCoro::Task<QList<LibrarySummary>> getLibrarySummaries(std::optional<QString> profileId = {}) const;
    QCoro::Task<QList<LibraryItem>> getLibrary(GetLibraryArgs args = {}) const;
    QCoro::Task<QList<GroupedTile>> getLibraryGrouped(std::optional<QString> genre, QString libraryId,
        std::optional<QString> profileId = {}, std::optional<QString> sort = {}) const;
    QCoro::Task<ItemDetail> getItem(QString id, std::optional<QString> profileId = {}) const;
    QCoro::Task<ItemDetail> getUpcomingPreview(
        QString sourceItemId, QString upcomingId, std::optional<QString> profileId = {}) const;
    // A YouTube watch-page address, or none; never fails.
    QCoro::Task<std::optional<QString>> getTrailerUrl(
        QString id, std::optional<QString> profileId = {}) const;
    QCoro::Task<QStringList> getGenres() const;

    QCoro::Task<QList<FavoriteEntry>> getFavorites(QString profileId) const;
    QCoro::Task<void> addFavorite(QString profileId, QString itemId) const;
    QCoro::Task<void> removeFavorite(QString profileId, QString itemId) const;
    QCoro::Task<void> addEpisodeFavorite(QString profileId, QString episodeId) const;
    QCoro::Task<void> removeEpisodeFavorite(QString profileId, QString episodeId) const;

    QCoro::Task<QList<NextUpItem>> getNextUp(QString profileId) const;
    QCoro::Task<QList<ContinueWatchingItem>> getContinueWatching(QString profileId) const;
    QCoro::Task<void> removeFromContinueWatching(QString profileId, std::optional<QString> episodeId = {},
        std::optional<QString> mediaItemId = {}) const;
    QCoro::Task<void> reportProgress(QString profileId, std::optional<QString> itemId,
        std::optional<QString> episodeId, qint64 positionSeconds,
        std::optional<qint64> durationSeconds = {}) const;
    // Empty without an id, and on any failure; never fails.
    QCoro::Task<QList<PlaybackChapter>> getPlaybackChapters(
        std::optional<QString> episodeId, std::optional<QString> itemId) const;

    // Channel objects as sent, key order kept.
    QCoro::Task<QList<nlohmann::ordered_json>> getTvGuide() const;
    QCoro::Task<QList<UpcomingRelease>> getUpcoming() const;
    QCoro::Task<AnnouncementPage> getAnnouncements(qint64 offset = 0) const;
    QCoro::Task<void> readAnnouncement(QString id) const;
    QCoro::Task<void> reportItem(QString itemId, QString profileId, QString reason, QString comment) const;

    // Sets agePolicySupported from every answer, before its list is read.
    QCoro::Task<QList<Profile>> getProfiles();
    // Age settings fail with a StateError, before sending, while the age
    // policy is not supported.
    QCoro::Task<Profile> createProfile(QString name, QString avatarKey, bool allowUnratedContent,
        std::optional<qint64> maxContentAge, QStringList restrictedLibraryIds, bool includeAgePolicy) const;
    QCoro::Task<void> updateProfile(QString profileId, UpdateProfileArgs args) const;
    QCoro::Task<void> deleteProfile(QString profileId) const;
    QCoro::Task<QList<LibrarySummary>> getProfileLibraryOptions() const;

    // ---- Administration requests (media_catalog_client_admin.cpp) ----
    // Ids go into paths as one encoded segment each: "", "." and ".." throw
    // std::invalid_argument before sending. Missing required answer keys fail
    // with a JsonError of kind Type.

    // Libraries, scans, statistics and enrichment
    QCoro::Task<QList<LibraryInfo>> getLibraries() const;
    QCoro::Task<void> createLibrary(QString name, QStringList paths) const;
    QCoro::Task<void> renameLibrary(QString libraryId, QString name) const;
    QCoro::Task<void> deleteLibrary(QString libraryId) const;
    QCoro::Task<void> refreshLibrary(QString libraryId) const;
    QCoro::Task<void> addLibraryFolder(QString libraryId, QString path) const;
    QCoro::Task<void> removeLibraryFolder(QString libraryId, QString folderId) const;
    // None while the server has no scan log.
    QCoro::Task<std::optional<ScanStatus>> getScanStatus() const;
    QCoro::Task<void> startScan() const;
    QCoro::Task<CatalogStats> getStats() const;
    QCoro::Task<BatchProgress> enrichCatalog() const;

    // Items and episodes
    QCoro::Task<QList<LibraryItem>> getUnmatchedItems() const;
    // Sends only the fields given (an empty poster address included, which
    // clears it), so fields nobody edited stay as the server has them.
    QCoro::Task<void> editItemMetadata(QString itemId, std::optional<QStringList> genres,
        std::optional<QString> overview, std::optional<QString> posterUrl, std::optional<QString> title,
        std::optional<qint64> year = {}) const;
    QCoro::Task<TmdbCandidate> identifyItemByTmdbId(QString itemId, qint64 tmdbId) const;
    QCoro::Task<void> applyItemMatch(QString itemId, TmdbCandidate candidate) const;
    // The item's new poster address, or none.
    QCoro::Task<std::optional<QString>> refreshItemMetadata(QString itemId) const;
    QCoro::Task<void> setItemLocked(QString itemId, bool locked) const;
    QCoro::Task<void> deleteItem(QString itemId) const;
    // The file's path, else the folder's, else none.
    QCoro::Task<std::optional<QString>> getItemPath(QString itemId) const;
    // 120 s send and 600 s receive time-outs for this request only.
    QCoro::Task<RescanSummary> rescanSeriesEpisodes(QString seriesId) const;
    QCoro::Task<RescanSummary> rescanSeriesEpisodes(QString seriesId, RescanTimeouts timeouts) const;
    QCoro::Task<void> editEpisodeName(QString episodeId, QString name) const;

    // Tracked series, missing and ignored episodes
    QCoro::Task<TrackedSeriesPage> getTrackedSeries() const;
    QCoro::Task<BatchProgress> refreshTrackedSeries() const;
    QCoro::Task<QList<IgnoredMissingSeason>> getIgnoredMissingSeasons() const;
    QCoro::Task<QList<IgnoredMissingEpisode>> getIgnoredMissingEpisodes() const;
    QCoro::Task<void> ignoreMissingSeason(QString seriesId, qint64 seasonNumber) const;
    // DELETE with a JSON body.
    QCoro::Task<void> unignoreMissingSeason(QString seriesId, qint64 seasonNumber) const;
    QCoro::Task<void> ignoreMissingEpisode(QString seriesId, qint64 seasonNumber, qint64 episodeNumber) const;
    // DELETE with a JSON body.
    QCoro::Task<void> unignoreMissingEpisode(
        QString seriesId, qint64 seasonNumber, qint64 episodeNumber) const;

    // Upcoming releases
    // `now` dates the releases the server gives no detection time.
    QCoro::Task<AdminUpcomingState> getAdminUpcoming(std::function<QDateTime()> now) const;
    // action: "schedule" (with a time), "publish-now" or "hide". The time is
    // sent in UTC, e.g. 2025-07-14T19:30:00.000Z; an invalid one throws
    // std::invalid_argument before sending.
    QCoro::Task<void> updateUpcomingAction(
        QString upcomingId, QString action, std::optional<QDateTime> availableAt = {}) const;
    QCoro::Task<void> setAutoPublishNewMedia(bool enabled) const;

    // Services of the server's machine
    QCoro::Task<QList<ServiceStatus>> getSystemStatus() const;
    // "start", "stop", "restart" with a service; "reboot-vps" without.
    QCoro::Task<void> runSystemAction(QString action, std::optional<QString> service = {}) const;

    // Live-TV channels: JSON objects kept as sent, key order included (see
    // models/admin_tv_channel.h for their id). Non-objects throw
    // std::invalid_argument before sending.
    QCoro::Task<QList<nlohmann::ordered_json>> getAdminTvChannels() const;
    QCoro::Task<void> createAdminTvChannel(nlohmann::ordered_json channel) const;
    // Sends `id` first, then the changes in their order (a change named `id`
    // takes that first place).
    QCoro::Task<void> updateAdminTvChannel(QString channelId, nlohmann::ordered_json changes) const;
    // The id goes in the query, not the path.
    QCoro::Task<void> deleteAdminTvChannel(QString channelId) const;

    // Announcements, notifications and problem reports
    QCoro::Task<QList<VelmoraAnnouncement>> getAdminAnnouncements() const;
    QCoro::Task<void> createAnnouncement(
        QString title, QString body, bool important, std::optional<QString> imageUrl = {}) const;
    // action: "publish" or "archive".
    QCoro::Task<void> announcementAction(QString announcementId, QString action) const;
    // requestId names one notification: keep it while a failed send is retried.
    QCoro::Task<NotificationResult> sendNotification(QString title, QString body,
        std::optional<QString> mediaItemId, QString requestId, std::optional<QString> imageUrl = {}) const;
    QCoro::Task<QList<ReportEntry>> getReports() const;
    QCoro::Task<void> deleteReport(QString reportId) const;

    // ---- Conventions shared by the request methods ----

    // An id as one encoded path segment; throws std::invalid_argument for "",
    // "." and "..", before anything is sent.
    static QString segment(const QString& id);
    // Requests are built with api::request (api/request_helpers.h), before the
    // method's first co_await.
    // Sends through the client's session; 2xx answers only, else HttpException.
    QCoro::Task<http::HttpResponse> send(http::HttpRequest request) const;
    // Sends and parses the answer with the strict JSON reader.
    QCoro::Task<JsonDocument> fetchJson(http::HttpRequest request) const;

private:
    void setAgePolicySupported(bool supported) { account_->agePolicySupported = supported; }

    QString baseUrl_;
    std::optional<QString> token_;
    std::optional<QString> profileId_;
    http::HttpSession session_;
    std::shared_ptr<CatalogAccountFacts> account_;
};

} // namespace velmora
