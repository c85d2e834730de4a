// What the catalog server serves besides its JSON API: the trailer page, the
// broadcasters' pages of "official" channels, the Windows update manifest,
// and the stand-in's own control routes.

#include "routes.h"

#include <regex>

namespace standin {

namespace {

// Escapes text for use in element content or in a double-quoted attribute. Each input character is
// handled once, so the ampersand of an entity written here is not escaped again. The single quote
// passes through unchanged, so the result does not suit a single-quoted attribute.
std::string html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The title is escaped here and must come in raw, or it would be escaped twice. The body goes in
// as it is, so a caller has to pass variable parts of it through html() first.
void page(httplib::Response& res, int status, const std::string& title, const std::string& body)
{
    res.status = status;
    res.set_content("<!doctype html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" + html(title) +
            "</title><style>html,body{margin:0;height:100%;background:#000;color:#F5F3EC;"
            "font-family:sans-serif}video{width:100%;height:100%;object-fit:contain}"
            "main{padding:2em}</style></head><body>" +
            body + "</body></html>\n",
        "text/html; charset=utf-8");
}

} // namespace

void addCatalogPages(httplib::Server& server, World& world)
{
    server.Get("/trailer-player", [&world](const httplib::Request& req, httplib::Response& res) {
        // Compiled once, at the first request. A request without "v" yields an empty string, which
        // fails the pattern and gets the 400 page.
        static const std::regex videoId("^[A-Za-z0-9_-]{11}$");
        const std::string v = req.get_param_value("v");
        if (!std::regex_match(v, videoId)) {
            page(res, 400, "Bande-annonce", "<main><p>Bande-annonce inconnue.</p></main>");
            return;
        }
        std::string title = "Bande-annonce";
        {
            // Held just for the search; the title is a copy, so the page is built after the lock
            // is released.
            std::lock_guard lock(world.mutex);
            // An id that no item carries still gets the player, under the plain title. If several
            // items share a trailer, the last one names the page.
            for (const auto& item : world.items)
                if (item.trailer == v)
                    title = "Bande-annonce — " + item.title;
        }
        page(res, 200, title,
            "<video src=\"/media/trailers/trailer.webm\" autoplay controls playsinline></video>");
    });

    server.Get("/tv/officiel/([a-z0-9-]+)", [&world](const httplib::Request& req, httplib::Response& res) {
        // Matched as a suffix of sourceUrl, so the host in front does not matter. The leading path
        // makes the whole last segment count: "news" does not match a source ending in "/my-news".
        const std::string wanted = "/tv/officiel/" + req.matches[1].str();
        std::string name;
        {
            std::lock_guard lock(world.mutex);
            for (const auto& ch : world.channels) {
                // A channel without sourceUrl gives null here, and the is_string test has to come
                // before get, which throws on null.
                const auto source = ch.fields.value("sourceUrl", ojson());
                if (source.is_string() && source.get<std::string>().ends_with(wanted))
                    name = ch.fields.value("name", ojson("")).get<std::string>();
            }
        }
        // Also reached when a channel matched but has no name.
        if (name.empty()) {
            page(res, 404, "Chaîne", "<main><p>Chaîne inconnue.</p></main>");
            return;
        }
        page(res, 200, name,
            "<main><h1>" + html(name) + "</h1><p>Page officielle de la chaîne (démonstration).</p></main>");
    });

    server.Get("/downloads/windows/version.json", [&world](const httplib::Request&, httplib::Response& res) {
        // The build of this program: no update is offered.
        const ojson manifest = {{"build", 122}, {"version", "1.3.87"},
            {"url", world.catalogBase + "/downloads/windows/Velmora-Setup-1.3.87.exe"},
            {"notes", "Version actuelle."}, {"mandatory", false}};
        res.set_content(manifest.dump(), "application/json; charset=utf-8");
    });
}

void addControlRoutes(httplib::Server& server, World& world)
{
    // Every session token issued so far now answers 401: the client's
    // session-end path can be exercised without waiting for expiry.
    server.Post("/standin/expire-sessions", [&world](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(world.mutex);
        // Moves one cut-off time instead of touching tokens one by one; a further call moves it
        // forward again.
        world.sessionsRevokedBeforeMs = unixMillis(Clock::now());
        res.set_content(R"({"ok":true})", "application/json");
    });
    // Takes neither the world nor its lock, so the answer does not wait for a request that holds
    // the mutex.
    server.Get("/standin/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":true})", "application/json");
    });
}

} // namespace standin
