#pragma once

// What every route of the two servers shares: the bearer check, the strict
// reading of JSON bodies, the profile of a request, and JSON answers.

#include "tokens.h"
#include "world.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace standin {

// A failure answered as {"error": message} with its status.
struct ApiError {
    int status;
    std::string message;
};

enum class Access {
    Public, // no token
    Member, // the server's own bearer token
    Admin, // the same, for an account whose role is ADMIN
};

class Call {
public:
    Call(const httplib::Request& request, httplib::Response& response, World& world,
        std::unique_lock<std::mutex>& lock);

    const httplib::Request& req;
    httplib::Response& res;
    World& world;
    TimePoint now;
    Account* account = nullptr; // set for Member and Admin routes

    std::string param(std::size_t index) const { return req.matches[index].str(); }
    std::optional<std::string> query(const std::string& name) const;

    // The body as a JSON object; 400 when it is none.
    const ojson& body();
    // Keys of the body, read strictly: a wrong kind is a 400 naming the key.
    std::string text(const char* key); // required text
    std::optional<std::string> optionalText(const char* key); // missing or null: none
    std::int64_t integer(const char* key); // required JSON integer
    std::optional<std::int64_t> optionalInteger(const char* key);
    bool flag(const char* key); // required JSON boolean
    std::optional<bool> optionalFlag(const char* key);
    bool has(const char* key);

    // The profile the request is for: the `profileId` query parameter, else the
    // X-Velmora-Profile-Id header; null when neither names one of the
    // account's profiles.
    Profile* requestProfile();
    // A profile of the signed-in account, or 404.
    Profile& ownProfile(const std::string& id);

    void json(int status, const ojson& answer);
    void ok() { json(200, ojson{{"ok", true}}); }
    // Lets other requests run while this one takes its time.
    void pauseUnlocked(std::chrono::milliseconds duration);

private:
    std::unique_lock<std::mutex>& lock_;
    std::optional<ojson> body_;
};

using Handler = std::function<void(Call&)>;

class Router {
public:
    Router(httplib::Server& server, World& world, Audience audience)
        : server_(server)
        , world_(world)
        , audience_(audience)
    { }

    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void patch(const std::string& pattern, Access access, Handler handler);
    void del(const std::string& pattern, Access access, Handler handler);

    World& world() { return world_; }

private:
    httplib::Server::Handler wrap(Access access, Handler handler);

    httplib::Server& server_;
    World& world_;
    Audience audience_;
};

// {"error": message}
void sendError(httplib::Response& res, int status, const std::string& message);
// The account of a valid token of that audience; sets a 401 answer otherwise.
Account* authenticate(const httplib::Request& req, httplib::Response& res, World& world, Audience audience,
    const std::optional<std::string>& tokenOverride = {});

// A new session token of that server for the account.
std::string issueToken(World& world, const Account& account, Audience audience);
// The account of those credentials, or an ApiError naming the reason.
Account& checkCredentials(World& world, const std::string& email, const std::string& password);

// Served by the stand-in: the catalog server's and the portal's routes.
void addCatalogViewerRoutes(Router& router);
void addCatalogAdminRoutes(Router& router);
void addCatalogPages(httplib::Server& server, World& world);
void addPortalRoutes(Router& router);
// Routes of the stand-in's own, on both servers (not part of either protocol).
void addControlRoutes(httplib::Server& server, World& world);

// Writes one line on standard output in a single write, whichever worker
// thread sends it: the "e-mails" (codes, links) that a reader follows.
void announce(const std::string& line);

} // namespace standin
