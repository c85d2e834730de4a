// The sign-in page's pure rules: the stored history of addresses, the
// history filter, the code field and the registration form's checks.
#include "api/http/friendly_error.h"
#include "screens/account/login_screen.h"
#include "screens/account/register_screen.h"
#include "utils/json_reader.h"

#include <gtest/gtest.h>

using namespace velmora;

// Anything that is not a JSON array gives an empty list instead of an error. Inside an array,
// unusable entries are skipped one by one and the rest still count.
TEST(EmailHistory, DecodesOnlyUsableEntriesAndOffersThree)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        QStringList offered;
    };
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"blank", QStringLiteral("  "), {}},
        {"not JSON", QStringLiteral("a@b.fr"), {}},
        {"an object", QStringLiteral(R"({"0":"a@b.fr"})"), {}},
        {"a string", QStringLiteral(R"("a@b.fr")"), {}},
        {"non-strings and blanks", QStringLiteral(R"([1, null, " ", {"e":"x"}, ["y"], " a@b.fr "])"),
            {"a@b.fr"}},
        {"exact duplicates", QStringLiteral(R"(["a@b.fr", "c@d.fr", "a@b.fr", " c@d.fr"])"),
            {"a@b.fr", "c@d.fr"}},
        {"case variants are kept apart", QStringLiteral(R"(["a@b.fr", "A@b.fr"])"), {"a@b.fr", "A@b.fr"}},
        {"more than 3", QStringLiteral(R"(["1@x.fr","2@x.fr","3@x.fr","4@x.fr","5@x.fr","6@x.fr"])"),
            {"1@x.fr", "2@x.fr", "3@x.fr"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeEmailHistory(c.stored), c.offered) << c.name;
}

