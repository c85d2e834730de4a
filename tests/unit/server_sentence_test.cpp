// A server's sentence as the pages show it: bounded, cut at a word, one paragraph.
#include "api/http/http_error.h"

#include <gtest/gtest.h>

using velmora::http::HttpBody;
using velmora::http::serverSentence;
using velmora::http::serverSentenceLimit;

namespace {

// One UTF-16 unit, so a shortened sentence may be one unit longer than the limit; the size check
// in the loop allows for exactly that.
const QString ellipsis = QString(QChar(0x2026));

} // namespace

TEST(ServerSentence, FitsAParagraphOfAPage)
{
    const QString words = QStringLiteral("abcd ").repeated(12'000); // 60,000 characters
    const QString oneWord = QString(60'000, QLatin1Char('x'));
    const QString accents = QStringLiteral("é").repeated(400);
    // A pair of surrogates across the limit is never split.
    const QString emoji = QString(serverSentenceLimit - 1, QLatin1Char('y')) + QString::fromUtf8("😀😀");
    // The expected texts work out for a limit of 300 units. Sixty "abcd " fill it exactly and the
    // last blank is dropped, leaving 299 plus the ellipsis. With "Erreur, " (8 units) the limit
    // falls inside the 38th word, so the cut goes back to 37 words and also drops the comma: 36 ×
    // 8 + 6 = 294. A run of line breaks, or a CRLF, counts as one break; the first three stay and
    // later ones become blanks.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"short", QStringLiteral("Adresse déjà utilisée"), QStringLiteral("Adresse déjà utilisée")},
        {"at the limit", QString(serverSentenceLimit, QLatin1Char('z')),
            QString(serverSentenceLimit, QLatin1Char('z'))},
        {"words", words, QStringLiteral("abcd ").repeated(60).chopped(1) + ellipsis},
        {"one long word", oneWord, QString(serverSentenceLimit, QLatin1Char('x')) + ellipsis},
        {"accents", accents, QStringLiteral("é").repeated(serverSentenceLimit) + ellipsis},
        {"surrogates", emoji, QString(serverSentenceLimit - 1, QLatin1Char('y')) + ellipsis},
        {"punctuation before the cut", QStringLiteral("Erreur, ").repeated(100),
            QStringLiteral("Erreur, ").repeated(36) + QStringLiteral("Erreur") + ellipsis},
        {"line breaks", QStringLiteral("Un\n\n\nDeux\r\nTrois\nQuatre\nCinq\n\nSix"),
            QStringLiteral("Un\nDeux\nTrois\nQuatre Cinq Six")},
        {"controls and blanks", QStringLiteral("  Un\t\tdeux\u0007trois\u200Bquatre  "),
            QStringLiteral("Un deux trois quatre")},
        {"thousands of lines", QStringLiteral("a\n").repeated(30'000),
            QStringLiteral("a\na\na\na") + QStringLiteral(" a").repeated(146) + ellipsis},
    };
    for (const auto& c : cases) {
        const QString shown = serverSentence(c.text);
        EXPECT_EQ(shown, c.expected) << c.name;
        EXPECT_LE(shown.size(), serverSentenceLimit + 1) << c.name;
        EXPECT_LE(shown.count(QLatin1Char('\n')), velmora::http::serverSentenceBreaks) << c.name;
    }
}

TEST(ServerSentence, TheErrorOfAnAnswerIsBounded)
{
    const QByteArray body = "{\"error\":\"" + QByteArray("abcd ").repeated(12'000) + "\"}";
    // The body has to stay under the decoding limit, so that the shortening seen below comes from
    // the sentence's own limit and not from a refused body.
    ASSERT_LT(body.size(), HttpBody::decodedLimit);
    const std::optional<QString> text = HttpBody(body).errorText();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QStringLiteral("abcd ").repeated(60).chopped(1) + ellipsis);
}
