// The stand-in portal answers every request of the real portal client: the
// sign-in calls with their French failure texts, the account, invoices with
// a real PDF document, content requests and user administration.

#include "standin_fixture.h"

#include "api/http/friendly_error.h"
#include "models/account_models.h"
#include "models/content_request_models.h"
#include "utils/jwt.h"
#include "wait_until.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Adds nothing to StandinTest; the type of its own gives these tests their own suite name.
class StandinPortalTest : public StandinTest { };

// Runs the task to its end and gives the text of the MessageError it threw. The result is empty
// when the task succeeds, so comparing it with a text also fails if the expected refusal never
// came. Other exception types pass through and fail the test. It takes a Task<void>, which is why
// calls that return a value are wrapped in a small coroutine that drops it.
QString messageOf(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (const MessageError& error) {
        return error.message();
    }
    return {};
}

TEST_F(StandinPortalTest, SignInCallsAnswerOrFailWithTheirTexts)
{
    const QString token = runTask(AccountPortalClient::login(viewerEmail, viewerPassword));
    // The address is read out of the token itself, so a token issued for another account would not
    // pass.
    EXPECT_EQ(decodeJwt(token).email, viewerEmail);
    EXPECT_EQ(messageOf([]() -> QCoro::Task<void> {
        co_await AccountPortalClient::login(viewerEmail, QStringLiteral("faux"));
    }()),
        QStringLiteral("Adresse e-mail ou mot de passe incorrect."));

    // The code "sent by e-mail" is written on the stand-in's output.
    EXPECT_EQ(runTask(AccountPortalClient::requestLoginCode(QStringLiteral("  ") + viewerEmail)),
        QStringLiteral("Si cette adresse correspond à un compte, un code de connexion a été envoyé."));
    // Named by the address typed, not by the account's id.
    const auto code = QRegularExpression(QStringLiteral("code de connexion pour ") +
        QRegularExpression::escape(viewerEmail) + QStringLiteral(" : (\\w+)"))
                          .match(standin.output());
    // Stops here without a match: captured(1) would be empty and the claim below would fail for a
    // misleading reason.
    ASSERT_TRUE(code.hasMatch());
    // The wrong code goes first, so the claim that follows also shows that one failed try does not
    // use up the real code.
    EXPECT_EQ(messageOf([]() -> QCoro::Task<void> {
        co_await AccountPortalClient::claimLoginCode(viewerEmail, QStringLiteral("ZZZZZZ"));
    }()),
        QStringLiteral("Code invalide ou expiré."));
    // The code is handed back in lower case whatever case it was printed in, so the claim must not
    // depend on case.
    const LoginCodeTokens tokens =
        runTask(AccountPortalClient::claimLoginCode(viewerEmail, code.captured(1).toLower()));
    // Must hold before the optional is dereferenced on the next line.
    ASSERT_TRUE(tokens.catalogToken.has_value());
    auto catalog = catalogWithToken(*tokens.catalogToken);
    // Reading the profiles proves that the catalog server accepts the token, not just that one was
    // returned.
    EXPECT_EQ(runTask(catalog->getProfiles()).size(), 3);

    runTask(AccountPortalClient::registerAccount(
        QStringLiteral("nouveau@velmora.test"), QStringLiteral("Nouveau-2024")));
    EXPECT_EQ(messageOf(AccountPortalClient::registerAccount(viewerEmail, QStringLiteral("Nouveau-2024"))),
        QStringLiteral("Un compte existe déjà avec cette adresse e-mail."));
    // Right password, but the address is not verified yet. This has to run before the first code
    // is claimed below, because that claim verifies the address and the same sign-in then
    // succeeds.
    EXPECT_EQ(messageOf([]() -> QCoro::Task<void> {
        co_await AccountPortalClient::login(
            QStringLiteral("nouveau@velmora.test"), QStringLiteral("Nouveau-2024"));
    }()),
        QStringLiteral("Adresse e-mail non vérifiée : ouvre le lien reçu par e-mail."));
    EXPECT_EQ(runTask(AccountPortalClient::resendVerification(QStringLiteral("nouveau@velmora.test"))),
        QStringLiteral("Si cette adresse correspond à un compte, un nouvel email a été envoyé."));
    // Searches everything written since the start and takes the first verification link; the
    // capture holds the whole address, ready to fetch.
    const auto link =
        QRegularExpression(QStringLiteral("(http\\S+/api/auth/verify\\?key=\\S+)")).match(standin.output());
    ASSERT_TRUE(link.hasMatch());
    // The registration e-mail also holds a first sign-in code, which signs in
    // (and so verifies the address) as well as the link does.
    const auto firstCode =
        QRegularExpression(QStringLiteral("e-mail d'inscription pour nouveau@velmora\\.test : "
                                          "lien de vérification \\S+ ; premier code de connexion : (\\w+)"))
            .match(standin.output());
    ASSERT_TRUE(firstCode.hasMatch()) << standin.output().toStdString();
    // Signs in with the code alone, while the link is still unused.
    EXPECT_TRUE(runTask(
        AccountPortalClient::claimLoginCode(QStringLiteral("nouveau@velmora.test"), firstCode.captured(1)))
                    .catalogToken.has_value());
    // The code has already verified the address by now, and the link must still answer 200 rather
    // than an error.
    EXPECT_EQ(fetch(link.captured(1)).status, 200);
    // The same address and password that were refused above now give a token, so verification is
    // what made the difference.
    EXPECT_FALSE(runTask(
        AccountPortalClient::login(QStringLiteral("nouveau@velmora.test"), QStringLiteral("Nouveau-2024")))
                     .isEmpty());
}

