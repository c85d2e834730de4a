/*
 * Carries each HTTP request from the server to its handler and back as JSON. Router::wrap locks
 * the world, builds a Call, has authenticate find the account, runs the handler and turns
 * exceptions into error answers. The handler reads its input through the Call, which parses the
 * body at the first need and throws ApiError on a wrong kind. issueToken and authenticate are two
 * ends of one contract: the audience and times written by the first are what the second checks.
 * The world's lock is held for the whole call, except inside pauseUnlocked.
 */
#include "routes.h"

#include <iostream>
#include <mutex>
#include <thread>

namespace standin {

namespace {

// For year and "nombre entier" this gives: Champ « year » : nombre entier attendu.
std::string kindError(const char* key, const char* kind)
{
    return std::string("Champ « ") + key + " » : " + kind + " attendu.";
}

} // namespace

void announce(const std::string& line)
{
    static std::mutex writing;
    const std::lock_guard lock(writing);
    // The newline is joined to the text before the output operator runs, so the line goes out as
    // one string. The flush shows it to a reader at once, even through a pipe.
    std::cout << line + '\n' << std::flush;
}

void sendError(httplib::Response& res, int status, const std::string& message)
{
    res.status = status;
    res.set_content(ojson{{"error", message}}.dump(), "application/json; charset=utf-8");
}

Account* authenticate(const httplib::Request& req, httplib::Response& res, World& world, Audience audience,
    const std::optional<std::string>& tokenOverride)
{
    std::string token;
    // A given override replaces the header completely: if it is empty, the answer is 401 even when
    // the header holds a token.
    if (tokenOverride) {
        token = *tokenOverride;
    } else {
        const std::string header = req.get_header_value("Authorization");
        // The search at position 0 tests only the start of the header, and 7 is the length of
        // "Bearer ". Another scheme leaves the token empty.
        if (header.rfind("Bearer ", 0) == 0)
            token = header.substr(7);
    }
    if (token.empty()) {
        sendError(res, 401, "Authentification requise.");
        return nullptr;
    }
    const auto claims = readToken(token);
    const auto now = Clock::now();
    // The literal token "expired" gets this answer without readable claims. A token whose expiry
    // equals the current second is already over, while one issued at the exact millisecond of the
    // revocation still holds.
    if (token == "expired" ||
        (claims &&
            (claims->expiresAt <= unixSeconds(now) || claims->issuedAtMs < world.sessionsRevokedBeforeMs))) {
        sendError(res, 401, "Session expirée, reconnecte-toi.");
        return nullptr;
    }
    // The account is read afresh from the world, so the email and role in the claims decide
    // nothing here, and a removed account invalidates its tokens.
    Account* account = claims ? world.account(claims->accountId) : nullptr;
    if (!claims || claims->audience != audience || !account) {
        sendError(res, 401, "Jeton invalide.");
        return nullptr;
    }
    return account;
}

std::string issueToken(World& world, const Account& account, Audience audience)
{
    const auto now = Clock::now();
    TokenClaims claims;
    claims.accountId = account.id;
    claims.email = account.email;
    claims.role = account.role;
    claims.audience = audience;
    // Issue time is in milliseconds to match sessionsRevokedBeforeMs, expiry in seconds;
    // authenticate compares each in its own unit.
    claims.issuedAtMs = unixMillis(now);
    claims.expiresAt = unixSeconds(now + world.tokenLifetime);
    return makeToken(claims);
}

Account& checkCredentials(World& world, const std::string& email, const std::string& password)
{
    Account* account = world.accountByEmail(email);
    // One message covers both an unknown address and a wrong password. The unverified case is told
    // only after the password matched.
    if (!account || account->password != password)
        throw ApiError{401, "Adresse e-mail ou mot de passe incorrect."};
    if (!account->verified)
        throw ApiError{403, "Adresse e-mail non vérifiée : ouvre le lien reçu par e-mail."};
    return *account;
}

Call::Call(const httplib::Request& request, httplib::Response& response, World& w,
    std::unique_lock<std::mutex>& lock)
    : req(request)
    , res(response)
    , world(w)
    , now(Clock::now())
    , lock_(lock)
{ }

std::optional<std::string> Call::query(const std::string& name) const
{
    if (!req.has_param(name.c_str()))
        return std::nullopt;
    // A parameter present without a value gives an empty string, not nullopt.
    return req.get_param_value(name.c_str());
}

const ojson& Call::body()
{
    if (!body_) {
        // With exceptions turned off, broken JSON comes back as a discarded value and gets the 400
        // below. It is tested before the content type, so a broken body of the wrong type is a
        // 400, not a 415.
        auto parsed = ojson::parse(req.body, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            throw ApiError{400, "Corps JSON attendu."};
        if (req.get_header_value("Content-Type").find("application/json") == std::string::npos)
            throw ApiError{415, "Type de contenu application/json attendu."};
        // Kept only after both checks pass; later reads of other keys reuse it without parsing
        // again.
        body_ = std::move(parsed);
    }
    return *body_;
}

bool Call::has(const char* key)
{
    return body().contains(key);
}

std::string Call::text(const char* key)
{
    const auto value = optionalText(key);
    if (!value)
        throw ApiError{400, kindError(key, "texte")};
    return *value;
}

std::optional<std::string> Call::optionalText(const char* key)
{
    const auto& b = body();
    const auto it = b.find(key);
    if (it == b.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ApiError{400, kindError(key, "texte")};
    return it->get<std::string>();
}

std::int64_t Call::integer(const char* key)
{
    const auto value = optionalInteger(key);
    if (!value)
        throw ApiError{400, kindError(key, "nombre entier")};
    return *value;
}

std::optional<std::int64_t> Call::optionalInteger(const char* key)
{
    const auto& b = body();
    const auto it = b.find(key);
    if (it == b.end() || it->is_null())
        return std::nullopt;
    // The JSON kind decides, not the value: 3 passes, while 3.0 and "3" are refused.
    if (!it->is_number_integer())
        throw ApiError{400, kindError(key, "nombre entier")};
    return it->get<std::int64_t>();
}

bool Call::flag(const char* key)
{
    const auto value = optionalFlag(key);
    if (!value)
        throw ApiError{400, kindError(key, "booléen")};
    return *value;
}

std::optional<bool> Call::optionalFlag(const char* key)
{
    const auto& b = body();
    const auto it = b.find(key);
    if (it == b.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw ApiError{400, kindError(key, "booléen")};
    return it->get<bool>();
}

Profile* Call::requestProfile()
{
    std::string id = query("profileId").value_or("");
    if (id.empty())
        id = req.get_header_value("X-Velmora-Profile-Id");
    if (id.empty() || !account)
        return nullptr;
    Profile* p = world.profile(id);
    // Another account's profile counts as none here, whereas ownProfile answers it with a 404.
    return p && p->accountId == account->id ? p : nullptr;
}

Profile& Call::ownProfile(const std::string& id)
{
    Profile* p = world.profile(id);
    if (!p || !account || p->accountId != account->id)
        throw ApiError{404, "Profil introuvable."};
    return *p;
}

void Call::json(int status, const ojson& answer)
{
    res.status = status;
    res.set_content(answer.dump(), "application/json; charset=utf-8");
}

// The lock must be held on entry and is held again on return. Other requests may change the world
// during the sleep, so pointers and references into it, account included, may no longer be valid
// afterwards. now is read again because the old time is past.
void Call::pauseUnlocked(std::chrono::milliseconds duration)
{
    lock_.unlock();
    std::this_thread::sleep_for(duration);
    lock_.lock();
    now = Clock::now();
}

httplib::Server::Handler Router::wrap(Access access, Handler handler)
{
    // The lambda keeps a pointer to this Router, which must therefore live as long as the server
    // can call its routes.
    return [this, access, handler](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(world_.mutex);
        Call call(req, res, world_, lock);
        try {
            if (access != Access::Public) {
                call.account = authenticate(req, res, world_, audience_);
                // authenticate has already written the 401, so there is nothing to add.
                if (!call.account)
                    return;
                if (access == Access::Admin && call.account->role != "ADMIN")
                    throw ApiError{403, "Accès réservé aux administrateurs."};
            }
            handler(call);
            // -1 is the status httplib starts with; a handler that wrote neither status nor body
            // gets {"ok": true}.
            if (res.body.empty() && res.status == -1)
                call.ok();
        } catch (const ApiError& e) {
            sendError(res, e.status, e.message);
        } catch (const nlohmann::json::exception&) {
            sendError(res, 400, "Requête invalide.");
        } catch (const std::exception& e) {
            std::cerr << "[standin] erreur interne: " << e.what() << std::endl;
            sendError(res, 500, "Erreur interne du serveur de démonstration.");
        }
    };
}

void Router::get(const std::string& pattern, Access access, Handler handler)
{
    server_.Get(pattern, wrap(access, std::move(handler)));
}

void Router::post(const std::string& pattern, Access access, Handler handler)
{
    server_.Post(pattern, wrap(access, std::move(handler)));
}

void Router::patch(const std::string& pattern, Access access, Handler handler)
{
    server_.Patch(pattern, wrap(access, std::move(handler)));
}

void Router::del(const std::string& pattern, Access access, Handler handler)
{
    server_.Delete(pattern, wrap(access, std::move(handler)));
}

} // namespace standin
