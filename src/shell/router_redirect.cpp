/*
 * Checks the session and path in a fixed order, and the first rule that applies decides. The
 * function keeps no state; the router calls it again on each target until it stays.
 */
#include "shell/router_redirect.h"

#include <QUrlQuery>

namespace velmora {

RedirectDecision redirect(const RedirectInputs& in)
{
    // Leading to the requested location counts as staying.
    const auto to = [&in](const QString& target) {
        return target == in.path ? RedirectDecision::keep() : RedirectDecision::to(target);
    };
    const SessionSnapshot& session = in.session;

    // Comes first, as the token means nothing while loading: at 3199 ms even a ready session gets
    // the splash.
    if (session.token == TokenState::Loading || in.elapsedMs < kSplashMinimumMs)
        return to(QStringLiteral("/splash"));
    const bool signedIn = session.token == TokenState::Present;
    // With a profile already selected, "/profiles" is redirected in turn, so "/server" ends on "/"
    // after two steps.
    if (in.path == QLatin1String("/server"))
        return to(signedIn ? QStringLiteral("/profiles") : QStringLiteral("/login"));
    // Open with or without a token, so this must stay ahead of the sign-in test.
    if (in.path == QLatin1String("/register") || in.path == QLatin1String("/account"))
        return RedirectDecision::keep();
    if (!signedIn)
        return to(QStringLiteral("/login"));

    if (in.path == QLatin1String("/login"))
        return to(QStringLiteral("/profiles"));
    if (!session.profileSelected && in.path != QLatin1String("/profiles"))
        return to(QStringLiteral("/profiles"));
    if (session.profileSelected && in.path == QLatin1String("/profiles")) {
        // Only the exact value "1" counts, and only for the master profile; otherwise a selected
        // profile leads home.
        const bool manage = QUrlQuery(in.query).queryItemValue(
                                QStringLiteral("manage"), QUrl::FullyDecoded) == QLatin1String("1");
        return manage && session.masterProfile ? RedirectDecision::keep() : to(QStringLiteral("/"));
    }
    // The console only for administrators; the server still checks every call.
    if (in.path == QLatin1String("/admin") && !session.admin)
        return to(QStringLiteral("/"));
    return RedirectDecision::keep();
}

} // namespace velmora