TEST_F(StandinPortalTest, AccountAndInvoicesWithTheirPdf)
{
    auto client = portal(viewerEmail, viewerPassword);
    EXPECT_EQ(runTask(client.getAccount()).email, viewerEmail);
    const auto invoices = runTask(client.getInvoices());
    // Guards the indexed reads below, which go up to invoices[1].
    ASSERT_EQ(invoices.size(), 4);
    EXPECT_EQ(invoices[0].label(), QStringLiteral("FA-000052"));
    EXPECT_EQ(invoices[0].amountLabel(), QStringLiteral("14.99 EUR"));
    // Newest first; only the first two invoices are compared.
    EXPECT_GT(invoices[0].issuedAt, invoices[1].issuedAt);

    const QByteArray pdf = runTask(client.downloadInvoicePdf(invoices[0].id));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Trimmed because a line end may follow the end marker.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    // The cross-reference table is where the trailer says.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // "startxref" is nine characters and its line end one more, so the number begins ten further
    // on and runs to the next line end. Text that is not a number gives 0, where the file holds
    // "%PDF-", so the check below would still fail.
    const qsizetype offset = pdf.mid(startxref + 10).split('\n').first().toLongLong();
    EXPECT_TRUE(pdf.mid(offset).startsWith("xref"));
    // An invoice of another account answers as one that does not exist (404), not as a forbidden
    // one (403).
    EXPECT_EQ(
        failureStatus(client.downloadInvoicePdf(QStringLiteral("inv-0044"))), 404); // the administrator's
}

