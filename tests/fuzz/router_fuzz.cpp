// Every location against every session state: the redirects settle within
// three hops on locations of the route table, the splash holds until the token is
// known and its minimum time is over, and the console opens only for a
// signed-in administrator with a profile. A matched route builds its screen's
// inputs from any parameters.
#include "fuzz_check.h"
#include "shell/router_redirect.h"
#include "shell/router_routes.h"

#include <cstddef>
#include <cstdint>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString location =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? location : location.left(mark);
    const QString query = mark < 0 ? QString() : location.mid(mark + 1);

    for (const TokenState token : {TokenState::Loading, TokenState::Absent, TokenState::Present}) {
        for (int flags = 0; flags < 8; ++flags) {
            for (const qint64 elapsed : {qint64(0), kSplashMinimumMs - 1, kSplashMinimumMs}) {
                RedirectInputs in;
                in.session = {token, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
                in.path = path;
                in.query = query;
                in.elapsedMs = elapsed;
                const RedirectDecision decision = redirect(in);
                const QString shown = decision.stay ? path : decision.location;
                // Followed as the router does, the redirects settle within
                // three hops, each on a location of the route table.
                QString settled = shown;
                if (!decision.stay) {
                    FUZZ_CHECK(decision.location != path);
                    RedirectInputs next = in;
                    next.query.clear();
                    RedirectDecision hop = decision;
                    int hops = 0;
                    while (!hop.stay) {
                        FUZZ_CHECK(++hops <= 3);
                        FUZZ_CHECK(matchRoute(hop.location).has_value());
                        next.path = hop.location;
                        hop = redirect(next);
                    }
                    settled = next.path;
                }
                if (token == TokenState::Loading || elapsed < kSplashMinimumMs)
                    FUZZ_CHECK(settled == QLatin1String("/splash"));
                if (settled == QLatin1String("/admin"))
                    FUZZ_CHECK(
                        in.session.admin && token == TokenState::Present && in.session.profileSelected);
                if (token != TokenState::Present && elapsed >= kSplashMinimumMs &&
                    token != TokenState::Loading) {
                    const bool open = settled == QLatin1String("/login") ||
                        settled == QLatin1String("/register") || settled == QLatin1String("/account");
                    FUZZ_CHECK(open);
                }
            }
        }
    }

    if (const std::optional<RouteMatch> match = matchRoute(path)) {
        FUZZ_CHECK(match->route != nullptr);
        if (match->route->args) {
            const QVariant extra;
            (void)match->route->args(RouteInputs{match->params, query, extra});
        }
    }
    return 0;
}
