/*
 * Feeds small JSON texts to the reader and checks what each read returns or which kind of error it
 * throws. Parsing gives a document, object() or array() a cursor on it, and typed reads on the
 * cursor take one key each. Syntax means the text does not parse, Type a missing or wrong kind of
 * value, Format a text that is no date. Two helpers turn a throwing read into a kind or a message,
 * so that tables can compare failures like values. The date tests count on the Paris time zone.
 */
#include "utils/json_reader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

JsonObject obj(std::string_view text)
{
    return JsonDocument::parse(text).object();
}

template <typename F>
JsonError::Kind failureKind(F&& f)
{
    try {
        f();
    } catch (const JsonError& e) {
        return e.kind();
    }
    // Syntax is returned below only because a value is needed. A case that expects Syntax would
    // pass its comparison, so this recorded failure is what makes it fail.
    ADD_FAILURE() << "no JsonError thrown";
    return JsonError::Kind::Syntax;
}

std::string failureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const JsonError& e) {
        return e.what();
    }
    return "(no failure)";
}

} // namespace

TEST(JsonReader, RejectsBytesThatAreNoJson)
{
    // 0xC3 opens a two-byte UTF-8 sequence, and 0x28 is no continuation byte.
    const std::string badUtf8 = "{\"a\":\"\xC3\x28\"}";
    const std::string cases[] = {"", "{", "{\"a\":1,}", "nul", badUtf8, "{\"a\":1} x"};
    for (const auto& c : cases)
        EXPECT_EQ(failureKind([&] { JsonDocument::parse(c); }), JsonError::Kind::Syntax) << c;
    EXPECT_NE(failureText([&] { JsonDocument::parse(badUtf8); }).find("UTF-8"), std::string::npos);
}

TEST(JsonReader, RootMustBeAnObjectToReadKeys)
{
    // The text itself parses; it is object() on a list root that throws, with Type and not Syntax.
    EXPECT_EQ(failureKind([] { JsonDocument::parse("[1]").object(); }), JsonError::Kind::Type);
    EXPECT_EQ(JsonDocument::parse("[1,2]").array().size(), 2u);
}

TEST(JsonReader, TextKinds)
{
    // A null and an absent key count alike: none for an optional read, Type for a required one. An
    // optional read still refuses a value of another kind, such as the 3 under "i".
    const JsonObject o = obj(R"({"s":"été ’","n":null,"i":3,"e":""})");
    EXPECT_EQ(o.requiredString("s"), QString::fromUtf8("été ’"));
    EXPECT_EQ(o.requiredString("e"), QString());
    EXPECT_EQ(o.optionalString("n"), std::nullopt);
    EXPECT_EQ(o.optionalString("absent"), std::nullopt);
    EXPECT_EQ(o.stringOr("n", "x"), "x");
    EXPECT_EQ(failureKind([&] { o.requiredString("n"); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.requiredString("absent"); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.optionalString("i"); }), JsonError::Kind::Type);
}

TEST(JsonReader, WholeNumbersAreJsonIntegersOnly)
{
    struct Case {
        const char* json;
        std::optional<qint64> whole; // none: fails
        std::optional<qint64> truncated;
    };
    // requiredInt goes by how the number is written: 2010.0 and 1e3 are reals and fail, though
    // their values are whole. requiredTruncated takes them and cuts toward zero, so -16.9 gives
    // -16. The largest unsigned 64-bit number and 1e300 do not fit a qint64, and both reads throw
    // instead of wrapping.
    const Case cases[] = {
        {"2010", 2010, 2010},
        {"-3", -3, -3},
        {"2010.0", std::nullopt, 2010},
        {"1500.9", std::nullopt, 1500},
        {"-16.9", std::nullopt, -16},
        {"1e3", std::nullopt, 1000},
        {"\"2010\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonObject o = obj(std::string("{\"v\":") + c.json + "}");
        if (c.whole)
            EXPECT_EQ(o.requiredInt("v"), *c.whole) << c.json;
        else
            EXPECT_EQ(failureKind([&] { o.requiredInt("v"); }), JsonError::Kind::Type) << c.json;
        if (c.truncated)
            EXPECT_EQ(o.requiredTruncated("v"), *c.truncated) << c.json;
        else
            EXPECT_EQ(failureKind([&] { o.requiredTruncated("v"); }), JsonError::Kind::Type) << c.json;
    }
    const JsonObject o = obj(R"({"n":null})");
    EXPECT_EQ(o.intOrZero("n"), 0);
    EXPECT_EQ(o.intOrZero("absent"), 0);
    EXPECT_EQ(o.optionalInt("n"), std::nullopt);
    EXPECT_EQ(o.truncatedOrZero("absent"), 0);
    EXPECT_EQ(failureKind([&] { o.requiredInt("n"); }), JsonError::Kind::Type);
}