TEST_F(StandinPortalTest, ContentRequestsAreSearchedMadeAndFollowed)
{
    auto client = portal(viewerEmail, viewerPassword);
    const auto results = runTask(client.searchContent(QStringLiteral("phare")));
    ASSERT_EQ(results.size(), 4);
    EXPECT_TRUE(results[0].isAvailable());
    // Takes the first hit that is not available, wherever it stands in the list; the check against
    // end() must come before it is dereferenced.
    const auto origines = std::find_if(
        results.begin(), results.end(), [](const ContentSearchResult& r) { return !r.isAvailable(); });
    ASSERT_NE(origines, results.end());
    EXPECT_TRUE(origines->alreadyRequested);
    const auto brume = runTask(client.searchContent(QStringLiteral("Brume")));
    ASSERT_EQ(brume.size(), 1);
    // Partial means that some episodes are there but not all: 8 of 10 here.
    EXPECT_TRUE(brume[0].isPartial());
    EXPECT_EQ(brume[0].episodesAvailable, 8);
    EXPECT_EQ(brume[0].episodesTotal, 10);

    const auto comete = runTask(client.searchContent(QStringLiteral("comète")));
    ASSERT_EQ(comete.size(), 1);
    EXPECT_FALSE(comete[0].alreadyRequested);
    // The request changes the server's state, not comete[0], which still says it was not
    // requested. A new search shows the change, and sending the old result again is refused as a
    // conflict.
    runTask(client.requestContent(comete[0]));
    EXPECT_TRUE(runTask(client.searchContent(QStringLiteral("comète")))[0].alreadyRequested);
    EXPECT_EQ(failureStatus(client.requestContent(comete[0])), 409);

    const auto mine = runTask(client.getMyContentRequests());
    // Four with the one just made, so three were there before. The new one comes first and starts
    // as PENDING.
    ASSERT_EQ(mine.size(), 4);
    EXPECT_EQ(mine[0].title, QStringLiteral("La Comète de Saint-Malo"));
    EXPECT_EQ(mine[0].status, QStringLiteral("PENDING"));
}

TEST_F(StandinPortalTest, AdministratorsManageUsersRequestsAndMail)
{
    auto client = portal(adminEmail, adminPassword);
    EXPECT_EQ(runTask(client.getUsers()).size(), 5);
    // The argument filters the list; "lucie" must match one user, whose id the calls below need.
    const auto found = runTask(client.getUsers(QStringLiteral("lucie")));
    ASSERT_EQ(found.size(), 1);
    runTask(client.changeUserRole(found[0].id, QStringLiteral("SUPPORT")));
    // Read again from the server, since found[0] still holds the old role.
    EXPECT_EQ(runTask(client.getUsers(QStringLiteral("lucie")))[0].role, QStringLiteral("SUPPORT"));
    // The administrator's own id is not known beforehand, so it is looked up by address to try the
    // refused change.
    const auto self = runTask(client.getUsers(adminEmail));
    EXPECT_EQ(messageOf(client.changeUserRole(self[0].id, QStringLiteral("USER"))),
        QStringLiteral("Tu ne peux pas modifier ton propre rôle."));
    // No result to compare: the step passes if the call does not throw.
    runTask(client.resetUserPassword(found[0].id));

    // The call returns how many people were written to: one for "single", which names its
    // recipient, while "all" below goes without an address.
    EXPECT_EQ(runTask(client.sendEmail(
                  QStringLiteral("single"), viewerEmail, QStringLiteral("Bonjour"), QStringLiteral("Objet"))),
        1);
    EXPECT_EQ(runTask(client.sendEmail(
                  QStringLiteral("all"), std::nullopt, QStringLiteral("Bonjour"), QStringLiteral("Objet"))),
        4); // the unverified account gets nothing

    EXPECT_EQ(runTask(client.searchInvoicesByEmail(viewerEmail)).size(), 4);
    const auto pending = runTask(client.getAllContentRequests(QStringList{QStringLiteral("PENDING")}));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_TRUE(pending[0].userEmail.has_value());
    // Several states are joined as "either": two pending and one approved make three.
    EXPECT_EQ(runTask(client.getAllContentRequests(
                          QStringList{QStringLiteral("PENDING"), QStringLiteral("APPROVED")}))
                  .size(),
        3);
    // Approving one moves it out of the pending list, which drops from 2 to 1. This must follow
    // the counts above, which rely on the first state.
    runTask(client.updateContentRequestStatus(pending[0].id, QStringLiteral("APPROVED")));
    EXPECT_EQ(runTask(client.getAllContentRequests(QStringList{QStringLiteral("PENDING")})).size(), 1);
    // Without a filter every state is listed. The approval changed a state and removed nothing, so
    // the total is 5.
    EXPECT_EQ(runTask(client.getAllContentRequests(std::nullopt)).size(), 5);
}

