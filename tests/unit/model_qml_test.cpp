/*
 * Checks that records from several model headers, once read from JSON, can be used in QML
 * expressions. Each record is read by its own fromJson and wrapped in a QVariant, and a table
 * pairs it with a name, an expression and the expected result. Many expressions join several
 * values with '|' or &&, so that a single evaluation covers them together. Each row gets an engine
 * of its own, so a name bound for one row can't reach the next.
 */
#include "models/account_models.h"
#include "models/admin_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_upcoming_models.h"
#include "models/announcement.h"
#include "models/content_request_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "utils/json_reader.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The text must hold a JSON object. The document is a temporary that ends with this statement, so
// the returned JsonObject has to stand without it.
JsonObject recordObject(std::string_view text)
{
    return JsonDocument::parse(text).object();
}

// Evaluates a QML expression with `name` bound to `record`, as a view's binding would.
QVariant evaluate(const char* name, const QVariant& record, const char* expression)
{
    // The order of these locals matters, since they are destroyed in reverse: first the
    // expression, then its context, and the engine last.
    QQmlEngine engine;
    QQmlContext context(engine.rootContext());
    context.setContextProperty(QString::fromLatin1(name), record);
    QQmlExpression binding(&context, nullptr, QString::fromUtf8(expression));
    bool undefined = false;
    const QVariant value = binding.evaluate(&undefined);
    // EXPECT doesn't stop the function, so after an error the value is still returned and the
    // comparison in the caller runs as well.
    EXPECT_FALSE(binding.hasError()) << binding.error().toString().toStdString();
    return value;
}

} // namespace

