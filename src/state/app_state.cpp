/*
 * Keeps the session: reads the tokens and the remembered sign-in pair from the key store, and
 * builds the two server clients from the current tokens. Each client's 401 hook carries the token
 * that client was built with and hands it back to the notifier owning that token. The notifier
 * compares it with the current one and, on a match, sets the message and ends the session. The
 * token state then turns to none, and the providers watching it compute again without a token.
 */
#include "state/app_state.h"

#include "api/account_portal_client.h"
#include "api/media_catalog_client.h"
#include "api/server_addresses.h"
#include "platform/key_store.h"
#include "utils/log.h"
#include "utils/start_detached.h"

namespace velmora {

namespace {

// These names address what is already on the user's machine: changing one leaves the value stored
// under the old name unread.
const QString authTokenKey = QStringLiteral("media_catalog_auth_token");
const QString portalTokenKey = QStringLiteral("account_portal_auth_token");
const QString rememberedEmailKey = QStringLiteral("remembered_email");
const QString rememberedPasswordKey = QStringLiteral("remembered_password");

// Shared ownership lets a running key-store operation hold the store by itself.
const Provider<std::shared_ptr<platform::KeyStore>> storageProvider(
    "_storage", [] { return std::shared_ptr<platform::KeyStore>(platform::KeyStore::createSystem()); });

// The portal's address, beside serverUrlProvider's catalog address.
const Provider<QString> portalUrlProvider("_portalUrl", [] { return portalBaseUrl(); });

// The current value of a token: its data, the previous data while it
// reloads, none while it first loads.
std::optional<QString> currentToken(const AsyncValue<std::optional<QString>>& state)
{
    // data() dereferences its optional unchecked, so hasData() has to come first. "Nothing read
    // yet" and "read, but no token stored" both come out as none.
    return state.hasData() ? state.data() : std::nullopt;
}

} // namespace

// The value is an optional inside an optional: a null pointer means nothing has been read, a
// pointer to none means the store held no token. Both count as signed out; a reload that keeps its
// previous token still counts as signed in.
bool catalogSignedIn(const Ref& ref)
{
    const auto token = ref.watch(authTokenProvider);
    const auto* value = token.dataOrNull();
    return value && value->has_value();
}

QString sessionInterruptedMessage()
{
    return QStringLiteral("Ta session a été interrompue (le serveur a peut-être redémarré) — "
                          "désolé pour la gêne, reconnecte-toi.");
}

std::shared_ptr<platform::KeyStore> sessionKeyStore(ProviderContainer& container)
{
    return container.read(storageProvider);
}

void overrideKeyStore(ProviderContainer& container, std::shared_ptr<platform::KeyStore> store)
{
    container.overrideWith(storageProvider,
        Provider<std::shared_ptr<platform::KeyStore>>("_storage", [store] { return store; }));
}

void overrideServerAddresses(ProviderContainer& container, QString catalogUrl, QString portalUrl)
{
    // An empty catalogUrl still ends up as the built-in address, chosen in
    // ServerUrlNotifier::build; an empty portalUrl is passed on empty.
    container.overrideWith(serverUrlProvider, NotifierProvider<ServerUrlNotifier>("serverUrl", [catalogUrl] {
        return std::make_shared<ServerUrlNotifier>(catalogUrl);
    }));
    container.overrideWith(
        portalUrlProvider, Provider<QString>("_portalUrl", [portalUrl] { return portalUrl; }));
}

// ---- StoredTokenNotifier ----------------------------------------------------

StoredTokenNotifier::StoredTokenNotifier(QString key)
    : key_(std::move(key))
{ }

QCoro::Task<std::optional<QString>> StoredTokenNotifier::build(Ref ref)
{
    // setToken, clear and logout take the store from this member, so build must have run before
    // them; until then it is null.
    store_ = ref.read(storageProvider);
    auto store = store_;
    co_return co_await store->read(key_);
}

QCoro::Task<void> StoredTokenNotifier::setToken(QString token)
{
    // The coroutine frame holds this reference, so the notifier outlives the suspension below even
    // if its other owners let go.
    auto self = shared_from_this();
    auto store = store_;
    // Only KeyStoreError is absorbed. Another exception leaves before the lines below, with the
    // flag and the state unchanged.
    try {
        co_await store->write(key_, token);
    } catch (const platform::KeyStoreError&) {
        // Logged by the store, with the key's name only.
    }
    // After a successful sign-out the flag is still true; without this reset, 401 answers for the
    // new token would be ignored. It comes before setData so that whoever reacts to the new state
    // finds it cleared.
    ending_ = false;
    setData(std::move(token));
}

QCoro::Task<void> StoredTokenNotifier::clear()
{
    auto self = shared_from_this();
    auto store = store_;
    co_await store->remove(key_);
    setData(std::nullopt);
}

void StoredTokenNotifier::unauthorized(const std::optional<QString>& builtWith)
{
    // Example: a client built with token A gets its 401 after a sign-in has set B. The current
    // token B differs from A, so nothing happens. A client built without a token passes none and
    // is turned away too.
    if (ending_ || !builtWith || !ref().isCurrent() || currentToken(state()) != builtWith)
        return;
    ProviderContainer& container = ref().container();
    // Set before the ending starts, so the text is already there when the token state turns to
    // none.
    container.set(logoutMessageProvider, sessionInterruptedMessage());
    startDetached(endSessionOnce(), lcSession());
}

// A QCoro task runs at once up to its first suspension, so the flag is set before startDetached
// returns and the next 401 of a burst already finds it.
QCoro::Task<void> StoredTokenNotifier::endSessionOnce()
{
    auto self = shared_from_this();
    // A burst of 401 answers ends the session once.
    beginEnding();
    try {
        co_await endSession();
    } catch (...) {
        // The token is still the current one after a failure; with the flag left on, no later 401
        // could end the session.
        cancelEnding();
        throw;
    }
}

AuthTokenNotifier::AuthTokenNotifier()
    : StoredTokenNotifier(authTokenKey)
{ }

QCoro::Task<void> AuthTokenNotifier::logout()
{
    auto self = shared_from_this();
    auto store = store_;
    co_await store->remove(authTokenKey);
    // In signOut the portal notifier has already removed this key, so this second removal then
    // meets a missing entry. When a catalog 401 ends the session, it is the only removal.
    co_await store->remove(portalTokenKey);
    setData(std::nullopt);
}

PortalTokenNotifier::PortalTokenNotifier()
    : StoredTokenNotifier(portalTokenKey)
{ }

// ---- RememberedCredentialsNotifier ------------------------------------------

QCoro::Task<std::optional<RememberedCredentials>> RememberedCredentialsNotifier::build(Ref ref)
{
    store_ = ref.read(storageProvider);
    auto store = store_;
    const auto email = co_await store->read(rememberedEmailKey);
    const auto password = co_await store->read(rememberedPasswordKey);
    // remember() writes the e-mail first. If the password's first write then fails, an e-mail
    // stands alone in the store and counts as none here.
    if (!email || !password)
        co_return std::nullopt;
    co_return RememberedCredentials{*email, *password};
}

QCoro::Task<void> RememberedCredentialsNotifier::remember(QString email, QString password)
{
    auto self = shared_from_this();
    auto store = store_;
    co_await store->write(rememberedEmailKey, email);
    co_await store->write(rememberedPasswordKey, password);
    // The texts are moved only now because both writes above still needed them.
    setData(RememberedCredentials{std::move(email), std::move(password)});
}

QCoro::Task<void> RememberedCredentialsNotifier::forget()
{
    auto self = shared_from_this();
    auto store = store_;
    co_await store->remove(rememberedEmailKey);
    co_await store->remove(rememberedPasswordKey);
    setData(std::nullopt);
}

// ---- ServerUrlNotifier ------------------------------------------------------

ServerUrlNotifier::ServerUrlNotifier(QString address)
    : address_(std::move(address))
{ }

AsyncValue<QString> ServerUrlNotifier::build(Ref&)
{
    return AsyncValue<QString>::data(address_.isEmpty() ? catalogBaseUrl() : address_);
}

// ---- providers --------------------------------------------------------------

const AsyncNotifierProvider<AuthTokenNotifier> authTokenProvider("authToken");
const AsyncNotifierProvider<PortalTokenNotifier> portalTokenProvider("portalToken");
const AsyncNotifierProvider<RememberedCredentialsNotifier> rememberedCredentialsProvider(
    "rememberedCredentials");
const NotifierProvider<ServerUrlNotifier> serverUrlProvider("serverUrl");

const StateProvider<std::optional<QString>> logoutMessageProvider(
    "logoutMessage", [] { return std::optional<QString>(); });
const StateProvider<std::optional<Profile>> selectedProfileProvider(
    "selectedProfile", [] { return std::optional<Profile>(); });
const StateProvider<std::optional<QString>> preferredAudioLanguageProvider(
    "preferredAudioLanguage", [] { return std::optional<QString>(); });
const StateProvider<std::optional<QString>> preferredSubtitleProvider(
    "preferredSubtitle", [] { return std::optional<QString>(); });
const StateProvider<QString> searchQueryProvider("searchQuery", [] { return QString(); });

const FutureProvider<bool> isAndroidTvProvider(
    "isAndroidTv", [](Ref) -> QCoro::Task<bool> { co_return false; });

namespace {
// One per signed-in token and server: the clients rebuilt for that account
// share what the server told about it.
const ProviderFamily<std::shared_ptr<CatalogAccountFacts>, QString> catalogAccountFactsProvider(
    "catalogAccountFacts", [](Ref&, const QString&) { return std::make_shared<CatalogAccountFacts>(); });
} // namespace

// The token is copied into the hook, so the hook keeps naming the token of this client after the
// state has moved on.
const Provider<std::shared_ptr<MediaCatalogClient>> clientProvider("client", [](Ref& ref) {
    const std::optional<QString> token = currentToken(ref.watch(authTokenProvider));
    const std::optional<Profile> profile = ref.watch(selectedProfileProvider);
    // The hook holds the notifier weakly: a client may outlive the container.
    std::weak_ptr<AuthTokenNotifier> session = ref.container().notifier(authTokenProvider);
    auto onUnauthorized = [session, token] {
        if (auto notifier = session.lock())
            notifier->unauthorized(token);
    };
    CatalogClientSettings settings;
    // data() needs no check here: ServerUrlNotifier::build returns data at once.
    settings.baseUrl = ref.watch(serverUrlProvider).data();
    // Token "abc" and address "S" give the key "abc@S"; without a token it is "@S". The profile is
    // not part of the key, so switching profiles makes a new client that keeps the same facts.
    settings.account = ref.watch(
        catalogAccountFactsProvider(token.value_or(QString()) + QLatin1Char('@') + settings.baseUrl));
    return MediaCatalogClient::create(token, std::move(onUnauthorized),
        profile ? std::optional<QString>(profile->id) : std::nullopt, std::move(settings));
});

// A 401 from the portal ends only the portal's token, through PortalTokenNotifier::endSession; the
// catalog token stays.
const Provider<std::shared_ptr<AccountPortalClient>> accountPortalClientProvider(
    "accountPortalClient", [](Ref& ref) {
        const std::optional<QString> token = currentToken(ref.watch(portalTokenProvider));
        std::weak_ptr<PortalTokenNotifier> portal = ref.container().notifier(portalTokenProvider);
        auto onUnauthorized = [portal, token] {
            if (auto notifier = portal.lock())
                notifier->unauthorized(token);
        };
        return std::make_shared<AccountPortalClient>(
            token, std::move(onUnauthorized), ref.watch(portalUrlProvider));
    });

// While the token reloads, currentToken gives the previous one, so the claims do not vanish in
// between.
const Provider<std::optional<DecodedToken>> currentUserProvider("currentUser", [](Ref& ref) {
    const std::optional<QString> token = currentToken(ref.watch(authTokenProvider));
    return token ? std::optional<DecodedToken>(decodeJwt(*token)) : std::nullopt;
});

} // namespace velmora
