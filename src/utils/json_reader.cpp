/*
 * Parses JSON bytes into a simdjson document held on the heap and hands out typed cursors onto it.
 * A cursor pairs a shared owner of the document with a 16-byte node, which is turned back into a
 * simdjson element when it is read. Object getters pass through lookupNode, which treats null like
 * an absent key, then through a conversion that throws JsonError on the wrong kind. As an error
 * climbs out of nested reads, each level puts its key or index in front of the path. A cursor
 * without a document reads as null, or as an empty list or object.
 */
#include "utils/json_reader.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstring>

namespace velmora {

namespace json_detail {
// Elements refer to this document by address, so it stays at one place on the heap and each cursor
// shares its ownership.
struct Store {
    simdjson::dom::document document;
};
} // namespace json_detail

namespace {

using json_detail::Node;
using simdjson::dom::element;
using simdjson::dom::element_type;

// Node is a raw byte copy of an element, which is sound only while the sizes agree and the type is
// trivially copyable. These checks stop the build if a library update breaks that.
static_assert(sizeof(element) == sizeof(Node), "simdjson element layout changed");
static_assert(std::is_trivially_copyable_v<element>);
static_assert(JsonDocument::maxDepth == simdjson::DEFAULT_MAX_DEPTH, "the parsers keep their default depth");

// Copies bytes with memcpy instead of casting the pointer, which would break the aliasing rules.
Node toNode(const element& e)
{
    Node n;
    std::memcpy(n.raw, &e, sizeof(e));
    return n;
}

element toElement(const Node& n)
{
    element e;
    std::memcpy(static_cast<void*>(&e), n.raw, sizeof(e));
    return e;
}

// The key goes in as the initial path, which outer levels then extend. The value itself stays out
// of the message.
[[noreturn]] void typeError(std::string_view what, const char* expected)
{
    throw JsonError(JsonError::Kind::Type, std::string("expected ") + expected, std::string(what));
}

[[noreturn]] void missing(std::string_view key)
{
    throw JsonError(JsonError::Kind::Type, "missing or null", std::string(key));
}

const char* typeName(JsonType type)
{
    switch (type) {
    case JsonType::Text:
        return "a text";
    case JsonType::WholeNumber:
        return "a whole number";
    case JsonType::Number:
        return "a number";
    case JsonType::Flag:
        return "a flag";
    case JsonType::Object:
        return "an object";
    case JsonType::List:
        return "a list";
    }
    return "a value";
}

// simdjson reports UINT64 only for integers above the signed 64-bit range, so 9223372036854775808
// matches Number but not WholeNumber.
bool matches(element e, JsonType type)
{
    switch (type) {
    case JsonType::Text:
        return e.type() == element_type::STRING;
    case JsonType::WholeNumber:
        return e.type() == element_type::INT64;
    case JsonType::Number:
        return e.type() == element_type::INT64 || e.type() == element_type::UINT64 ||
            e.type() == element_type::DOUBLE;
    case JsonType::Flag:
        return e.type() == element_type::BOOL;
    case JsonType::Object:
        return e.type() == element_type::OBJECT;
    case JsonType::List:
        return e.type() == element_type::ARRAY;
    }
    return false;
}

QString textOf(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

qint64 truncate(double d, std::string_view what)
{
    // Drops the fraction toward zero, so -3.9 becomes -3. The range has to be tested before the
    // cast, because converting a double that does not fit is undefined behaviour.
    const double t = std::trunc(d);
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    if (!(t > -9223372036854775808.0 - 1.0 && t < 9223372036854775808.0))
        typeError(what, "a number within range");
    return static_cast<qint64>(t);
}

// Digits of a fixed count at `pos`; -1 when not all are digits.
int digits(std::string_view s, std::size_t pos, std::size_t count)
{
    // Callers may pass a position at or past the end; this test lets them do so without checking
    // the length first.
    if (pos + count > s.size())
        return -1;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Parsers for big answers are not kept: their buffers grow with the input.
constexpr std::size_t kReusedParserLimit = 1 << 20;

// A simdjson parser cannot serve two threads at once, hence one per thread. It keeps its work
// buffers between calls, while the parsed result goes into the caller's own document.
simdjson::dom::parser& sharedParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}

} // namespace

// ---- JsonError ----

JsonError::JsonError(Kind kind, std::string detail, std::string path)
    : kind_(kind)
    , detail_(std::move(detail))
    , path_(std::move(path))
{
    // The message is built ahead of time because what() is noexcept and returns a pointer into
    // what_. Whatever changes path_ has to call rebuild() again.
    rebuild();
}

JsonError::JsonError(Cause cause, std::string detail)
    : kind_(Kind::Syntax)
    , cause_(cause)
    , detail_(std::move(detail))
{
    rebuild();
}

// A dot separates two keys, but none goes before an index. From "episodeNumber", prependIndex(0)
// gives "[0].episodeNumber", and prependKey("seasons") then gives "seasons[0].episodeNumber".
void JsonError::prependKey(std::string_view key)
{
    std::string p(key);
    if (!path_.empty() && path_.front() != '[')
        p += '.';
    path_.insert(0, p);
    rebuild();
}

void JsonError::prependIndex(std::size_t index)
{
    std::string p = "[" + std::to_string(index) + "]";
    if (!path_.empty() && path_.front() != '[')
        p += '.';
    path_.insert(0, p);
    rebuild();
}

void JsonError::rebuild()
{
    const char* prefix = kind_ == Kind::Syntax ? "JSON syntax error"
        : kind_ == Kind::Type                  ? "JSON type error"
                                               : "JSON format error";
    what_ = prefix;
    if (!path_.empty())
        what_ += " at " + path_;
    what_ += ": " + detail_;
}

// ---- dates ----

std::optional<QDateTime> parseIsoDateTime(std::string_view s, DateZone zone)
{
    // yyyy-mm-dd
    const int year = digits(s, 0, 4);
    // The length test has to come before s[4] and s[7] are read. A text shorter than four
    // characters already fails through year.
    if (year < 0 || s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const int month = digits(s, 5, 2);
    const int day = digits(s, 8, 2);
    // digits() checks only the characters; QDate rejects impossible days such as 2024-02-30. A -1
    // from digits() just makes the date invalid.
    const QDate date(year, month, day);
    if (month < 0 || day < 0 || !date.isValid())
        return std::nullopt;

    std::size_t pos = 10;
    QTime time(0, 0);
    // Without a time the day starts at midnight, and any other character here is left to the zone
    // step. "2024-05-01Z" is therefore midnight UTC.
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
        ++pos;
        const int hour = digits(s, pos, 2);
        // Hours alone are not accepted: "T10" ends where the colon is required.
        if (hour < 0 || pos + 2 >= s.size() || s[pos + 2] != ':')
            return std::nullopt;
        const int minute = digits(s, pos + 3, 2);
        if (minute < 0)
            return std::nullopt;
        pos += 5;
        int second = 0;
        int msec = 0;
        if (pos < s.size() && s[pos] == ':') {
            second = digits(s, pos + 1, 2);
            if (second < 0)
                return std::nullopt;
            pos += 3;
            if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
                ++pos;
                const std::size_t start = pos;
                // The weight falls from 100 to 10, 1, then 0. So ".5" gives 500 ms and ".1239"
                // gives 100 + 20 + 3 = 123 ms, and a long fraction cannot overflow.
                int scale = 100;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    msec += (s[pos] - '0') * scale; // finer than a millisecond is dropped
                    scale /= 10;
                    ++pos;
                }
                // A separator with no digit after it is rejected.
                if (pos == start)
                    return std::nullopt;
            }
        }
        // Two digits can reach 99, so the ranges are tested here. Second 60 and hour 24 are
        // refused.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        time = QTime(hour, minute, second, msec);
    }

