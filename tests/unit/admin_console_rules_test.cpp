// The console's decisions: layout breakpoint, counts, scan lines, the
// enrichment loop's stop rule, uptimes, the reboot word, the users' retry
// rule and the e-mail checks.
#include "api/http/friendly_error.h"
#include "api/http/http_error.h"
#include "screens/admin/admin_console.h"
#include "screens/admin/admin_screen.h"
#include "screens/admin/admin_server_panel.h"
#include "screens/admin/admin_users_panel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmora;

// 600 itself is already wide. The width is not rounded first, or 599.5 would count as 600.
TEST(AdminConsoleRules, NarrowBelowSixHundred)
{
    EXPECT_TRUE(adminIsNarrow(599));
    EXPECT_TRUE(adminIsNarrow(599.5));
    EXPECT_FALSE(adminIsNarrow(600));
    EXPECT_FALSE(adminIsNarrow(1280));
}

// French keeps the singular for 0 and 1. Each noun follows its own count, and an unknown number of
// remaining titles gets a sentence without a figure.
TEST(AdminConsoleRules, PluralsFromTwo)
{
    EXPECT_EQ(libraryCardSubtitle(0, 0), "0 dossier · 0 titre");
    EXPECT_EQ(libraryCardSubtitle(1, 1), "1 dossier · 1 titre");
    EXPECT_EQ(libraryCardSubtitle(2, 12), "2 dossiers · 12 titres");
    EXPECT_EQ(emailSentText(0), "Email envoyé à 0 destinataire.");
    EXPECT_EQ(emailSentText(1), "Email envoyé à 1 destinataire.");
    EXPECT_EQ(emailSentText(2), "Email envoyé à 2 destinataires.");
    EXPECT_EQ(enrichProgressLabel(std::nullopt), "Enrichissement en cours…");
    EXPECT_EQ(enrichProgressLabel(1), "1 titre restant…");
    EXPECT_EQ(enrichProgressLabel(2), "2 titres restants…");
}

// One status is filled step by step, so earlier values remain. No total means that files are still
// being counted; a total of 0 is a known result and is printed.
TEST(AdminConsoleRules, ScanLines)
{
    ScanStatus status;
    status.status = QStringLiteral("running");
    EXPECT_EQ(scanFilesLine(status), "Comptage des fichiers…");
    status.totalFiles = 0;
    EXPECT_EQ(scanFilesLine(status), "0 / 0 fichiers");
    // A total of 0 gives no fraction, since there is nothing to divide by.
    EXPECT_FALSE(status.progressFraction());
    status.totalFiles = 40;
    status.filesScanned = 12;
    status.itemsMatched = 3;
    status.itemsUnmatched = 1;
    EXPECT_EQ(scanFilesLine(status), "12 / 40 fichiers");
    EXPECT_EQ(scanMatchLine(status), "3 reconnus · 1 à vérifier");
}

// keepGoing() takes the number of titles left after a batch and tells whether to ask for another.
// It remembers earlier answers, so each block starts with a fresh object.
TEST(AdminConsoleRules, EnrichmentStopsOnZeroOrWithoutProgress)
{
    {
        EnrichProgress progress;
        EXPECT_FALSE(progress.keepGoing(0)); // a first answer of 0 ends it
    }
    {
        EnrichProgress progress;
        EXPECT_TRUE(progress.keepGoing(5));
        EXPECT_TRUE(progress.keepGoing(3));
        EXPECT_FALSE(progress.keepGoing(0));
    }
    {
        // Ten answers in a row that do not go down stop the loop.
        EnrichProgress progress;
        EXPECT_TRUE(progress.keepGoing(7));
        // The first 7 is not counted as a stall. With a patience of ten, nine repeats are still
        // accepted here and the tenth, after the loop, ends it.
        for (int i = 1; i < EnrichProgress::patience; ++i)
            EXPECT_TRUE(progress.keepGoing(7)) << i;
        EXPECT_FALSE(progress.keepGoing(7));
    }
    {
        // One step down starts the count again.
        EnrichProgress progress;
        // After this loop one more 9 would stop. The 8 is a step down and clears the count, which
        // is why the second 8 is accepted as well.
        progress.keepGoing(9);
        for (int i = 1; i < EnrichProgress::patience; ++i)
            progress.keepGoing(9);
        EXPECT_TRUE(progress.keepGoing(8));
        EXPECT_TRUE(progress.keepGoing(8));
    }
}