TEST(JsonReader, NumbersAndFlags)
{
    // A number read accepts an integer, 7 giving 7.0. Flags are not converted: the text "true"
    // makes boolOrFalse throw, while isTrue answers false for it, for 1, for null and for an
    // absent key, without throwing.
    const JsonObject o = obj(R"({"i":7,"r":7.25,"t":true,"f":false,"s":"true","one":1,"n":null})");
    EXPECT_EQ(o.requiredNumber("i"), 7.0);
    EXPECT_EQ(o.optionalNumber("r"), 7.25);
    EXPECT_EQ(failureKind([&] { o.requiredNumber("s"); }), JsonError::Kind::Type);
    EXPECT_TRUE(o.requiredBool("t"));
    EXPECT_FALSE(o.boolOrFalse("f"));
    EXPECT_FALSE(o.boolOrFalse("n"));
    EXPECT_TRUE(o.boolOr("absent", true));
    EXPECT_EQ(failureKind([&] { o.boolOrFalse("s"); }), JsonError::Kind::Type);
    EXPECT_TRUE(o.isTrue("t"));
    for (const char* k : {"f", "s", "one", "n", "absent"})
        EXPECT_FALSE(o.isTrue(k)) << k;
}

struct Pair {
    QString id;
    qint64 n;
    static Pair fromJson(const JsonObject& o) { return {o.requiredString("id"), o.requiredInt("n")}; }
};

TEST(JsonReader, ListsOfRecords)
{
    // list needs the key to hold a list; listOrEmpty turns null and absent into an empty list but
    // still refuses the object under "o".
    const JsonObject o = obj(R"({"items":[{"id":"a","n":1},{"id":"b","n":2}],"empty":[],"n":null,"o":{}})");
    const auto items = o.list("items", &Pair::fromJson);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].id, "b");
    EXPECT_EQ(items[1].n, 2);
    EXPECT_TRUE(o.list("empty", &Pair::fromJson).isEmpty());
    EXPECT_TRUE(o.listOrEmpty("n", &Pair::fromJson).isEmpty());
    EXPECT_TRUE(o.listOrEmpty("absent", &Pair::fromJson).isEmpty());
    EXPECT_EQ(failureKind([&] { o.list("absent", &Pair::fromJson); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.list("n", &Pair::fromJson); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.listOrEmpty("o", &Pair::fromJson); }), JsonError::Kind::Type);
}

TEST(JsonReader, OneBadElementFailsTheListAndTheErrorNamesThePath)
{
    // In "items" the second n is 2.0, which is no JSON integer; in "x" the second element is 3 and
    // no object. Indexes count from zero, so the errors name items[1].n and x[1]. The good first
    // element does not save the read.
    const JsonObject o = obj(R"({"items":[{"id":"a","n":1},{"id":"b","n":2.0}],"x":[{"id":"a","n":1},3]})");
    const std::string text = failureText([&] { o.list("items", &Pair::fromJson); });
    EXPECT_NE(text.find("items[1].n"), std::string::npos) << text;
    EXPECT_EQ(text.find("2.0"), std::string::npos) << text; // never the value
    EXPECT_NE(failureText([&] { o.list("x", &Pair::fromJson); }).find("x[1]"), std::string::npos);
}

