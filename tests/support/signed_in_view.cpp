/*
 * Stands up a signed-in session on the scripted server and shows pages in it. The constructor
 * points the catalog address in the environment at that server, signIn() fills the key store and
 * the container and builds the router, and open() creates the view. The destructor takes these
 * down in reverse and puts the environment back. The container is reached through a process-wide
 * instance, so two sessions must not stand at once.
 */
#include "signed_in_view.h"

#include "run_task.h"
#include "shell/app_session.h"
#include "state/app_state.h"

#include <QQuickItem>

namespace velmora::test {

SeasonRouteArgs firstSeasonArgs(const QString& seriesId, const QString& seriesTitle)
{
    SeasonInfo first;
    first.seasonNumber = 1;
    SeasonRouteArgs args;
    args.season = first;
    args.allSeasons = {first};
    args.mediaItemId = seriesId;
    args.seriesTitle = seriesTitle;
    return args;
}

QString unsignedToken(const QByteArray& claims)
{
    const auto part = [](const QByteArray& raw) {
        return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // Three parts joined by dots, in base64url without padding, as a JWT is written; the last is a
    // fixed text, not computed from the claims.
    return QString::fromLatin1(part(R"({"alg":"HS256"})") + '.' + part(claims) + ".c2ln");
}

SignedInView::SignedInView()
    : SignedInView(false)
{ }

SignedInView::SignedInView(bool tls)
    : server(tls)
{
    if (tls)
        developmentCa_.emplace("VELMORA_DEV_CA_FILE", testCaFile());
    // Code that reads the address itself rather than through the container.
    previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
    qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
}

SignedInView::~SignedInView()
{
    // The view and the router go while the container is still the instance, so what their
    // destruction runs can reach it.
    view.reset();
    router.reset();
    ProviderContainer::setInstance(nullptr);
    // A null value means the variable was not set, which an empty one does not.
    if (previousUrl_.isNull())
        qunsetenv("VELMORA_CATALOG_URL");
    else
        qputenv("VELMORA_CATALOG_URL", previousUrl_);
}

void SignedInView::signIn(const QString& role, const QString& portalUrl)
{
    overrideKeyStore(container, store);
    overrideServerAddresses(container, server.baseUrl(), portalUrl.isEmpty() ? server.baseUrl() : portalUrl);
    store->entries[QStringLiteral("media_catalog_auth_token")] = role.isEmpty()
        ? QStringLiteral("t0k3n")
        : unsignedToken(R"({"email":"lea@example.fr","role":")" + role.toUtf8() + "\"}");
    // Reads the token before the router is made, so the store must hold it by now.
    runTask(container.future(authTokenProvider));
    Profile profile;
    profile.id = QStringLiteral("p1");
    profile.name = QStringLiteral("Léa");
    container.set(selectedProfileProvider, profile);
    ProviderContainer::setInstance(&container);
    router.reset(createRouter(container, nullptr));
    clock.advance(4000); // past the splash
    router->go(QStringLiteral("/"));
}

void SignedInView::open(const QString& path, const QVariantMap& properties, QSize size)
{
    view = std::make_unique<QmlView>(path, properties, size);
    // A failed ASSERT_TRUE leaves only this method; the calling test runs on.
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
}

void SignedInView::resize(int width, int height)
{
    view->window()->resize(width, height);
    view->root()->setSize(QSizeF(width, height));
}

bool SignedInView::shown(const QString& name) const
{
    QQuickItem* item = view->find(name);
    return item && item->isVisible();
}

int SignedInView::count(const std::string& method, const std::string& path) const
{
    int n = 0;
    for (const auto& request : server.requests())
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

} // namespace velmora::test