TEST(ModelsInQml, FieldsAndDerivedValuesAreReadable)
{
    // The label pads invoice number 42 to six digits, "FA-000042", and the amount turns 1299 cents
    // into "12.99 EUR".
    const InvoiceInfo invoice =
        InvoiceInfo::fromJson(recordObject(R"({"id":"i","invoiceNumber":42,"planName":"Premium",
        "amountCents":1299,"currency":"EUR","issuedAt":"2024-03-01"})"));
    // With just a status and a file count, the scan counts as running but has no progress
    // fraction, which QML sees as undefined.
    const ScanStatus scan = ScanStatus::fromJson(recordObject(R"({"status":"running","filesScanned":3})"));
    // The expression adds the number of folders to the path of the second one; JavaScript joins
    // number and text as text, giving "2/b".
    const LibraryInfo library = LibraryInfo::fromJson(
        recordObject(R"({"id":"l","name":"n","folders":[{"id":"a","path":"/a"},{"id":"b","path":"/b"}]})"));
    const IgnoredMissingSeason season = IgnoredMissingSeason::fromJson(
        recordObject(R"({"id":"i","mediaItemId":"s","seriesTitle":"t","seasonNumber":4})"));
    const ContentSearchResult result = ContentSearchResult::fromJson(
        recordObject(R"({"tmdbId":1,"title":"t","type":"MOVIE","status":"PARTIAL","year":2001})"));
    // The unreadCount of 1.0 is accepted and shows as 1 in the joined text. No nextOffset is
    // given, so it must be undefined.
    const AnnouncementPage page =
        AnnouncementPage::fromJson(recordObject(R"({"announcements":[{"id":"a","title":"Nouveau",
        "body":"b","important":true,"publishedAt":"2025-06-01T18:00:00Z"}],"unreadCount":1.0})"));
    // The restricted ids come as one text that is split at the comma without trimming, so "a, b"
    // yields "a" and " b" and the joined result keeps the space. The age 12.5 is cut to 12, and
    // the absent allowUnratedContent reads as true.
    const Profile profile = Profile::fromJson(recordObject(
        R"({"id":"p","name":"n","avatarKey":"fox","restrictedLibraryIds":"a, b","maxContentAge":12.5})"));
    // The display title puts the padded episode code between the series title and the episode
    // title.
    const NextUpItem nextUp = NextUpItem::fromJson(recordObject(
        R"({"id":"s","episodeId":"e","title":"Les Voisins","episodeTitle":"Le retour","seasonNumber":1,"episodeNumber":2})"));
    const ContinueWatchingItem watching = ContinueWatchingItem::fromJson(
        recordObject(R"({"id":"m","title":"t","type":"MOVIE","positionSeconds":61})"));
    const FavoriteEntry favorite =
        FavoriteEntry::fromJson(recordObject(R"({"kind":"EPISODE","id":"e","mediaItemId":"s",
        "seriesTitle":"t","seasonNumber":1,"episodeNumber":4})"));
    // A collection leaves item undefined, so the expression takes its first branch and joins the
    // name with the ids in their JSON order, m2 before m1.
    const GroupedTile tile = GroupedTile::fromJson(
        recordObject(R"({"kind":"collection","id":3,"name":"Saga","movieIds":["m2","m1"]})"));
    // In JavaScript toISOString writes UTC, so the expected text is the same in whatever time zone
    // the test runs.
    const UpcomingRelease upcoming = UpcomingRelease::fromJson(
        recordObject(R"({"id":"u","type":"EPISODE","title":"t","availableAt":"2025-06-01T18:00:00Z"})"));
    // Without a title the chapter gets "Chapitre", and 1500.9 is cut to 1500; the missing endMs
    // adds "true" to the joined text.
    const PlaybackChapter chapter = PlaybackChapter::fromJson(recordObject(R"({"startMs":1500.9})"));
    const ReportEntry report =
        ReportEntry::fromJson(recordObject(R"({"id":"r","mediaItemId":"m","itemTitle":"t","itemType":"MOVIE",
        "profileName":"n","reason":"AUDIO_ISSUE","createdAt":"2025-03-01T10:00:00Z"})"));
    const LibrarySummary summary = LibrarySummary::fromJson(recordObject(R"({"id":"l","name":"Films"})"));

    // In each row, name must be the identifier that its expression uses, because the record is
    // bound under that name alone.
    const struct {
        const char* name;
        QVariant record;
        const char* expression;
        QVariant expected;
    } cases[] = {
        {"invoice", QVariant::fromValue(invoice),
            "invoice.label + '|' + invoice.amountLabel + '|' + invoice.planName",
            QStringLiteral("FA-000042|12.99 EUR|Premium")},
        {"scan", QVariant::fromValue(scan), "scan.isRunning && scan.progressFraction === undefined", true},
        {"library", QVariant::fromValue(library), "library.folders.length + library.folders[1].path",
            QStringLiteral("2/b")},
        {"season", QVariant::fromValue(season), "season.label", QStringLiteral("Saison 04")},
        {"result", QVariant::fromValue(result),
            "result.isPartial && result.year === 2001 && result.posterUrl === undefined", true},
        {"page", QVariant::fromValue(page),
            "page.announcements.length + '|' + page.announcements[0].title + '|' + "
            "page.announcements[0].important + '|'"
            " + page.announcements[0].publishedAt.toISOString() + '|' + page.unreadCount + '|' + "
            "(page.nextOffset === undefined)",
            QStringLiteral("1|Nouveau|true|2025-06-01T18:00:00.000Z|1|true")},
        {"profile", QVariant::fromValue(profile),
            "profile.restrictedLibraryIds.join('|') + '|' + profile.maxContentAge + '|' + "
            "profile.allowUnratedContent"
            " + '|' + (profile.preferredAudioLanguage === undefined)",
            QStringLiteral("a| b|12|true|true")},
        {"nextUp", QVariant::fromValue(nextUp), "nextUp.displayTitle + '|' + nextUp.episodeCode",
            QStringLiteral("Les Voisins — S01E02 · Le retour|S01E02")},
        {"watching", QVariant::fromValue(watching),
            "watching.positionSeconds === 61 && watching.durationSeconds === undefined && watching.episodeId "
            "=== undefined",
            true},
        {"favorite", QVariant::fromValue(favorite),
            "favorite.isEpisode && favorite.episodeCode === 'S01E04' && favorite.title === undefined", true},
        {"tile", QVariant::fromValue(tile),
            "tile.item === undefined ? tile.collection.name + tile.collection.movieIds.join(',') : 'film'",
            QStringLiteral("Sagam2,m1")},
        {"upcoming", QVariant::fromValue(upcoming), "upcoming.availableAt.toISOString()",
            QStringLiteral("2025-06-01T18:00:00.000Z")},
        {"chapter", QVariant::fromValue(chapter),
            "chapter.title + chapter.startMs + (chapter.endMs === undefined)",
            QStringLiteral("Chapitre1500true")},
        {"report", QVariant::fromValue(report), "report.reasonLabel", QStringLiteral("Problème de son")},
        {"summary", QVariant::fromValue(summary), "summary.itemCount === 0 && summary.coverUrl === undefined",
            true},
    };
    // The QVariants are compared directly, not as text, so the expressions are written to yield a
    // boolean or a text, matching the type of the expected value. A row that returned a bare
    // number would also have to match its numeric type.
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.name, c.record, c.expression), c.expected) << c.expression;
}