TEST(JsonReader, NestedRecordsAndTextLists)
{
    // The path is given even where the key is absent: "bad" has no n, and the error says bad.n.
    // optionalRecord gives none for null but throws on a list, and a text list fails on an element
    // of another kind, here m[1].
    const JsonObject o = obj(R"({"p":{"id":"z","n":5},"bad":{"id":"z"},"l":["a","b"],"m":["a",1],"n":null})");
    EXPECT_EQ(o.record("p", &Pair::fromJson).n, 5);
    EXPECT_EQ(o.optionalRecord("n", &Pair::fromJson).has_value(), false);
    EXPECT_NE(failureText([&] { o.record("bad", &Pair::fromJson); }).find("bad.n"), std::string::npos);
    EXPECT_EQ(failureKind([&] { o.optionalRecord("l", &Pair::fromJson); }), JsonError::Kind::Type);
    EXPECT_EQ(o.requiredStringList("l"), QStringList({"a", "b"}));
    EXPECT_TRUE(o.stringListOrEmpty("n").isEmpty());
    EXPECT_NE(failureText([&] { o.stringListOrEmpty("m"); }).find("m[1]"), std::string::npos);
}

// Validation follows the rules of the reads: the optional form forgives null and absence but not a
// wrong kind, so 3.5 is refused as a whole number.
TEST(JsonReader, ValidatedKeysAreCheckedForTheirKind)
{
    const JsonObject o = obj(R"({"t":"x","i":3,"r":3.5,"n":null})");
    EXPECT_NO_THROW(o.validateRequired("t", JsonType::Text));
    EXPECT_NO_THROW(o.validateRequired("i", JsonType::WholeNumber));
    EXPECT_NO_THROW(o.validateRequired("r", JsonType::Number));
    EXPECT_NO_THROW(o.validateOptional("n", JsonType::Text));
    EXPECT_NO_THROW(o.validateOptional("absent", JsonType::WholeNumber));
    EXPECT_EQ(failureKind([&] { o.validateRequired("n", JsonType::Text); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.validateRequired("absent", JsonType::Text); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.validateOptional("r", JsonType::WholeNumber); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.validateOptional("i", JsonType::Text); }), JsonError::Kind::Type);
}

