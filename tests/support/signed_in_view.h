#pragma once
// A window test's signed-in session: the catalog address on the scripted
// server, a stored token, the profile "Léa" (p1) chosen, and the router past
// the splash at "/". A page is then shown with open().
#include "fake_clock.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "scoped_env.h"
#include "scripted_server.h"
#include "shell/router.h"
#include "shell/router_args.h"
#include "state/provider_container.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmora::test {

// An unsigned token carrying these claims (the client reads, never checks, them).
QString unsignedToken(const QByteArray& claims);

// The "/season" extra of a series whose first season is its only one.
SeasonRouteArgs firstSeasonArgs(const QString& seriesId, const QString& seriesTitle);

class SignedInView : public ::testing::Test {
protected:
    SignedInView();
    // tls: the server speaks HTTPS, trusted through the development authority
    // as the program trusts its overridden addresses.
    explicit SignedInView(bool tls);
    ~SignedInView() override;

    // role empty: a plain token without claims; otherwise a token for
    // lea@example.fr with this role. portalUrl empty: the scripted server.
    void signIn(const QString& role = {}, const QString& portalUrl = {});
    // Shows a page (path relative to the module) and gives it the focus.
    void open(const QString& path, const QVariantMap& properties = {}, QSize size = {1280, 720});
    // Resizes the window and its root item together.
    void resize(int width, int height = 720);

    bool shown(const QString& name) const;
    int count(const std::string& method, const std::string& path) const;

    FakeClock clock;
    ScriptedServer server;
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;
    std::unique_ptr<QmlView> view;

private:
    QByteArray previousUrl_;
    std::optional<ScopedEnv> developmentCa_;
};

} // namespace velmora::test
