/*
 * Checks how invoices, accounts and admin users are read from JSON, and how an invoice writes its
 * number and amount. The label tests build an InvoiceInfo directly, while the others parse short
 * JSON texts through obj(). failureOf() gives the kind of JsonError a reading throws, or nothing
 * when it succeeds: Type stands for a missing key or a wrong kind of value, Format for a text that
 * cannot be read as a date.
 */
#include "models/account_models.h"
#include "utils/json_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_reading.h"

using namespace velmora;

namespace {

using test::failureOf;
using test::Format;
using test::obj;
using test::Type;

// Sets just the fields the two labels are made from; the others keep their defaults.
InvoiceInfo invoice(qint64 number, qint64 cents, const QString& currency = QStringLiteral("EUR"))
{
    InvoiceInfo info;
    info.invoiceNumber = number;
    info.amountCents = cents;
    info.currency = currency;
    return info;
}

} // namespace

// Six digits are a minimum, not a width: 7 is padded to 000007, while 1234567 keeps its seven
// digits.
TEST(InvoiceInfo, LabelHasAtLeastSixDigits)
{
    const struct {
        qint64 number;
        const char* label;
    } cases[] = {
        {7, "FA-000007"},
        {42, "FA-000042"},
        {0, "FA-000000"},
        {123456, "FA-123456"},
        {1234567, "FA-1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoice(c.number, 0).label(), c.label) << c.number;
}

TEST(InvoiceInfo, AmountLabelHasTwoDecimalsAPointAndTheCurrency)
{
    // -5 is the delicate case: -5 / 100 is 0 in integers, which has no sign, so the minus must be
    // written separately to give -0.05. The currency is copied as received, lower case included.
    const struct {
        qint64 cents;
        const char* currency;
        const char* label;
    } cases[] = {
        {999, "EUR", "9.99 EUR"},
        {1000, "EUR", "10.00 EUR"},
        {1999, "EUR", "19.99 EUR"},
        {5, "EUR", "0.05 EUR"},
        {0, "EUR", "0.00 EUR"},
        {-250, "EUR", "-2.50 EUR"},
        {-5, "EUR", "-0.05 EUR"},
        {1234567, "EUR", "12345.67 EUR"},
        {100, "chf", "1.00 chf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoice(1, c.cents, QString::fromUtf8(c.currency)).amountLabel(), c.label) << c.cents;
}

TEST(InvoiceInfo, ReadsEveryFieldAndKeepsTheIssueTimeAsGiven)
{
    const InvoiceInfo info =
        InvoiceInfo::fromJson(obj(R"({"id":"inv_1","invoiceNumber":42,"planName":"Premium",
        "amountCents":1299,"currency":"EUR","issuedAt":"2024-03-01T10:00:00+02:00","extra":[1]})"));
    EXPECT_EQ(info.id, "inv_1");
    EXPECT_EQ(info.planName, "Premium");
    EXPECT_EQ(info.label(), "FA-000042");
    EXPECT_EQ(info.amountLabel(), "12.99 EUR");
    // In the zone its text carries, not turned into local time.
    EXPECT_EQ(info.issuedAt.offsetFromUtc(), 2 * 3600);
    // Comparing two QDateTime values compares instants only, so the offset and the written hour
    // are checked apart: 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ(info.issuedAt.time(), QTime(10, 0));
    EXPECT_EQ(info.issuedAt.toUTC(), QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC));
}

TEST(InvoiceInfo, BadFieldsFailTheInvoiceAndTheWholeList)
{
    // Shared members without braces; each case adds the rest. A number written 7.0 is refused
    // where an integer is expected.
    const std::string good = R"("id":"i","planName":"P","currency":"EUR")";
    const struct {
        std::string members;
        JsonError::Kind kind;
    } cases[] = {
        {good + R"(,"invoiceNumber":1,"amountCents":1,"issuedAt":"hier")", Format},
        {good + R"(,"invoiceNumber":1,"amountCents":1)", Type},
        {good + R"(,"invoiceNumber":1,"amountCents":1,"issuedAt":null)", Type},
        {good + R"(,"invoiceNumber":7.0,"amountCents":1,"issuedAt":"2024-01-01")", Type},
        {good + R"(,"invoiceNumber":1,"amountCents":"100","issuedAt":"2024-01-01")", Type},
        {good + R"(,"amountCents":1,"issuedAt":"2024-01-01")", Type},
    };
    // Placed before the bad invoice in the list, to show that a good entry does not save the
    // answer: no partial list is returned.
    const std::string valid =
        R"({"id":"ok","invoiceNumber":1,"planName":"P","amountCents":1,"currency":"EUR","issuedAt":"2024-01-01"})";
    for (const auto& c : cases) {
        const std::string json = "{" + c.members + "}";
        EXPECT_EQ(failureOf([&] { InvoiceInfo::fromJson(obj(json)); }), c.kind) << json;
        const std::string answer = R"({"invoices":[)" + valid + "," + json + "]}";
        EXPECT_EQ(failureOf([&] { obj(answer).list("invoices", &InvoiceInfo::fromJson); }), c.kind) << answer;
    }
}

// The role is checked and then dropped, so an answer without it fails although AccountInfo has
// nowhere to show it.
TEST(AccountInfo, RoleIsRequiredThoughNotKept)
{
    EXPECT_EQ(AccountInfo::fromJson(obj(R"({"email":"a@b.fr","role":"USER"})")).email, "a@b.fr");
    const char* failing[] = {
        R"({"email":"a@b.fr"})",
        R"({"email":"a@b.fr","role":null})",
        R"({"email":"a@b.fr","role":1})",
        R"({"role":"USER"})",
    };
    for (const char* json : failing)
        EXPECT_EQ(failureOf([&] { AccountInfo::fromJson(obj(json)); }), Type) << json;
}

TEST(AdminUserInfo, ReadsTextsAndChecksEmailVerified)
{
    const AdminUserInfo user =
        AdminUserInfo::fromJson(obj(R"({"id":"u1","email":"a@b.fr","role":"SUPPORT","emailVerified":true})"));
    EXPECT_EQ(user.id, "u1");
    EXPECT_EQ(user.email, "a@b.fr");
    EXPECT_EQ(user.role, "SUPPORT");
    // emailVerified may be missing, but when present it must be a boolean: "yes" fails below.
    EXPECT_EQ(failureOf([] { AdminUserInfo::fromJson(obj(R"({"id":"u","email":"e","role":"ADMIN"})")); }),
        std::nullopt);
    const char* failing[] = {
        R"({"id":"u","email":"e","role":"ADMIN","emailVerified":"yes"})",
        R"({"id":"u","email":"e"})",
        R"({"id":3,"email":"e","role":"ADMIN"})",
    };
    for (const char* json : failing)
        EXPECT_EQ(failureOf([&] { AdminUserInfo::fromJson(obj(json)); }), Type) << json;
}
