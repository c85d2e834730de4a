#pragma once

#include "api/http/http_session.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class JsonDocument;

// What a catalog client is built with besides its token and profile; the
// defaults are the product's, tests shorten them.
struct CatalogClientSettings {
    QString baseUrl; // empty: catalogBaseUrl()
    http::Milliseconds connectTimeout{10'000};
    http::Milliseconds receiveTimeout{20'000};
    QList<QSslCertificate> extraCaCertificates =
        http::HttpSessionOptions::developmentCaCertificates();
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
                                                      UnauthorizedHook onUnauthorized,
                                                      std::optional<QString> profileId,
                                                      CatalogClientSettings settings = {});
    MediaCatalogClient(Passkey, std::optional<QString> token, UnauthorizedHook onUnauthorized,
                       std::optional<QString> profileId, CatalogClientSettings settings);

    const QString& baseUrl() const { return baseUrl_; }
    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& profileId() const { return profileId_; }
    const http::HttpSession& session() const { return session_; }
    // False until a getProfiles answer announces age policy version 1.
    bool agePolicySupported() const { return agePolicySupported_; }

    // A stream address the video engine can open alone: absolute, with `token`
    // and `profileId` in its query when it points at the catalog server; any
    // other address comes back unchanged. Throws std::invalid_argument when the
    // address has no http(s) origin.
    QString absoluteUrl(const QString& address) const;

    // Exchanges an e-mail address and a password for a catalog token. Fails with
    // a MessageError holding the server's `error` text, "Connexion impossible"
    // or "Impossible de joindre le serveur.".
    static QCoro::Task<QString> login(QString email, QString password,
                                      CatalogClientSettings settings = {});

    // ---- Viewer requests (media_catalog_client_viewer.cpp) ----

    // ---- Administration requests (media_catalog_client_admin.cpp) ----

    // ---- Conventions shared by the request methods ----

    // An id as one encoded path segment; throws std::invalid_argument for "",
    // "." and "..", before anything is sent.
    static QString segment(const QString& id);
    // A request to base address + path (path begins with "/").
    static http::HttpRequest request(QByteArray method, QString path, http::QueryParams query = {});
    // The same with a JSON body.
    static http::HttpRequest request(QByteArray method, QString path, QByteArray jsonBody,
                                     http::QueryParams query = {});
    // Sends through the client's session; 2xx answers only, else HttpException.
    QCoro::Task<http::HttpResponse> send(http::HttpRequest request) const;
    // Sends and parses the answer with the strict JSON reader.
    QCoro::Task<JsonDocument> fetchJson(http::HttpRequest request) const;

private:
    void setAgePolicySupported(bool supported) { agePolicySupported_ = supported; }

    QString baseUrl_;
    std::optional<QString> token_;
    std::optional<QString> profileId_;
    http::HttpSession session_;
    bool agePolicySupported_ = false;
};

} // namespace velmora