// Blank means empty once trimmed. Blank folders are dropped rather than refused, but at least one
// real folder must remain; the name and the paths are stored trimmed.
TEST(AdminConsoleRules, NewLibraryNeedsANameAndAFolder)
{
    EXPECT_FALSE(newLibraryFrom(QStringLiteral("  "), {QStringLiteral("/mnt/a")}));
    EXPECT_FALSE(newLibraryFrom(QStringLiteral("Jeunesse"), {QStringLiteral(" "), QString()}));
    const auto library = newLibraryFrom(
        QStringLiteral(" Jeunesse "), {QStringLiteral(" "), QStringLiteral(" /mnt/nas/Enfants ")});
    ASSERT_TRUE(library);
    EXPECT_EQ(library->name, "Jeunesse");
    EXPECT_EQ(library->paths, QStringList{QStringLiteral("/mnt/nas/Enfants")});
}

// Shows the two largest units and cuts the rest without rounding: 59'999 ms is 0min, and from one
// day on the minutes disappear. Zero and negative values count as unknown and give a dash.
TEST(AdminConsoleRules, Uptime)
{
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "—"},
        {-5, "—"},
        {59'999, "0min"},
        {45 * 60'000, "45min"},
        {3'600'000, "1h 0min"},
        {2 * 3'600'000 + 5 * 60'000, "2h 5min"},
        {86'400'000, "1j 0h"},
        {3 * 86'400'000LL + 4 * 3'600'000, "3j 4h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatUptime(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

// White space around the word is ignored, but case and accents must match exactly.
TEST(AdminConsoleRules, RebootWord)
{
    EXPECT_TRUE(confirmsReboot(QStringLiteral("SLFMOFVOYH")));
    EXPECT_TRUE(confirmsReboot(QStringLiteral("  SLFMOFVOYH \t")));
    EXPECT_FALSE(confirmsReboot(QStringLiteral("slfmofvoyh")));
    EXPECT_FALSE(confirmsReboot(QStringLiteral("REDÉMARRER")));
    EXPECT_FALSE(confirmsReboot(QStringLiteral("SLFMOFVÖYH")));
    EXPECT_FALSE(confirmsReboot(QString()));
}

TEST(AdminConsoleRules, ServiceTexts)
{
    EXPECT_EQ(serviceDisplayName(QStringLiteral("media-catalog")), "Catalogue média");
    EXPECT_EQ(serviceDisplayName(QStringLiteral("account-portal")), "Portail compte");
    // A service without a French name keeps the one the server gave.
    EXPECT_EQ(serviceDisplayName(QStringLiteral("redis")), "redis");
    ServiceStatus service;
    service.name = QStringLiteral("media-catalog");
    service.status = QStringLiteral("stopped");
    service.restarts = 1;
    service.memoryMb = 120;
    // uptimeMs was left at its default, hence the dash after "actif depuis".
    EXPECT_EQ(serviceDetails(service), "stopped · actif depuis — · 1 redémarrage · 120 Mo");
    service.restarts = 2;
    EXPECT_TRUE(serviceDetails(service).contains(QStringLiteral("2 redémarrages")));
}

// Roles are compared with their exact case, so "admin" falls back to the label of an ordinary
// user.
TEST(AdminConsoleRules, RoleLabels)
{
    EXPECT_EQ(roleLabel(QStringLiteral("ADMIN")), "Admin");
    EXPECT_EQ(roleLabel(QStringLiteral("SUPPORT")), "Support");
    EXPECT_EQ(roleLabel(QStringLiteral("USER")), "Client");
    EXPECT_EQ(roleLabel(QStringLiteral("admin")), "Client");
}

// Lost connections, connection and receive timeouts and server errors are tried again; a send
// timeout, a bad certificate, a cancelled request or a refusal is not. 499 and 500 mark the border
// among the statuses. Status 0 goes with the kinds that have no answer.
TEST(AdminConsoleRules, UsersFetchRetryRule)
{
    using Kind = http::HttpErrorKind;
    const struct {
        Kind kind;
        int status;
        bool retried;
    } cases[] = {
        {Kind::connectionError, 0, true},
        {Kind::connectionTimeout, 0, true},
        {Kind::receiveTimeout, 0, true},
        {Kind::sendTimeout, 0, false},
        {Kind::badCertificate, 0, false},
        {Kind::cancelled, 0, false},
        {Kind::badResponse, 500, true},
        {Kind::badResponse, 503, true},
        {Kind::badResponse, 499, false},
        {Kind::badResponse, 404, false},
        {Kind::badResponse, 403, false},
    };
    for (const auto& c : cases) {
        const http::HttpException error(c.kind, "GET", QStringLiteral("/api/admin/users"), c.status);
        EXPECT_EQ(userFetchRetried(error), c.retried) << http::toString(c.kind) << " " << c.status;
    }
    // An exception that is not an HTTP one, such as an answer that could not be read, is not
    // retried.
    EXPECT_FALSE(userFetchRetried(std::runtime_error("type")));
}

// Fields holding only white space count as missing, even a message made of a single line break.
TEST(AdminConsoleRules, EmailChecks)
{
    const QString s = QStringLiteral("Objet"), m = QStringLiteral("Bonjour");
    EXPECT_EQ(emailCheck("single", "  ", s, m), "Renseigne une adresse email.");
    EXPECT_EQ(emailCheck("single", "a@b.fr", " ", m), "Objet et message requis.");
    EXPECT_EQ(emailCheck("single", "a@b.fr", s, "\n"), "Objet et message requis.");
    EXPECT_EQ(emailCheck("all", "", s, m), "");
    EXPECT_EQ(emailCheck("single", "a@b.fr", s, m), "");
}

// After a panel's " : ": the server's own sentence when it sent one, else
// the client's French one; never the request's kind, verb or path.
TEST(AdminConsoleRules, FailureTextIsTheServersSentenceElseOurs)
{
    using velmora::http::HttpBody;
    using velmora::http::HttpErrorKind;
    using velmora::http::HttpException;
    // The server's sentence is taken from the "error" key and trimmed. When it is blank, the body
    // is not JSON or the key is another one, the status or the kind of failure chooses the French
    // text.
    const struct {
        HttpErrorKind kind;
        int status;
        QByteArray body;
        QString text;
    } cases[] = {
        {HttpErrorKind::badResponse, 404, R"({"error":"Sortie introuvable."})", "Sortie introuvable."},
        {HttpErrorKind::badResponse, 409, R"({"error":"  Déjà publiée.  "})", "Déjà publiée."},
        {HttpErrorKind::badResponse, 404, R"({"error":"   "})",
            "Impossible de charger le contenu. Réessaie."},
        {HttpErrorKind::badResponse, 503, "<html>busy</html>",
            "Le serveur rencontre un problème. Réessaie dans un instant."},
        {HttpErrorKind::badResponse, 403, R"({"message":"no"})", "Accès non autorisé."},
        {HttpErrorKind::connectionError, 0, {}, "Impossible de joindre le serveur. Vérifie ta connexion."},
    };
    for (const auto& c : cases) {
        // Several cases share a kind and a status, so the body is what tells them apart in a
        // failure message.
        SCOPED_TRACE(c.body.toStdString());
        const HttpException error(
            c.kind, "PATCH", QStringLiteral("/api/admin/upcoming/u1"), c.status, HttpBody(c.body));
        EXPECT_EQ(failureText(error), c.text);
        // The same error held in an exception_ptr must give the same text.
        EXPECT_EQ(failureText(std::make_exception_ptr(error)), c.text);
        EXPECT_FALSE(failureText(error).contains(QStringLiteral("PATCH")));
    }
}

// Only the leading "Exception: " is removed; a message without it passes unchanged.
TEST(AdminConsoleRules, FailureTextDropsTheExceptionPrefix)
{
    EXPECT_EQ(failureText(MessageError(QStringLiteral("Exception: Accès refusé"))), "Accès refusé");
    EXPECT_EQ(failureText(MessageError(QStringLiteral("Impossible de joindre le portail."))),
        "Impossible de joindre le portail.");
}
