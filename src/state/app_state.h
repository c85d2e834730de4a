#pragma once
// The session's shared providers: the two tokens and the remembered sign-in
// data (kept in the protected key store), the selected profile and preferred
// languages (memory only), the two clients built from them, the signed-in
// user's claims, the forced sign-out message and the search text. All are
// kept for the container's whole life.
#include "models/profile_models.h"
#include "state/providers.h"
#include "utils/jwt.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class AccountPortalClient;
class MediaCatalogClient;

namespace platform {
class KeyStore;
}

struct RememberedCredentials {
    QString email;
    QString password;
    bool operator==(const RememberedCredentials&) const = default;
};

// Each operation completes its key-store steps first and only then sets the
// state; a failing step leaves the state as it was and reaches the caller.

// A session token kept under one key of the key store.
class StoredTokenNotifier : public AsyncNotifier<std::optional<QString>> {
public:
    // Holds the token, stored when the key store takes it; without the store
    // it lasts until the program ends (the next start asks to sign in).
    QCoro::Task<void> setToken(QString token);
    // A client's 401 hook: ends the session only while builtWith is still the
    // current token, so a late answer to a replaced client does nothing, and
    // only while the session is not already ending.
    void unauthorized(const std::optional<QString>& builtWith);
    // A sign-out under way: until it is cancelled (a failed step) or a new
    // token is set, a 401 changes nothing.
    void beginEnding() { ending_ = true; }
    void cancelEnding() { ending_ = false; }

protected:
    explicit StoredTokenNotifier(QString key);
    QCoro::Task<std::optional<QString>> build(Ref ref) override;
    // Deletes the stored token.
    QCoro::Task<void> clear();
    // What a 401 answer ends.
    virtual QCoro::Task<void> endSession() = 0;

    std::shared_ptr<platform::KeyStore> store_;

private:
    // endSession, marked as ending while it runs (and after it succeeded).
    QCoro::Task<void> endSessionOnce();

    QString key_;
    bool ending_ = false;
};

// The catalog token ("media_catalog_auth_token").
class AuthTokenNotifier final : public StoredTokenNotifier {
public:
    AuthTokenNotifier();
    // Deletes both stored tokens; the portal token's state is not touched.
    QCoro::Task<void> logout();

protected:
    QCoro::Task<void> endSession() override { return logout(); }
};

// The portal token ("account_portal_auth_token").
class PortalTokenNotifier final : public StoredTokenNotifier {
public:
    PortalTokenNotifier();
    using StoredTokenNotifier::clear;

protected:
    QCoro::Task<void> endSession() override { return clear(); }
};

// "remembered_email" and "remembered_password"; none unless both are stored.
class RememberedCredentialsNotifier : public AsyncNotifier<std::optional<RememberedCredentials>> {
public:
    QCoro::Task<void> remember(QString email, QString password);
    QCoro::Task<void> forget();

protected:
    QCoro::Task<std::optional<RememberedCredentials>> build(Ref ref) override;

private:
    std::shared_ptr<platform::KeyStore> store_;
};

// The catalog server's address; data from its creation on, never loading.
class ServerUrlNotifier : public Notifier<AsyncValue<QString>> {
public:
    // Empty: the built-in address.
    explicit ServerUrlNotifier(QString address = {});

protected:
    AsyncValue<QString> build(Ref& ref) override;

private:
    QString address_;
};

extern const AsyncNotifierProvider<AuthTokenNotifier> authTokenProvider;
extern const AsyncNotifierProvider<PortalTokenNotifier> portalTokenProvider;
extern const AsyncNotifierProvider<RememberedCredentialsNotifier> rememberedCredentialsProvider;
extern const NotifierProvider<ServerUrlNotifier> serverUrlProvider;

// Set by the 401 hooks; the sign-in screen shows it once and sets it back to none.
extern const StateProvider<std::optional<QString>> logoutMessageProvider;
// Memory only: the next start asks for a profile again.
extern const StateProvider<std::optional<Profile>> selectedProfileProvider;
extern const StateProvider<std::optional<QString>> preferredAudioLanguageProvider;
extern const StateProvider<std::optional<QString>> preferredSubtitleProvider;
extern const StateProvider<QString> searchQueryProvider;
// Always false here: views take their desktop layout.
extern const FutureProvider<bool> isAndroidTvProvider;

// A new client whenever the catalog token's state or the selected profile
// changes (the token is none while it is still loading).
extern const Provider<std::shared_ptr<MediaCatalogClient>> clientProvider;
// A new client whenever the portal token's state changes.
extern const Provider<std::shared_ptr<AccountPortalClient>> accountPortalClientProvider;
// The catalog token's claims, or none without a token.
extern const Provider<std::optional<DecodedToken>> currentUserProvider;

// Watches the catalog token: true while one is stored (false while it still
// loads). Providers that ask the catalog server check it first.
bool catalogSignedIn(const Ref& ref);

// The text both 401 hooks put into logoutMessageProvider.
QString sessionInterruptedMessage();

// The protected key store the session providers use (the sign-in page keeps
// its own entry there).
std::shared_ptr<platform::KeyStore> sessionKeyStore(ProviderContainer& container);

// Replaces the platform key store (tests, start-up with another store);
// before the session providers' first use.
void overrideKeyStore(ProviderContainer& container, std::shared_ptr<platform::KeyStore> store);
// Replaces the two servers' addresses (tests); before the session providers' first use.
void overrideServerAddresses(ProviderContainer& container, QString catalogUrl, QString portalUrl);

} // namespace velmora