TEST(JsonReader, IsoDateTimes)
{
    // Tests run with TZ=Europe/Paris.
    struct Case {
        const char* text;
        const char* utc; // expected instant in UTC, or nullptr when it must not parse
        bool zoned;
        const char* written = nullptr; // the wall clock AsWritten keeps, when zoned
    };
    // An offset is subtracted to reach UTC: 18:00+02:00 is 16:00Z and 18:00-0130 is 19:30Z. A text
    // without one is Paris time, two hours ahead in June and one in January; a date alone means
    // local midnight, hence 22:00Z the day before. Digits past the millisecond are dropped.
    // Refused are impossible dates and hours, trailing text, a dot without digits and one-digit
    // months.
    const Case cases[] = {
        {"2025-06-01T18:00:00Z", "2025-06-01T18:00:00.000Z", true, "2025-06-01T18:00:00"},
        {"2025-06-01T18:00:00.123456Z", "2025-06-01T18:00:00.123Z", true, "2025-06-01T18:00:00"},
        {"2025-06-01 18:00:00+02:00", "2025-06-01T16:00:00.000Z", true, "2025-06-01T18:00:00"},
        {"2025-06-01T18:00-0130", "2025-06-01T19:30:00.000Z", true, "2025-06-01T18:00:00"},
        {"2025-01-15T10:00:00+01", "2025-01-15T09:00:00.000Z", true, "2025-01-15T10:00:00"},
        {"2025-01-15T00:30:00+02:00", "2025-01-14T22:30:00.000Z", true, "2025-01-15T00:30:00"},
        {"2025-06-01T18:00:00", "2025-06-01T16:00:00.000Z", false}, // local (summer)
        {"2025-01-15T18:00:00", "2025-01-15T17:00:00.000Z", false}, // local (winter)
        {"2025-03-30T02:30:00", "2025-03-30T01:30:00.000Z", false}, // skipped hour: 03:30 CEST
        {"2025-06-01", "2025-05-31T22:00:00.000Z", false},
        {"soon", nullptr, false},
        {"demain", nullptr, false},
        {"", nullptr, false},
        {"2025-13-01T00:00:00Z", nullptr, false},
        {"2025-02-30", nullptr, false},
        {"2025-06-01T25:00:00Z", nullptr, false},
        {"2025-06-01T18:00:00Zjunk", nullptr, false},
        {"2025-06-01T18:00:00.Z", nullptr, false},
        {"2025-6-1", nullptr, false},
    };
    for (const auto& c : cases) {
        const auto written = parseIsoDateTime(c.text, DateZone::AsWritten);
        const auto local = parseIsoDateTime(c.text, DateZone::ToLocal);
        if (!c.utc) {
            EXPECT_FALSE(written.has_value() || local.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(written && local) << c.text;
        EXPECT_EQ(local->toUTC().toString(Qt::ISODateWithMs), QString(c.utc)) << c.text;
        // QDateTime compares instants, so values with different offsets and wall clocks are equal
        // here.
        EXPECT_EQ(*written, *local) << c.text; // same instant
        EXPECT_EQ(local->timeSpec(), Qt::LocalTime) << c.text;
        // AsWritten keeps the clock of the text's own offset; with no offset there is nothing to
        // keep, and the result is local time.
        if (c.zoned)
            EXPECT_EQ(written->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), QString(c.written)) << c.text;
        else
            EXPECT_EQ(written->timeSpec(), Qt::LocalTime) << c.text;
    }
    // The viewer's clock in Paris: summer, winter, and an offset that crosses midnight.
    const struct {
        const char* text;
        const char* paris;
    } clocks[] = {
        {"2025-06-01T18:00:00Z", "01/06/2025 20:00"},
        {"2025-06-01T18:00:00+02:00", "01/06/2025 18:00"},
        {"2025-01-15T18:00:00+02:00", "15/01/2025 17:00"},
        {"2025-01-15T00:30:00+02:00", "14/01/2025 23:30"},
        {"2025-01-14T23:30:00-05:00", "15/01/2025 05:30"},
    };
    // The last row, 23:30-05:00 on 14 January, is 04:30Z on the 15th and 05:30 in Paris, so the
    // date changes with the clock.
    for (const auto& c : clocks)
        EXPECT_EQ(parseIsoDateTime(c.text, DateZone::ToLocal)->toString(QStringLiteral("dd/MM/yyyy HH:mm")),
            QString(c.paris))
            << c.text;
}

TEST(JsonReader, StrictAndLenientDateKeys)
{
    // Strict reads throw Type for a value that is no text, null included, and Format for a text
    // that does not parse as a date. lenientDateTime gives none in both cases.
    const JsonObject o = obj(R"({"d":"2025-06-01T18:00:00Z","bad":"soon","n":null,"num":20250601,"t":true})");
    EXPECT_EQ(o.requiredDateTime("d", DateZone::ToLocal).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(failureKind([&] { o.requiredDateTime("bad", DateZone::ToLocal); }), JsonError::Kind::Format);
    EXPECT_EQ(failureKind([&] { o.requiredDateTime("n", DateZone::ToLocal); }), JsonError::Kind::Type);
    EXPECT_EQ(failureKind([&] { o.requiredDateTime("num", DateZone::ToLocal); }), JsonError::Kind::Type);
    EXPECT_EQ(o.optionalDateTime("n", DateZone::ToLocal), std::nullopt);
    EXPECT_EQ(failureKind([&] { o.optionalDateTime("bad", DateZone::ToLocal); }), JsonError::Kind::Format);
    EXPECT_TRUE(o.lenientDateTime("d", DateZone::ToLocal).has_value());
    for (const char* k : {"bad", "n", "num", "t", "absent"})
        EXPECT_EQ(o.lenientDateTime(k, DateZone::ToLocal), std::nullopt) << k;
}

TEST(JsonReader, CursorsOutliveTheirDocumentAndConvertToUntypedMaps)
{
    JsonArray channels;
    {
        // The document is gone when this block ends, so the array must keep the parsed data alive
        // for the reads below.
        channels = JsonDocument::parse(R"({"channels":[{"z":1,"a":[true,null,"x",2.5]}]})")
                       .object()
                       .requiredArray("channels");
    }
    ASSERT_EQ(channels.size(), 1u);
    const nlohmann::ordered_json channel = (*channels.begin()).toOrderedJson();
    EXPECT_EQ(channel.dump(), R"({"z":1,"a":[true,null,"x",2.5]})"); // server's key order
    // With a repeated key the first value wins, and the conversion agrees with the read.
    const JsonObject twice = obj(R"({"k":"first","k":"second"})");
    EXPECT_EQ(twice.requiredString("k"), "first");
    EXPECT_EQ(twice.toOrderedJson().dump(), R"({"k":"first"})");
}