TEST_F(StandinPortalTest, TokensGoOnlyToTheirOwnServer)
{
    // A catalog token is no portal session: 401, and the portal hook runs.
    const QString catalogToken = runTask(MediaCatalogClient::login(viewerEmail, viewerPassword));
    // The hook only counts, so the checks below can tell which refusals ran it.
    AccountPortalClient wrong(catalogToken, [this] { ++portalUnauthorized; });
    EXPECT_EQ(failureStatus(wrong.getAccount()), 401);
    EXPECT_EQ(portalUnauthorized, 1);

    auto viewerPortal = portal(viewerEmail, viewerPassword);
    // A valid session without the needed right gets 403. The count stays at 1, because only a 401
    // means that the session itself is not accepted.
    EXPECT_EQ(failureStatus(viewerPortal.getUsers()), 403);
    EXPECT_EQ(portalUnauthorized, 1);
    // A string that is no token at all is refused like the wrong kind of token, and the hook runs
    // once more.
    AccountPortalClient expired(QStringLiteral("expired"), [this] { ++portalUnauthorized; });
    EXPECT_EQ(failureStatus(expired.getInvoices()), 401);
    EXPECT_EQ(portalUnauthorized, 2);
}

} // namespace

// What the demo shows of the stand-in: with a request log, each request is a
// whole line in that file, and the output keeps only what a person reads
// there (the codes it "e-mails").
TEST(StandinRequestLog, RequestsGoToTheLogFileAndCodesStayOnTheOutput)
{
    // Declared before the processes, so it is destroyed after them and the folder is removed only
    // once they have stopped.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    StandinProcess standin(StandinProcess::Scheme::http, {QStringLiteral("--request-log"), log});
    runTask(AccountPortalClient::requestLoginCode(viewerEmail));
    EXPECT_EQ(fetch(standin.catalogUrl() + QStringLiteral("/images/absent.jpg")).status, 404);
    // Opens and reads the file anew at each call. A file that is not there yet gives an empty
    // text, so the waits below can simply try again.
    const auto logged = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Three line ends: the start line, the code request and the missing picture. The lines come
    // from another process, so they may arrive after the answers do.
    WAIT_UNTIL(logged().count(QLatin1Char('\n')) >= 3);
    const QRegularExpression start(
        QStringLiteral("^--- démarrage du stand-in, \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC ---$"));
    // One request per line: server, method, path and a three-digit status, with nothing before or
    // after.
    const QRegularExpression line(QStringLiteral("^\\[(catalogue|portail)\\] [A-Z]+ /\\S* -> \\d{3}$"));
    const QStringList lines = logged().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(start.match(lines.first()).hasMatch()) << lines.first().toStdString();
    // Skips the start line, which has a form of its own.
    for (const QString& entry : lines.mid(1))
        EXPECT_TRUE(line.match(entry).hasMatch()) << entry.toStdString();
    // On a list, contains() compares whole entries, so the line must match exactly.
    EXPECT_TRUE(lines.contains(QStringLiteral("[portail] POST /api/mobile/code/request -> 200")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[catalogue] GET /images/absent.jpg -> 404")));

    const QString output = standin.output();
    EXPECT_TRUE(
        output.contains(QStringLiteral("code de connexion pour ") + viewerEmail + QStringLiteral(" : ")))
        << output.toStdString();
    // The arrow stands in each request line, so its absence shows that no request was written to
    // the output.
    EXPECT_FALSE(output.contains(QStringLiteral(" -> "))) << output.toStdString();

    // Another start keeps what the first one wrote, after a line of its own.
    const QString before = logged();
    // The first process still runs; both append to one file. The second also takes over the
    // address variables, and is destroyed first, so they are put back in the right order.
    StandinProcess again(StandinProcess::Scheme::http, {QStringLiteral("--request-log"), log});
    WAIT_UNTIL(logged().count(QStringLiteral("--- démarrage du stand-in")) == 2);
    // Fails if the second start emptied the file or wrote in front of the old lines.
    EXPECT_TRUE(logged().startsWith(before));
}
