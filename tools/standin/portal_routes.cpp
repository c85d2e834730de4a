// The account portal: sign-in by password or e-mailed code, registration and
// verification, account, invoices, content requests and user administration.
// "E-mails" (codes, verification links) are written to the stand-in's output.

#include "catalog_records.h"
#include "invoice_pdf.h"
#include "routes.h"

#include <algorithm>
#include <random>

namespace standin {

namespace {

// The claim route refuses a code only when its age is greater than this, so one exactly ten
// minutes old still passes. Wherever pendingCode is set, codeIssuedAt must be set with it, or the
// age is measured from an older code.
constexpr auto codeLifetime = std::chrono::minutes(10);

// Cuts spaces, tabs and line ends from both ends and keeps those inside the text.
std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks becomes empty here, which also keeps npos out of the substr below.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // For two spaces, "a b" and one space, first is 2 and last is 4, so the length is 4 - 2 + 1 =
    // 3.
    return text.substr(first, last - first + 1);
}

// Draws six characters from an alphabet without I, O, 0 and 1, which are easily confused when a
// code is typed by hand.
std::string randomCode()
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    // Both bounds are inclusive and sizeof counts the terminating zero: 32 characters give a
    // sizeof of 33, so the highest index is 31.
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::string code;
    for (int i = 0; i < 6; ++i)
        code += letters[pick(device)];
    return code;
}

std::string invoiceLabel(int number)
{
    std::string digits = std::to_string(number);
    // Pads to six digits, so 42 becomes FA-000042, while 1234567 keeps its seven digits. Without
    // the test the unsigned subtraction would wrap for longer numbers.
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return "FA-" + digits;
}

// Uses a decimal comma and pads the cents to two digits: 1205 with EUR gives "12,05 EUR".
std::string amountText(int cents, const std::string& currency)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d,%02d %s", cents / 100, std::abs(cents % 100), currency.c_str());
    return text;
}

// The amount stays in whole cents for the client to format; only the PDF goes through amountText.
// The owner is not part of the answer, even in the administrator's search.
ojson invoiceJson(const Invoice& i)
{
    return {{"id", i.id}, {"invoiceNumber", i.number}, {"planName", i.plan}, {"amountCents", i.cents},
        {"currency", i.currency}, {"issuedAt", i.issuedAt}};
}

ojson requestJson(World& world, const ContentRequest& r)
{
    // The address is looked up when the answer is built, not stored with the request, so it
    // follows the account. It becomes null when no account has that id.
    const Account* a = world.account(r.accountId);
    return {{"id", r.id}, {"title", r.title}, {"type", r.type}, {"tmdbId", orNull(r.tmdbId)},
        {"year", orNull(r.year)}, {"posterUrl", orNull(r.posterUrl)}, {"notes", orNull(r.notes)},
        {"status", r.status}, {"userEmail", a ? ojson(a->email) : ojson()},
        {"createdAt", isoUtc(r.createdAt)}, {"updatedAt", isoUtc(r.updatedAt)}};
}

// Sorts pointers, so the world keeps its own order and no invoice is copied. The pointers lead
// into world.invoices and must not outlive a change to it; callers use them within one handler,
// under the world's lock.
std::vector<const Invoice*> newestInvoices(const World& world)
{
    std::vector<const Invoice*> list;
    for (const auto& i : world.invoices)
        list.push_back(&i);
    // The dates are compared as text, which matches the order in time only while they are written
    // year first. Equal dates keep their stored order.
    std::stable_sort(list.begin(), list.end(),
        [](const Invoice* a, const Invoice* b) { return a->issuedAt > b->issuedAt; });
    return list;
}

// Works like newestInvoices, with the same limit on the pointers' life, but compares real time
// points. It sorts by creation, so a change of status does not move a request in the lists.
std::vector<const ContentRequest*> newestRequests(const World& world)
{
    std::vector<const ContentRequest*> list;
    for (const auto& r : world.requests)
        list.push_back(&r);
    std::stable_sort(list.begin(), list.end(),
        [](const ContentRequest* a, const ContentRequest* b) { return a->createdAt > b->createdAt; });
    return list;
}

// Guards both the administrator's filter and the change of status. The comparison is exact, so
// "pending" in small letters is refused.
bool validStatus(const std::string& status)
{
    return status == "PENDING" || status == "APPROVED" || status == "REJECTED" || status == "FULFILLED";
}

