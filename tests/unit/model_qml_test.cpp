#include "models/account_models.h"
#include "models/admin_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_upcoming_models.h"
#include "models/content_request_models.h"
#include "utils/json_reader.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

JsonObject obj(std::string_view text)
{
    return JsonDocument::parse(text).object();
}

// Evaluates a QML expression with `name` bound to `record`, as a view's binding would.
QVariant evaluate(const char* name, const QVariant& record, const char* expression)
{
    QQmlEngine engine;
    QQmlContext context(engine.rootContext());
    context.setContextProperty(QString::fromLatin1(name), record);
    QQmlExpression binding(&context, nullptr, QString::fromUtf8(expression));
    bool undefined = false;
    const QVariant value = binding.evaluate(&undefined);
    EXPECT_FALSE(binding.hasError()) << binding.error().toString().toStdString();
    return value;
}

} // namespace

TEST(ModelsInQml, FieldsAndDerivedValuesAreReadable)
{
    const InvoiceInfo invoice = InvoiceInfo::fromJson(obj(R"({"id":"i","invoiceNumber":42,"planName":"Premium",
        "amountCents":1299,"currency":"EUR","issuedAt":"2024-03-01"})"));
    const ScanStatus scan = ScanStatus::fromJson(obj(R"({"status":"running","filesScanned":3})"));
    const LibraryInfo library = LibraryInfo::fromJson(
        obj(R"({"id":"l","name":"n","folders":[{"id":"a","path":"/a"},{"id":"b","path":"/b"}]})"));
    const IgnoredMissingSeason season =
        IgnoredMissingSeason::fromJson(obj(R"({"id":"i","mediaItemId":"s","seriesTitle":"t","seasonNumber":4})"));
    const ContentSearchResult result =
        ContentSearchResult::fromJson(obj(R"({"tmdbId":1,"title":"t","type":"MOVIE","status":"PARTIAL","year":2001})"));

    const struct {
        const char* name;
        QVariant record;
        const char* expression;
        QVariant expected;
    } cases[] = {
        {"invoice", QVariant::fromValue(invoice), "invoice.label + '|' + invoice.amountLabel + '|' + invoice.planName",
         QStringLiteral("FA-000042|12.99 EUR|Premium")},
        {"scan", QVariant::fromValue(scan), "scan.isRunning && scan.progressFraction === undefined", true},
        {"library", QVariant::fromValue(library), "library.folders.length + library.folders[1].path",
         QStringLiteral("2/b")},
        {"season", QVariant::fromValue(season), "season.label", QStringLiteral("Saison 04")},
        {"result", QVariant::fromValue(result), "result.isPartial && result.year === 2001 && result.posterUrl === undefined",
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.name, c.record, c.expression), c.expected) << c.expression;
}