    // Unset means that the text names no zone and is local wall time, which differs from an offset
    // of 0, meaning UTC.
    std::optional<int> offsetSeconds;
    if (pos < s.size()) {
        const char c = s[pos];
        if (c == 'Z') {
            offsetSeconds = 0;
            ++pos;
        } else if (c == '+' || c == '-') {
            const int oh = digits(s, pos + 1, 2);
            if (oh < 0)
                return std::nullopt;
            pos += 3;
            int om = 0;
            // Minutes are optional and so is their colon: "+02", "+0230" and "+02:30" all pass,
            // but "+02:" fails because digits have to follow the colon.
            if (pos < s.size()) {
                if (s[pos] == ':')
                    ++pos;
                om = digits(s, pos, 2);
                if (om < 0)
                    return std::nullopt;
                pos += 2;
            }
            if (oh > 23 || om > 59)
                return std::nullopt;
            // The sign covers hours and minutes together: "-02:30" gives -(7200 + 1800) = -9000
            // seconds.
            offsetSeconds = (c == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        } else {
            return std::nullopt;
        }
    }
    // Leftover characters after the zone make the whole text invalid.
    if (pos != s.size())
        return std::nullopt;

    QDateTime result;
    if (offsetSeconds) {
        result = *offsetSeconds == 0 ? QDateTime(date, time, Qt::UTC)
                                     : QDateTime(date, time, Qt::OffsetFromUTC, *offsetSeconds);
        // The written time already includes the offset, so subtracting it gives UTC.
        if (!result.isValid()) // an offset beyond what Qt holds: keep the instant, in UTC
            result = QDateTime(date, time, Qt::UTC).addSecs(-*offsetSeconds);
    } else {
        result = QDateTime(date, time, Qt::LocalTime);
        if (!result.isValid()) {
            // A wall-clock time skipped by a spring-forward change: read it
            // with the offset in force just before, as clocks do.
            const int before = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
            // With +01:00 in force the day before, a skipped 02:30 is taken as 01:30 UTC, which
            // shows as 03:30 once the clocks are at +02:00.
            result = QDateTime(date, time, Qt::UTC).addSecs(-before).toLocalTime();
        }
    }
    if (!result.isValid())
        return std::nullopt;
    // The conversion can move the calendar day, which is why AsWritten skips it. A text without a
    // zone is local already.
    if (zone == DateZone::ToLocal)
        result = result.toLocalTime();
    return result;
}

// ---- JsonValue ----

JsonValue::Kind JsonValue::kind() const
{
    // A default-constructed value has no document and counts as null.
    if (!store_)
        return Kind::Null;
    switch (toElement(node_).type()) {
    case element_type::ARRAY:
        return Kind::List;
    case element_type::OBJECT:
        return Kind::Object;
    case element_type::INT64:
        return Kind::Integer;
    // Integers above the signed range still count as Integer here, though toWholeNumber refuses
    // them.
    case element_type::UINT64:
        return Kind::Integer;
    case element_type::DOUBLE:
        return Kind::Real;
    case element_type::STRING:
        return Kind::Text;
    case element_type::BOOL:
        return Kind::Flag;
    case element_type::NULL_VALUE:
        return Kind::Null;
    }
    return Kind::Null;
}

namespace {
// Conversions on a bare element: the getters below use them without touching
// the document's shared owner.
std::string_view textView(element e, std::string_view what)
{
    // The view points into the document's own text storage, so it lasts only as long as some
    // cursor or document keeps the store alive.
    std::string_view v;
    if (e.get_string().get(v) != simdjson::SUCCESS)
        typeError(what, "a text");
    return v;
}

qint64 wholeNumber(element e, std::string_view what)
{
    // Tested apart so that an integer too large for qint64 is reported as out of range, not as a
    // wrong kind.
    if (e.type() == element_type::UINT64)
        typeError(what, "a whole number within range");
    if (e.type() != element_type::INT64)
        typeError(what, "a whole number");
    // The unchecked read relies on the type test above.
    return e.get_int64().value_unsafe();
}

double number(element e, std::string_view what)
{
    switch (e.type()) {
    case element_type::INT64:
        // Integers beyond 2^53 may be rounded, since a double cannot hold each of them.
        return static_cast<double>(e.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<double>(e.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return e.get_double().value_unsafe();
    default:
        typeError(what, "a number");
    }
}

qint64 truncated(element e, std::string_view what)
{
    switch (e.type()) {
    case element_type::INT64:
        return e.get_int64().value_unsafe();
    // A UINT64 is above the qint64 maximum by definition, so it fails at once. typeError does not
    // return, so control cannot fall into the next case.
    case element_type::UINT64:
        typeError(what, "a number within range");
    case element_type::DOUBLE:
        return truncate(e.get_double().value_unsafe(), what);
    default:
        typeError(what, "a number");
    }
}

bool flag(element e, std::string_view what)
{
    if (e.type() != element_type::BOOL)
        typeError(what, "a flag");
    return e.get_bool().value_unsafe();
}
} // namespace

std::string_view JsonValue::toTextView(std::string_view what) const
{
    // The store has to be tested before toElement: a default cursor holds a zeroed node with no
    // document behind it, and reading its type would follow a null pointer. The other conversions
    // keep the same order.
    if (!store_)
        typeError(what, "a text");
    return textView(toElement(node_), what);
}

QString JsonValue::toText(std::string_view what) const
{
    return textOf(toTextView(what));
}

qint64 JsonValue::toWholeNumber(std::string_view what) const
{
    if (!store_)
        typeError(what, "a whole number");
    return wholeNumber(toElement(node_), what);
}

double JsonValue::toNumber(std::string_view what) const
{
    if (!store_)
        typeError(what, "a number");
    return number(toElement(node_), what);
}

qint64 JsonValue::toTruncated(std::string_view what) const
{
    if (!store_)
        typeError(what, "a number");
    return truncated(toElement(node_), what);
}

bool JsonValue::toFlag(std::string_view what) const
{
    if (!store_)
        typeError(what, "a flag");
    return flag(toElement(node_), what);
}

JsonObject JsonValue::toObject(std::string_view what) const
{
    // JsonObject's methods read the node as an object without checking again, so the kind is
    // settled here, before one is built.
    if (!store_ || toElement(node_).type() != element_type::OBJECT)
        typeError(what, "an object");
    return JsonObject(store_, node_);
}

JsonArray JsonValue::toArray(std::string_view what) const
{
    if (!store_ || toElement(node_).type() != element_type::ARRAY)
        typeError(what, "a list");
    return JsonArray(store_, node_);
}

namespace {
// Copies the subtree into an independent tree that no longer needs the document. The recursion is
// bounded by the parser's depth limit, and object keys keep their order in the text.
nlohmann::ordered_json toOrdered(element e)
{
    switch (e.type()) {
    case element_type::ARRAY: {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        simdjson::dom::array array;
        if (e.get_array().get(array) != simdjson::SUCCESS)
            return out;
        for (element child : array)
            out.push_back(toOrdered(child));
        return out;
    }
    case element_type::OBJECT: {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        simdjson::dom::object object;
        if (e.get_object().get(object) != simdjson::SUCCESS)
            return out;
        for (auto field : object) {
            // A repeated key keeps its first value, as the typed getters do.
            std::string key(field.key);
            // ordered_json searches its keys one by one, so the cost grows with the square of the
            // number of keys in an object.
            if (!out.contains(key))
                out[std::move(key)] = toOrdered(field.value);
        }
        return out;
    }
    case element_type::INT64:
        return e.get_int64().value_unsafe();
    // Large unsigned integers keep their exact value here, unlike in the qint64 getters.
    case element_type::UINT64:
        return e.get_uint64().value_unsafe();
    case element_type::DOUBLE:
        return e.get_double().value_unsafe();
    case element_type::STRING:
        return std::string(e.get_string().value_unsafe());
    case element_type::BOOL:
        return e.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
        return nullptr;
    }
    return nullptr;
}
} // namespace

nlohmann::ordered_json JsonValue::toOrderedJson() const
{
    if (!store_)
        return nullptr;
    return toOrdered(toElement(node_));
}

// ---- JsonArray ----

std::size_t JsonArray::size() const
{
    // A list without a document is empty; arrayOrEmpty depends on this for absent keys.
    if (!store_)
        return 0;
    // simdjson caps this count at 0xFFFFFF, so for a longer list it is a lower bound. It serves to
    // reserve space, while the loops stop by comparing iterators.
    return toElement(node_).get_array().value_unsafe().size();
}

namespace {
using ArrayIterator = simdjson::dom::array::iterator;
// Iterators go through Node by the same byte copy as elements, so they need the same guarantees.
static_assert(sizeof(ArrayIterator) == sizeof(Node));
static_assert(std::is_trivially_copyable_v<ArrayIterator>);

Node iteratorNode(const ArrayIterator& it)
{
    Node n;
    std::memcpy(n.raw, &it, sizeof(it));
    return n;
}
} // namespace

// An array iterator and an element are both a place on the document's tape,
// so one node serves for both.
JsonArray::Iterator JsonArray::begin() const
{
    // end() returns the same zeroed node, so the two compare equal and a loop over an empty list
    // does not run. The iterator points at this JsonArray, which has to outlive it.
    if (!store_)
        return Iterator(this, Node{});
    return Iterator(this, iteratorNode(toElement(node_).get_array().value_unsafe().begin()));
}

JsonArray::Iterator JsonArray::end() const
{
    if (!store_)
        return Iterator(this, Node{});
    return Iterator(this, iteratorNode(toElement(node_).get_array().value_unsafe().end()));
}

JsonArray::Iterator& JsonArray::Iterator::operator++()
{
    ArrayIterator it;
    std::memcpy(static_cast<void*>(&it), node_.raw, sizeof(it));
    // Stepping goes to the next sibling, passing over everything nested inside the current
    // element.
    ++it;
    node_ = iteratorNode(it);
    return *this;
}

bool JsonArray::Iterator::operator==(const Iterator& other) const
{
    // Compares the place in the document, not the JSON value: two equal numbers at different
    // positions are different iterators.
    return std::memcmp(node_.raw, other.node_.raw, sizeof(node_.raw)) == 0;
}

// Moves one cursor from element to element instead of building a new one each time. A reader that
// wants to keep an element has to copy the JsonObject, because the cursor it was given moves on.
void JsonArray::elementAsObject(Node node, std::size_t index, JsonObject& cursor) const
{
    if (toElement(node).type() != element_type::OBJECT) {
        JsonError error(JsonError::Kind::Type, "expected an object");
        // The error starts with no path, so a bad third element is reported as "[2]" until the
        // caller adds its key.
        error.prependIndex(index);
        throw error;
    }
    // Assigned only for the first element, which spares a reference-count update on each later
    // one.
    if (cursor.store_ != store_)
        cursor.store_ = store_;
    cursor.node_ = node;
}

QStringList JsonArray::texts() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(size()));
    std::size_t index = 0;
    for (auto it = begin(), stop = end(); it != stop; ++it, ++index) {
        try {
            // toText is called without a name, so its error has an empty path and the catch below
            // supplies the index.
            out.append((*it).toText());
        } catch (JsonError& e) {
            e.prependIndex(index);
            throw;
        }
    }
    return out;
}

// ---- JsonObject ----

std::optional<JsonValue> JsonObject::find(std::string_view key) const
{
    if (!store_)
        return std::nullopt;
    element value;
    // at_key scans the fields in order and stops at the first match, so a repeated key gives its
    // first value and each lookup costs time in proportion to the object's size.
    if (toElement(node_).get_object().value_unsafe().at_key(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return JsonValue(store_, toNode(value));
}

// The shared step behind the getters. On false `out` is left untouched, so callers have to test
// the result before using the node.
bool JsonObject::lookupNode(std::string_view key, bool required, Node& out) const
{
    if (store_) {
        element value;
        if (toElement(node_).get_object().value_unsafe().at_key(key).get(value) == simdjson::SUCCESS &&
            !value.is_null()) {
            out = toNode(value);
            return true;
        }
    }
    if (required)
        missing(key);
    return false;
}

Node JsonObject::requiredNode(std::string_view key) const
{
    Node node;
    // The result can be ignored: with required set, lookupNode either fills the node or throws.
    lookupNode(key, true, node);
    return node;
}

bool JsonObject::has(std::string_view key) const
{
    Node node;
    // The kind is not looked at: a key holding a value of an unexpected kind still counts as
    // present.
    return lookupNode(key, false, node);
}

QString JsonObject::requiredString(std::string_view key) const
{
    const element e = toElement(requiredNode(key));
    // Passing the key as the name makes it the error's path; the other getters do the same.
    return textOf(textView(e, key));
}

std::optional<QString> JsonObject::optionalString(std::string_view key) const
{
    Node node;
    // Only an absent or null key gives none. A value of another kind still throws, as in the other
    // optional getters.
    if (!lookupNode(key, false, node))
        return std::nullopt;
    return textOf(textView(toElement(node), key));
}

QString JsonObject::stringOr(std::string_view key, const QString& fallback) const
{
    Node node;
    // The fallback replaces an absent or null key, not an empty text, which is returned as it is.
    if (!lookupNode(key, false, node))
        return fallback;
    return textOf(textView(toElement(node), key));
}

qint64 JsonObject::requiredInt(std::string_view key) const
{
    const element e = toElement(requiredNode(key));
    return wholeNumber(e, key);
}

std::optional<qint64> JsonObject::optionalInt(std::string_view key) const
{
    Node node;
    if (!lookupNode(key, false, node))
        return std::nullopt;
    return wholeNumber(toElement(node), key);
}

qint64 JsonObject::intOrZero(std::string_view key) const
{
    // Zero stands for absent or null only; a text or a fraction under this key still throws.
    return optionalInt(key).value_or(0);
}

double JsonObject::requiredNumber(std::string_view key) const
{
    const element e = toElement(requiredNode(key));
    return number(e, key);
}

std::optional<double> JsonObject::optionalNumber(std::string_view key) const
{
    Node node;
    if (!lookupNode(key, false, node))
        return std::nullopt;
    return number(toElement(node), key);
}

qint64 JsonObject::requiredTruncated(std::string_view key) const
{
    const element e = toElement(requiredNode(key));
    // Accepts fractions where requiredInt would throw: 7.9 gives 7.
    return truncated(e, key);
}

std::optional<qint64> JsonObject::optionalTruncated(std::string_view key) const
{
    Node node;
    if (!lookupNode(key, false, node))
        return std::nullopt;
    return truncated(toElement(node), key);
}

qint64 JsonObject::truncatedOrZero(std::string_view key) const
{
    return optionalTruncated(key).value_or(0);
}

bool JsonObject::requiredBool(std::string_view key) const
{
    const element e = toElement(requiredNode(key));
    return flag(e, key);
}

std::optional<bool> JsonObject::optionalBool(std::string_view key) const
{
    Node node;
    if (!lookupNode(key, false, node))
        return std::nullopt;
    return flag(toElement(node), key);
}

bool JsonObject::boolOr(std::string_view key, bool fallback) const
{
    return optionalBool(key).value_or(fallback);
}

bool JsonObject::isTrue(std::string_view key) const
{
    Node node;
    if (!lookupNode(key, false, node))
        return false;
    const element e = toElement(node);
    // A number or the text "true" gives false without an error, unlike boolOr, which throws on
    // them.
    return e.type() == element_type::BOOL && e.get_bool().value_unsafe();
}

JsonObject JsonObject::requiredObject(std::string_view key) const
{
    const Node node = requiredNode(key);
    if (toElement(node).type() != element_type::OBJECT)
        typeError(key, "an object");
    // The nested cursor shares the store, so it stays usable after this object is gone.
    return JsonObject(store_, node);
}

std::optional<JsonObject> JsonObject::optionalObject(std::string_view key) const
{
    Node node;
    if (!lookupNode(key, false, node))
        return std::nullopt;
    if (toElement(node).type() != element_type::OBJECT)
        typeError(key, "an object");
    return JsonObject(store_, node);
}

JsonArray JsonObject::requiredArray(std::string_view key) const
{
    const Node node = requiredNode(key);
    if (toElement(node).type() != element_type::ARRAY)
        typeError(key, "a list");
    return JsonArray(store_, node);
}

JsonArray JsonObject::arrayOrEmpty(std::string_view key) const
{
    Node node;
    // The default JsonArray has no document and iterates as empty. A value that is present but not
    // a list is still an error.
    if (!lookupNode(key, false, node))
        return JsonArray();
    if (toElement(node).type() != element_type::ARRAY)
        typeError(key, "a list");
    return JsonArray(store_, node);
}

QStringList JsonObject::requiredStringList(std::string_view key) const
{
    // Kept outside the try because its errors already name the key; inside, the path would become
    // "tags.tags". Only errors from the elements, such as "[1]", still need the key in front,
    // giving "tags[1]".
    const JsonArray array = requiredArray(key);
    try {
        return array.texts();
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

QStringList JsonObject::stringListOrEmpty(std::string_view key) const
{
    const JsonArray array = arrayOrEmpty(key);
    try {
        return array.texts();
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

QDateTime JsonObject::requiredDateTime(std::string_view key, DateZone zone) const
{
    const element e = toElement(requiredNode(key));
    auto parsed = parseIsoDateTime(textView(e, key), zone);
    // A text that is no date-time is a Format error, so callers can tell it from a missing key or
    // a wrong kind.
    if (!parsed)
        throw JsonError(JsonError::Kind::Format, "expected an ISO-8601 date-time", std::string(key));
    return *parsed;
}

std::optional<QDateTime> JsonObject::optionalDateTime(std::string_view key, DateZone zone) const
{
    // Absent and null end here, so requiredDateTime can then fail only on the kind or the text.
    // The key is looked up twice.
    if (!has(key))
        return std::nullopt;
    return requiredDateTime(key, zone);
}

std::optional<QDateTime> JsonObject::lenientDateTime(std::string_view key, DateZone zone) const
{
    // Only a text can read as a date-time: the text form of any other value
    // (a number, a flag, a list, an object, null) is never an ISO-8601 date.
    Node node;
    if (!lookupNode(key, false, node))
        return std::nullopt;
    const element e = toElement(node);
    // Checked before the unchecked read below, and it returns none where textView would throw.
    if (e.type() != element_type::STRING)
        return std::nullopt;
    return parseIsoDateTime(e.get_string().value_unsafe(), zone);
}

void JsonObject::validateRequired(std::string_view key, JsonType type) const
{
    const element e = toElement(requiredNode(key));
    // Absent or null has already thrown in requiredNode, so this reports only a value of the wrong
    // kind.
    if (!matches(e, type))
        typeError(key, typeName(type));
}

void JsonObject::validateOptional(std::string_view key, JsonType type) const
{
    Node node;
    // An absent or null key passes; the kind is checked only when there is a value.
    if (lookupNode(key, false, node) && !matches(toElement(node), type))
        typeError(key, typeName(type));
}

// ---- JsonDocument ----

JsonDocument JsonDocument::parse(std::string_view bytes)
{
    // Created before parsing because root will refer to the document at this address. Moving the
    // shared pointer later does not move the document.
    auto store = std::make_shared<json_detail::Store>();
    element root;
    simdjson::error_code error;
    // Inputs up to 1,048,576 bytes use the thread's parser. The parser copies the input into a
    // padded buffer when needed, so the caller's bytes need no padding and may go away after the
    // call.
    if (bytes.size() <= kReusedParserLimit) {
        error = sharedParser().parse_into_document(store->document, bytes.data(), bytes.size()).get(root);
    } else {
        // This parser and its large buffers are freed at the end of the block; root stays valid
        // because it refers to the store's document.
        simdjson::dom::parser parser;
        error = parser.parse_into_document(store->document, bytes.data(), bytes.size()).get(root);
    }
    if (error != simdjson::SUCCESS) {
        const char* detail = error == simdjson::UTF8_ERROR ? "the bytes are not valid UTF-8"
            : error == simdjson::EMPTY                     ? "empty answer"
                                                           : simdjson::error_message(error);
        // Classifies the same error codes for callers that word the failure themselves; codes
        // without a category of their own become Other.
        const JsonError::Cause cause = error == simdjson::UTF8_ERROR ? JsonError::Cause::BadUtf8
            : error == simdjson::EMPTY                               ? JsonError::Cause::Empty
            : error == simdjson::DEPTH_ERROR                         ? JsonError::Cause::TooDeep
            : error == simdjson::NUMBER_ERROR                        ? JsonError::Cause::BadNumber
                                                                     : JsonError::Cause::Other;
        throw JsonError(cause, detail);
    }
    return JsonDocument(std::move(store), toNode(root));
}

JsonDocument JsonDocument::parse(const QByteArray& bytes)
{
    // The explicit length keeps embedded zero bytes in the input instead of ending the text there.
    return parse(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}

JsonValue JsonDocument::root() const
{
    return JsonValue(store_, root_);
}

JsonObject JsonDocument::object() const
{
    // The root has no key, so "answer" stands in as the path when it is of the wrong kind. Errors
    // from deeper reads do not carry it.
    return root().toObject("answer");
}

JsonArray JsonDocument::array() const
{
    return root().toArray("answer");
}

} // namespace velmora