// Drops empty pieces but does not trim: "PENDING,,APPROVED," gives two entries, while a blank
// after a comma stays in its piece and then fails validStatus.
std::vector<std::string> splitComma(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // The last piece has no comma after it, so find returns npos and min turns that into the
        // text's length. start then becomes size + 1, which ends the loop.
        const auto end = std::min(text.find(',', start), text.size());
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A search hit: in the catalog (whole or partly) or only known to TMDB.
ojson searchResult(World& world, const Account& account, int tmdbId, const std::string& title,
    const std::string& type, std::optional<int> year, std::optional<std::string> poster,
    const std::string& overview, const Item* local, TimePoint now)
{
    ojson result = {{"tmdbId", tmdbId}, {"title", title}, {"type", type}, {"year", orNull(year)},
        {"posterUrl", orNull(poster)}, {"overview", overview}};
    // This stays the answer for a title known only to TMDB, where local is null, and for a catalog
    // item that is not yet released.
    std::string status = "NOT_AVAILABLE";
    if (local && world.itemReleased(*local, now)) {
        status = "AVAILABLE";
        if (local->type == "SERIES") {
            int available = 0;
            for (const auto& s : local->seasons)
                for (const auto& e : s.episodes)
                    available += world.episodeReleased(e, now) ? 1 : 0;
            // The total is the released episodes plus those listed as missing. Episodes present
            // but not yet released count in neither number. With 8 released and 2 missing the
            // series is PARTIAL, 8 of 10; with none missing it stays AVAILABLE and the two episode
            // fields are left out.
            const int total = available + static_cast<int>(local->missing.size());
            if (total > available) {
                status = "PARTIAL";
                result["episodesAvailable"] = available;
                result["episodesTotal"] = total;
            }
        }
    }
    result["status"] = status;
    // Must keep the same condition as the duplicate check in the create route, or the search would
    // offer a request that is then refused. A rejected request does not count, so the title can be
    // asked for again.
    result["alreadyRequested"] =
        std::any_of(world.requests.begin(), world.requests.end(), [&](const auto& r) {
            return r.accountId == account.id && r.tmdbId == tmdbId && r.status != "REJECTED";
        });
    return result;
}

} // namespace

