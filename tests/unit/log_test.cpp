// The logging categories write the tags the lines have always carried, and a
// logging rule silences one category alone.
#include "log_capture.h"
#include "utils/log.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

using namespace velmora;

TEST(Logging, EachCategoryWritesItsTagBeforeTheLine)
{
    // A category cannot be copied, so the case keeps a reference to the one its function returns.
    struct Case {
        const QLoggingCategory& category;
        const char* written;
    };
    // Each text is the full line expected, tag included; the tag ends at the first space and so
    // cannot contain one.
    const Case cases[] = {
        {lcApp(), "Velmora: vue racine impossible"},
        {lcChapters(), "[chapters] GET /x"},
        {lcFonts(), "[fonts] police non chargée"},
        {lcHttp(), "[http] intercepteur en échec"},
        {lcKeyStore(), "[KEYSTORE] lecture impossible"},
        {lcLibraries(), "[libraries] médiathèque sans identifiant"},
        {lcPlayer(), "[player] moteur vidéo trop ancien"},
        {lcProgress(), "[player][progress] rapport final échoué"},
        {lcResume(), "[player][resume] reprise à 42s"},
        {lcTiming(), "[player][timing] URL prête à 12ms"},
        {lcRouter(), "Router: trop de redirections"},
        {lcSession(), "[session] tâche en échec"},
        {lcState(), "[state] calcul en échec"},
        {lcUi(), "[ui] traductions de Qt introuvables"},
        {lcUpdate(), "[update] mise à jour en échec"},
        {lcVideo(), "[TV-VIDEO] sortie vidéo créée"},
    };
    test::LogCapture log;
    QStringList expected;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.written);
        // Cuts the tag off, so that only the category can put it back: "[player][resume] reprise à
        // 42s" is logged as "reprise à 42s".
        const QString message = text.mid(text.indexOf(u' ') + 1);
        // Without noquote() a QString is written between quotes, and the line would not match.
        qCDebug(c.category).noquote() << message;
        expected << text;
    }
    // The printf form takes the same tag as the stream form.
    qCWarning(lcRouter, "la route %s attend une autre valeur", "/player");
    expected << "Router: la route /player attend une autre valeur";
    // A line logged without a category must come out with no tag added.
    qDebug() << "sans catégorie";
    expected << "sans catégorie";
    EXPECT_EQ(log.lines, expected);
}

TEST(Logging, ARuleTurnsOneCategoryOff)
{
    test::LogCapture log;
    // The rule names the debug level alone, so the warning of the same category still passes, and
    // other categories are untouched.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.http.debug=false"));
    qCDebug(lcHttp) << "muet";
    qCWarning(lcHttp) << "échec";
    qCDebug(lcUi) << "affiché";
    // Rules hold for the whole process; an empty set lifts this one, as the next line shows, and
    // keeps it from muting later tests.
    QLoggingCategory::setFilterRules(QString());
    qCDebug(lcHttp) << "de retour";
    EXPECT_EQ(log.lines, (QStringList{"[http] échec", "[ui] affiché", "[http] de retour"}));
}

// Qt's English line that a French one of the program's replaces is dropped
// while the silencer lives; everything else, and that line afterwards, passes.
TEST(Logging, ASilencerDropsOnlyQtsOwnLineWhileItLives)
{
    // Declared outside the inner block so that it also receives what is logged once the silencer
    // is gone.
    test::LogCapture log;
    {
        // Given the start of the line only, since the file name that follows varies.
        const logging::QtLineSilencer silence("Unable to detect a launcher for ");
        qWarning("Unable to detect a launcher for 'file:///tmp/facture.pdf'");
        qWarning("autre ligne");
        qCWarning(lcUi) << "Unable to detect a launcher for, dit par le programme";
    }
    // The silencer ended with the block above, so the same kind of line is captured again.
    qWarning("Unable to detect a launcher for 'file:///tmp/b.pdf'");
    EXPECT_EQ(log.warnings,
        (QStringList{"autre ligne", "[ui] Unable to detect a launcher for, dit par le programme",
            "Unable to detect a launcher for 'file:///tmp/b.pdf'"}));
}