TEST(EmailHistory, SavingPutsTheAddressFirstAndKeepsSix)
{
    struct Case {
        const char* name;
        QStringList history;
        QString email;
        QStringList saved;
    };
    const Case cases[] = {
        {"blank leaves it", {"a@b.fr"}, QStringLiteral("   "), {"a@b.fr"}},
        {"trimmed and first", {"a@b.fr"}, QStringLiteral("  c@d.fr "), {"c@d.fr", "a@b.fr"}},
        {"the case variant is replaced by the form just used", {"x@y.fr", "Lea@Mail.fr", "z@y.fr"},
            QStringLiteral("lea@mail.fr"), {"lea@mail.fr", "x@y.fr", "z@y.fr"}},
        {"six kept", {"2@x.fr", "3@x.fr", "4@x.fr", "5@x.fr", "6@x.fr", "7@x.fr"}, QStringLiteral("1@x.fr"),
            {"1@x.fr", "2@x.fr", "3@x.fr", "4@x.fr", "5@x.fr", "6@x.fr"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(historyWithEmail(c.history, c.email), c.saved) << c.name;

    // Seven addresses on one page: six stored, three offered on the next page.
    QStringList history;
    // The newest goes first, so after seven rounds user1 is the one dropped.
    for (int i = 1; i <= 7; ++i)
        history = historyWithEmail(history, QStringLiteral("user%1@x.fr").arg(i));
    EXPECT_EQ(history.size(), 6);
    EXPECT_EQ(history.first(), QStringLiteral("user7@x.fr"));
    // Writes the JSON array by hand, which works because these addresses hold no quote or
    // backslash to escape.
    const QString stored =
        QStringLiteral(R"([")") + history.join(QStringLiteral(R"(",")")) + QStringLiteral(R"("])");
    EXPECT_EQ(decodeEmailHistory(stored), (QStringList{"user7@x.fr", "user6@x.fr", "user5@x.fr"}));
}

// The typed text is trimmed, and both sides are compared in lower case anywhere in the address,
// domain included. The addresses come back in their stored form and order, and a blank text
// filters nothing out.
TEST(EmailHistory, FilterMatchesTheTypedTextInLowerCase)
{
    const QStringList history{"Lea@Mail.fr", "paul@exemple.fr", "lea.pro@travail.fr"};
    EXPECT_EQ(filterEmailHistory(history, QStringLiteral("  ")), history);
    EXPECT_EQ(filterEmailHistory(history, QStringLiteral(" LEA")),
        (QStringList{"Lea@Mail.fr", "lea.pro@travail.fr"}));
    EXPECT_EQ(filterEmailHistory(history, QStringLiteral("exemple")), QStringList{"paul@exemple.fr"});
    EXPECT_TRUE(filterEmailHistory(history, QStringLiteral("zzz")).isEmpty());
}

TEST(LoginCode, KeepsSixLettersOrDigitsInUpperCase)
{
    // Unwanted characters go before the cut to six: "a-b c_1" has seven characters, and its final
    // 1 would be lost if the cut came first. Accented letters are dropped, not turned into plain
    // ones.
    const std::pair<QString, QString> cases[] = {
        {"abc123", "ABC123"},
        {"abc1234", "ABC123"},
        {"a-b c_1", "ABC1"},
        {"éçà12", "12"},
        {"", ""},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(loginCodeText(typed), kept) << typed.toStdString();
}

// The first failed check gives the message: a missing field, then the length, then the
// confirmation. "abc" against "abd" is thus reported as too short, not as different.
TEST(Registration, ChecksInTheirOrder)
{
    struct Case {
        const char* name;
        QString email, password, confirmation;
        // Empty when the form is accepted.
        std::optional<QString> refused;
    };
    const QString missing = QStringLiteral("Renseigne un email et un mot de passe");
    const QString tooShort = QStringLiteral("Le mot de passe doit faire au moins 8 caractères");
    const QString differs = QStringLiteral("Les mots de passe ne correspondent pas");
    // The e-mail counts as missing when it holds only spaces, but the password is taken as typed:
    // "   abc  " has eight characters and passes. Seven accented letters are 14 bytes in UTF-8, so
    // a count in bytes would wrongly accept them.
    const Case cases[] = {
        {"empty e-mail and short password", "", "abc", "x", missing},
        {"blank e-mail", "   ", "abcdefgh", "abcdefgh", missing},
        {"empty password", "a@b.fr", "", "", missing},
        {"7 characters", "a@b.fr", "abcdefg", "abcdefg", tooShort},
        {"8 characters", "a@b.fr", "abcdefgh", "abcdefgh", std::nullopt},
        {"spaces count", "a@b.fr", "   abc  ", "   abc  ", std::nullopt},
        // Four emoji are eight UTF-16 units.
        {"counted in UTF-16 units", "a@b.fr", "😀😀😀😀", "😀😀😀😀", std::nullopt},
        {"seven accented letters", "a@b.fr", "éèàùâêî", "éèàùâêî", tooShort},
        {"short before a mismatch", "a@b.fr", "abc", "abd", tooShort},
        {"confirmation with a trailing space", "a@b.fr", "abcdefgh", "abcdefgh ", differs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registrationError(c.email, c.password, c.confirmation), c.refused) << c.name;
}

TEST(LoginErrors, TextWithoutItsExceptionPrefix)
{
    // Generic so that the exception keeps its own type inside the pointer; a parameter of a base
    // type would slice it, and the text depends on the type.
    auto textOf = [](auto error) { return errorText(std::make_exception_ptr(error)); };
    EXPECT_EQ(textOf(MessageError(QStringLiteral("Exception: Code invalide ou expiré"))),
        QStringLiteral("Code invalide ou expiré"));
    EXPECT_EQ(
        textOf(MessageError(QStringLiteral("Connexion impossible"))), QStringLiteral("Connexion impossible"));
    // The detail of a JSON error is not shown; one general sentence stands in for it.
    EXPECT_EQ(
        textOf(JsonError(JsonError::Kind::Type, "missing")), QStringLiteral("Réponse du serveur illisible."));
    // The name comes without its namespace.
    EXPECT_EQ(errorTypeName(std::make_exception_ptr(MessageError(QStringLiteral("x")))),
        QStringLiteral("MessageError"));
}