// Each handler runs inside Router::wrap, which holds the world's lock and turns a thrown ApiError
// into the JSON answer, so handlers change the world without locking and throw to stop. Member and
// Admin handlers use c.account without a test because wrap has set it; a Public handler must not,
// as it is null there.
void addPortalRoutes(Router& r)
{
    // Without a token
    r.post("/api/mobile/login", Access::Public, [](Call& c) {
        // A failed check throws, so no token is made for wrong credentials or an unverified
        // address.
        const Account& account = checkCredentials(c.world, c.text("email"), c.text("password"));
        c.json(200, {{"token", issueToken(c.world, account, Audience::Portal)}});
    });
    r.post("/api/mobile/code/request", Access::Public, [](Call& c) {
        const std::string email = trimmed(c.text("email"));
        if (email.find('@') == std::string::npos)
            throw ApiError{400, "Adresse e-mail invalide."};
        // The answer below is the same with or without an account, so it does not reveal which
        // addresses are registered.
        if (Account* account = c.world.accountByEmail(email)) {
            // An account's fixed loginCode wins over a random one. A new request overwrites
            // pendingCode and restarts its lifetime, so an earlier random code stops working.
            account->pendingCode = account->loginCode.value_or(randomCode());
            account->codeIssuedAt = c.now;
            // Named by the address typed: with two accounts, each newcomer finds their own.
            announce("[portail] code de connexion pour " + email + " : " + *account->pendingCode);
        }
        c.json(200,
            {{"message", "Si cette adresse correspond à un compte, un code de connexion a été envoyé."}});
    });
    r.post("/api/mobile/code/claim", Access::Public, [](Call& c) {
        const std::string email = trimmed(c.text("email"));
        const std::string code = c.text("code");
        Account* account = c.world.accountByEmail(email);
        // The order matters: the account and the pending code are tested before they are
        // dereferenced. All the causes share one message, so the caller cannot tell an unknown
        // address from a wrong or late code.
        if (!account || !account->pendingCode || *account->pendingCode != code ||
            c.now - account->codeIssuedAt > codeLifetime)
            throw ApiError{400, "Code invalide ou expiré."};
        // A code works once; a second claim finds none pending and gets the 400.
        account->pendingCode.reset();
        account->verified = true; // the code proves the address
        // Two tokens are needed because authenticate accepts only the audience of its own server.
        c.json(200,
            {{"portalToken", issueToken(c.world, *account, Audience::Portal)},
                {"catalogToken", issueToken(c.world, *account, Audience::Catalog)}});
    });
    r.post("/api/auth/register", Access::Public, [](Call& c) {
        const std::string email = c.text("email");
        const std::string password = c.text("password");
        // Unlike the code routes, which trim what was typed, this refuses an address with blanks
        // around it, so the stored address is exactly the one sent.
        if (trimmed(email).find('@') == std::string::npos || trimmed(email) != email)
            throw ApiError{400, "Adresse e-mail invalide."};
        if (password.size() < 8)
            throw ApiError{400, "Le mot de passe doit contenir au moins 8 caractères."};
        if (c.world.accountByEmail(email))
            throw ApiError{409, "Un compte existe déjà avec cette adresse e-mail."};
        Account account;
        account.id = c.world.newId("u");
        account.email = email;
        account.password = password;
        account.role = "USER";
        account.verified = false;
        // The account's id is part of the key, so keys of accounts with different ids differ even
        // if their random parts are equal.
        account.verifyKey = "v-" + account.id + "-" + randomCode();
        account.createdAt = c.now;
        // The registration e-mail holds a first sign-in code too, as the page says.
        account.pendingCode = randomCode();
        // Gives the first code the same ten minutes as a requested one.
        account.codeIssuedAt = c.now;
        // The account is copied into the world here, so each field has to be set before this line;
        // later changes to the local variable would not be stored.
        c.world.accounts.push_back(account);
        announce("[portail] e-mail d'inscription pour " + email + " : lien de vérification " +
            c.world.portalBase + "/api/auth/verify?key=" + account.verifyKey +
            " ; premier code de connexion : " + *account.pendingCode);
        c.json(201, {{"message", "Compte créé. Un e-mail de vérification a été envoyé."}});
    });
    r.post("/api/auth/resend-verification", Access::Public, [](Call& c) {
        const std::string email = trimmed(c.text("email"));
        // An unknown or already verified address announces nothing but gets the same answer. The
        // stored key is sent again, so the link from the first e-mail keeps working.
        if (const Account* account = c.world.accountByEmail(email); account && !account->verified)
            announce("[portail] lien de vérification du compte " + account->id + " : " + c.world.portalBase +
                "/api/auth/verify?key=" + account->verifyKey);
        c.json(200, {{"message", "Si cette adresse correspond à un compte, un nouvel email a été envoyé."}});
    });
    r.get("/api/auth/verify", Access::Public, [](Call& c) {
        const auto key = c.query("key");
        // Without a key parameter the lambda matches no account, and the request ends in the 404.
        auto it = std::find_if(c.world.accounts.begin(), c.world.accounts.end(),
            [&](const Account& a) { return key && a.verifyKey == *key; });
        if (it == c.world.accounts.end())
            throw ApiError{404, "Lien de vérification inconnu."};
        it->verified = true;
        c.res.status = 200;
        // A browser opens this link, so the answer is a page instead of JSON. As the status and
        // body are set, wrap adds no default answer.
        c.res.set_content("<!doctype html><meta charset=utf-8><title>Velmora</title>"
                          "<p>Adresse vérifiée. Tu peux te connecter dans l’application.</p>",
            "text/html; charset=utf-8");
    });

    // The signed-in account
    r.get("/api/mobile/account", Access::Member, [](Call& c) {
        c.json(200,
            {{"id", c.account->id}, {"email", c.account->email}, {"role", c.account->role},
                {"emailVerified", c.account->verified}, {"createdAt", isoUtc(c.account->createdAt)}});
    });
    r.get("/api/mobile/invoices", Access::Member, [](Call& c) {
        ojson list = ojson::array();
        for (const Invoice* i : newestInvoices(c.world))
            if (i->accountId == c.account->id)
                list.push_back(invoiceJson(*i));
        c.json(200, {{"invoices", list}});
    });
    r.get("/api/mobile/invoices/([^/]+)/pdf", Access::Member, [](Call& c) {
        const std::string invoiceId = c.param(1);
        // Ownership is part of the lookup: a member asking for someone else's invoice gets the
        // same 404 as for an unknown id. An ADMIN may open any invoice.
        const auto it = std::find_if(c.world.invoices.begin(), c.world.invoices.end(), [&](const Invoice& i) {
            return i.id == invoiceId && (i.accountId == c.account->id || c.account->role == "ADMIN");
        });
        if (it == c.world.invoices.end())
            throw ApiError{404, "Facture introuvable."};
        // The client's name comes from the invoice and not from c.account, since the caller may be
        // an administrator. A missing owner is printed as "?".
        const Account* owner = c.world.account(it->accountId);
        const std::string label = invoiceLabel(it->number);
        const std::string pdf = makePdf("Velmora — Facture " + label,
            {"Date d’émission : " + it->issuedAt.substr(0, 10),
                "Client : " + (owner ? owner->email : std::string("?")), "Formule : " + it->plan,
                "Montant TTC : " + amountText(it->cents, it->currency), "", "Merci de votre confiance."});
        c.res.status = 200;
        // The label is FA- and a number, so it needs no escaping inside the quotes.
        c.res.set_header("Content-Disposition", "attachment; filename=\"" + label + ".pdf\"");
        c.res.set_content(pdf, "application/pdf");
    });

    // Content requests
    r.get("/api/mobile/requests/search", Access::Member, [](Call& c) {
        const std::string q = fold(trimmed(c.query("q").value_or("")));
        ojson results = ojson::array();
        // A query shorter than two bytes after trimming and folding gets an empty list with status
        // 200, not an error.
        if (q.size() >= 2) {
            // Items without a tmdbId are skipped, because requests are matched by that id.
            for (const auto& i : c.world.items)
                if (i.tmdbId && fold(i.title).find(q) != std::string::npos)
                    results.push_back(searchResult(c.world, *c.account, *i.tmdbId, i.title, i.type, i.year,
                        c.world.posterUrl(i), i.overview, &i, c.now));
            // These titles pass a null item, so they are reported as NOT_AVAILABLE.
            for (const auto& t : c.world.tmdbExtra)
                if (fold(t.title).find(q) != std::string::npos)
                    results.push_back(searchResult(c.world, *c.account, t.tmdbId, t.title, t.type, t.year,
                        c.world.url("/images/tmdb/" + std::to_string(t.tmdbId) + ".jpg"), t.overview, nullptr,
                        c.now));
        }
        c.json(200, {{"results", results}});
    });
    r.post("/api/mobile/requests/create", Access::Member, [](Call& c) {
        ContentRequest req;
        req.title = c.text("title");
        req.type = c.text("type");
        req.tmdbId = static_cast<int>(c.integer("tmdbId"));
        if (const auto year = c.optionalInteger("year"))
            req.year = static_cast<int>(*year);
        req.posterUrl = c.optionalText("posterUrl");
        // c.text only refuses a missing or non-text title; an empty string gets through it and is
        // caught here.
        if (req.title.empty())
            throw ApiError{400, "Le titre est obligatoire."};
        // Only the caller's own requests count: two accounts may ask for the same title, and each
        // gets its own entry.
        if (std::any_of(c.world.requests.begin(), c.world.requests.end(), [&](const ContentRequest& r) {
                return r.accountId == c.account->id && r.tmdbId == req.tmdbId && r.status != "REJECTED";
            }))
            throw ApiError{409, "Tu as déjà demandé ce titre."};
        req.id = c.world.newId("rq");
        req.accountId = c.account->id;
        req.status = "PENDING";
        req.createdAt = req.updatedAt = c.now;
        c.world.requests.push_back(req);
        c.json(201, {{"request", requestJson(c.world, req)}});
    });
    r.get("/api/mobile/requests/mine", Access::Member, [](Call& c) {
        ojson list = ojson::array();
        for (const ContentRequest* q : newestRequests(c.world))
            if (q->accountId == c.account->id)
                list.push_back(requestJson(c.world, *q));
        c.json(200, {{"requests", list}});
    });

    // Administration
    r.get("/api/admin/users", Access::Admin, [](Call& c) {
        // An empty query lists all accounts, in stored order; otherwise any part of the address
        // may match.
        const std::string q = fold(c.query("q").value_or(""));
        ojson users = ojson::array();
        for (const auto& a : c.world.accounts)
            if (q.empty() || fold(a.email).find(q) != std::string::npos)
                users.push_back(
                    {{"id", a.id}, {"email", a.email}, {"role", a.role}, {"emailVerified", a.verified}});
        c.json(200, {{"users", users}});
    });
    r.patch("/api/admin/users/([^/]+)/role", Access::Admin, [](Call& c) {
        Account* a = c.world.account(c.param(1));
        if (!a)
            throw ApiError{404, "Utilisateur introuvable."};
        const std::string role = c.text("role");
        if (role != "USER" && role != "SUPPORT" && role != "ADMIN")
            throw ApiError{400, "Rôle inconnu : " + role};
        // As callers cannot change their own role, the administrator making a change remains one,
        // and the portal cannot lose its last ADMIN here.
        if (a->id == c.account->id)
            throw ApiError{400, "Tu ne peux pas modifier ton propre rôle."};
        // Takes effect with the account's next request, even under an old token, because wrap
        // reads the role from the account and not from the token.
        a->role = role;
        c.ok();
    });
    r.post("/api/admin/users/([^/]+)/reset-password", Access::Admin, [](Call& c) {
        const Account* a = c.world.account(c.param(1));
        if (!a)
            throw ApiError{404, "Utilisateur introuvable."};
        announce("[portail] réinitialisation du mot de passe envoyée au compte " + a->id);
        c.json(200, {{"message", "Un e-mail de réinitialisation a été envoyé."}});
    });
    r.post("/api/admin/broadcast", Access::Admin, [](Call& c) {
        const std::string audience = c.text("audience");
        const auto email = c.optionalText("email");
        const std::string subject = c.text("subject");
        const std::string message = c.text("message");
        if (trimmed(subject).empty() || trimmed(message).empty())
            throw ApiError{400, "Le sujet et le message sont obligatoires."};
        int count = 0;
        if (audience == "single") {
            if (!email || !c.world.accountByEmail(*email))
                throw ApiError{404, "Aucun compte avec cette adresse."};
            count = 1;
        } else if (audience == "all") {
            // Only verified accounts count: five accounts with two unverified give 3.
            for (const auto& a : c.world.accounts)
                count += a.verified ? 1 : 0;
        } else {
            throw ApiError{400, "Audience inconnue : " + audience};
        }
        c.json(200, {{"recipientCount", count}});
    });
    r.get("/api/admin/invoices/search", Access::Admin, [](Call& c) {
        const std::string email = fold(trimmed(c.query("email").value_or("")));
        // An empty search text would be found in every address and return all invoices, so it is
        // refused.
        if (email.empty())
            throw ApiError{400, "Adresse e-mail attendue."};
        ojson list = ojson::array();
        for (const Invoice* i : newestInvoices(c.world)) {
            const Account* a = c.world.account(i->accountId);
            if (a && fold(a->email).find(email) != std::string::npos)
                list.push_back(invoiceJson(*i));
        }
        c.json(200, {{"invoices", list}});
    });
    r.get("/api/admin/requests", Access::Admin, [](Call& c) {
        // Stays empty when the parameter is missing or holds only commas, and an empty list means
        // no filter.
        std::vector<std::string> statuses;
        if (const auto text = c.query("status"))
            statuses = splitComma(*text);
        // Checked before any request is listed, so one unknown status fails the whole call instead
        // of being ignored.
        for (const auto& s : statuses)
            if (!validStatus(s))
                throw ApiError{400, "Statut inconnu : " + s};
        ojson list = ojson::array();
        for (const ContentRequest* q : newestRequests(c.world))
            if (statuses.empty() || std::find(statuses.begin(), statuses.end(), q->status) != statuses.end())
                list.push_back(requestJson(c.world, *q));
        c.json(200, {{"requests", list}});
    });
    r.post("/api/admin/requests/([^/]+)/status", Access::Admin, [](Call& c) {
        const std::string requestId = c.param(1);
        auto it = std::find_if(c.world.requests.begin(), c.world.requests.end(),
            [&](const ContentRequest& r) { return r.id == requestId; });
        if (it == c.world.requests.end())
            throw ApiError{404, "Demande introuvable."};
        const std::string status = c.text("status");
        if (!validStatus(status))
            throw ApiError{400, "Statut inconnu : " + status};
        // Any valid status may follow any other. Setting REJECTED also lets the member request the
        // title again, since both duplicate tests skip rejected requests.
        it->status = status;
        it->updatedAt = c.now;
        c.ok();
    });
}

} // namespace standin
