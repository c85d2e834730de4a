#pragma once

// Strict reader for the servers' JSON answers, on simdjson. Every record's
// fromJson reads through it, so "required", "text or none", "0 when missing",
// "false when missing", "list must be an array" and the date rules live here
// once. A failure throws JsonError, whose text names the key, never the value.
//
//   JsonObject o = JsonDocument::parse(bytes).object();
//   QString id = o.requiredString("id");
//   QList<LibraryItem> items = o.list("items", &LibraryItem::fromJson);
//
// Cursors (JsonValue, JsonObject, JsonArray) are small values that share the
// parsed document, so they stay valid after the JsonDocument they came from is
// gone. Nothing is copied out of the document but the texts asked for.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora {

class JsonError : public std::exception {
public:
    enum class Kind {
        Syntax, // the bytes are no JSON text (bad UTF-8 included)
        Type, // a key is missing, null or of another kind
        Format, // a text that must be a date-time does not parse
    };

    // Why a syntax error was raised, for callers that word it themselves.
    enum class Cause {
        Other,
        BadUtf8,
        Empty,
        TooDeep, // nesting past the reader's depth limit
        BadNumber, // a malformed number, or one beyond a double such as 1e400
    };

    JsonError(Kind kind, std::string detail, std::string path = {});
    JsonError(Cause cause, std::string detail);

    Kind kind() const noexcept { return kind_; }
    Cause cause() const noexcept { return cause_; }
    // Where it failed, e.g. items[3].seasons[0].episodeNumber; empty for the root.
    const std::string& path() const noexcept { return path_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // Context added while the exception climbs out of nested records.
    void prependKey(std::string_view key);
    void prependIndex(std::size_t index);

private:
    void rebuild();

    Kind kind_;
    Cause cause_ = Cause::Other;
    std::string detail_;
    std::string path_;
    std::string what_;
};

// What a key must hold, for keys that are validated but not kept.
enum class JsonType {
    Text,
    WholeNumber, // a JSON integer: 2010.0 is not one
    Number, // any JSON number
    Flag,
    Object,
    List,
};

// A text with "Z" or an offset is an instant, one without is local wall time.
// ToLocal: the instant in the viewer's local time, for times shown on a clock.
// AsWritten: the same instant carrying the text's own offset, so that date()
// and time() give the fields as written; for calendar days such as air dates.
enum class DateZone { AsWritten, ToLocal };

// ISO-8601 calendar date, optionally "T" or " " and hh:mm[:ss[.fraction]],
// optionally "Z" or ±hh[:mm] / ±hhmm. None when the text is not one.
std::optional<QDateTime> parseIsoDateTime(std::string_view text, DateZone zone);

class JsonObject;
class JsonArray;

namespace json_detail {
struct Store;
// One simdjson element, held opaquely so that this header stays small.
struct Node {
    alignas(8) unsigned char raw[16] = {};
};
} // namespace json_detail

class JsonValue {
public:
    enum class Kind { Null, Flag, Integer, Real, Text, List, Object };

    JsonValue() = default;

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    // Each throws a type error naming `what` (a key or a path) on another kind.
    QString toText(std::string_view what = {}) const;
    std::string_view toTextView(std::string_view what = {}) const; // valid while the document lives
    qint64 toWholeNumber(std::string_view what = {}) const;
    double toNumber(std::string_view what = {}) const;
    qint64 toTruncated(std::string_view what = {}) const;
    bool toFlag(std::string_view what = {}) const;
    JsonObject toObject(std::string_view what = {}) const;
    JsonArray toArray(std::string_view what = {}) const;

    // The untyped form, for answers kept as maps from key to JSON value.
    nlohmann::ordered_json toOrderedJson() const;

protected:
    friend class JsonDocument;
    friend class JsonObject;
    friend class JsonArray;
    JsonValue(std::shared_ptr<const json_detail::Store> store, json_detail::Node node)
        : store_(std::move(store))
        , node_(node)
    { }

    std::shared_ptr<const json_detail::Store> store_;
    json_detail::Node node_;
};

class JsonArray : public JsonValue {
public:
    JsonArray() = default;

    std::size_t size() const;
    bool isEmpty() const { return size() == 0; }

    class Iterator {
    public:
        JsonValue operator*() const { return JsonValue(array_->store_, node_); }
        Iterator& operator++();
        bool operator==(const Iterator& other) const;
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        friend class JsonArray;
        Iterator(const JsonArray* array, json_detail::Node node)
            : array_(array)
            , node_(node)
        { }
        const JsonArray* array_;
        json_detail::Node node_;
    };
    Iterator begin() const;
    Iterator end() const;

    // Every element read as an object by `fromJson`; one failure fails all,
    // with the element's index in the error's path.
    template <typename F>
    auto records(F&& fromJson) const -> QList<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>;

    // Every element must be a text.
    QStringList texts() const;

private:
    friend class JsonValue;
    friend class JsonObject;
    JsonArray(std::shared_ptr<const json_detail::Store> store, json_detail::Node node)
        : JsonValue(std::move(store), node)
    { }
    // Reads element `node` as an object into `cursor` (reused across elements).
    void elementAsObject(json_detail::Node node, std::size_t index, JsonObject& cursor) const;
};

class JsonObject : public JsonValue {
public:
    JsonObject() = default;

    // The key's value, null included; none when the key is absent.
    std::optional<JsonValue> find(std::string_view key) const;
    // Present and not null.
    bool has(std::string_view key) const;

    // Texts
    QString requiredString(std::string_view key) const;
    std::optional<QString> optionalString(std::string_view key) const;
    QString stringOr(std::string_view key, const QString& fallback) const;

    // Whole numbers (JSON integers only)
    qint64 requiredInt(std::string_view key) const;
    std::optional<qint64> optionalInt(std::string_view key) const;
    qint64 intOrZero(std::string_view key) const;

    // Any number, as a real or truncated toward zero
    double requiredNumber(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    qint64 requiredTruncated(std::string_view key) const;
    std::optional<qint64> optionalTruncated(std::string_view key) const;
    qint64 truncatedOrZero(std::string_view key) const;

    // Flags
    bool requiredBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    bool boolOr(std::string_view key, bool fallback) const;
    bool boolOrFalse(std::string_view key) const { return boolOr(key, false); }
    // Never fails: true only for JSON true.
    bool isTrue(std::string_view key) const;

    // Nested objects
    JsonObject requiredObject(std::string_view key) const;
    std::optional<JsonObject> optionalObject(std::string_view key) const;
    template <typename F>
    auto record(std::string_view key, F&& fromJson) const
        -> std::decay_t<std::invoke_result_t<F&, const JsonObject&>>;
    template <typename F>
    auto optionalRecord(std::string_view key, F&& fromJson) const
        -> std::optional<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>;

    // Lists: `list` must be an array (missing fails); `listOrEmpty` reads a
    // missing or null key as the empty list. Each element goes through fromJson.
    JsonArray requiredArray(std::string_view key) const;
    JsonArray arrayOrEmpty(std::string_view key) const;
    template <typename F>
    auto list(std::string_view key, F&& fromJson) const
        -> QList<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>;
    template <typename F>
    auto listOrEmpty(std::string_view key, F&& fromJson) const
        -> QList<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>;
    QStringList requiredStringList(std::string_view key) const;
    QStringList stringListOrEmpty(std::string_view key) const;

    // Date-times. Strict: missing or null fails (required) or is none
    // (optional), another kind is a type error, a bad text a format error.
    // Lenient never fails: anything but a parsable text is none.
    QDateTime requiredDateTime(std::string_view key, DateZone zone) const;
    std::optional<QDateTime> optionalDateTime(std::string_view key, DateZone zone) const;
    std::optional<QDateTime> lenientDateTime(std::string_view key, DateZone zone) const;

    // Keys validated but not kept.
    void validateRequired(std::string_view key, JsonType type) const;
    void validateOptional(std::string_view key, JsonType type) const;

private:
    friend class JsonValue;
    friend class JsonArray;
    friend class JsonDocument;
    JsonObject(std::shared_ptr<const json_detail::Store> store, json_detail::Node node)
        : JsonValue(std::move(store), node)
    { }
    // Present and not null: fills `out`. Absent or null: false, or a type
    // error when `required`.
    bool lookupNode(std::string_view key, bool required, json_detail::Node& out) const;
    json_detail::Node requiredNode(std::string_view key) const;
};

class JsonDocument {
public:
    // Nesting deeper than this (arrays and objects) is a syntax error.
    static constexpr std::size_t maxDepth = 1024;

    // Throws a syntax error for bytes that are no JSON text or no valid UTF-8.
    static JsonDocument parse(std::string_view bytes);
    static JsonDocument parse(const QByteArray& bytes);
    static JsonDocument parse(const char* text) { return parse(std::string_view(text)); }

    JsonValue root() const;
    // The root, which must be an object (a type error otherwise).
    JsonObject object() const;
    // The root, which must be an array.
    JsonArray array() const;

private:
    JsonDocument(std::shared_ptr<const json_detail::Store> store, json_detail::Node root)
        : store_(std::move(store))
        , root_(root)
    { }
    std::shared_ptr<const json_detail::Store> store_;
    json_detail::Node root_;
};

// ---- templates ----

template <typename F>
auto JsonArray::records(F&& fromJson) const
    -> QList<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>
{
    using Record = std::decay_t<std::invoke_result_t<F&, const JsonObject&>>;
    QList<Record> out;
    out.reserve(static_cast<qsizetype>(size()));
    JsonObject cursor;
    std::size_t index = 0;
    for (auto it = begin(), stop = end(); it != stop; ++it, ++index) {
        elementAsObject(it.node_, index, cursor);
        try {
            out.emplace_back(fromJson(std::as_const(cursor)));
        } catch (JsonError& e) {
            e.prependIndex(index);
            throw;
        }
    }
    return out;
}

template <typename F>
auto JsonObject::record(std::string_view key, F&& fromJson) const
    -> std::decay_t<std::invoke_result_t<F&, const JsonObject&>>
{
    const JsonObject nested = requiredObject(key);
    try {
        return fromJson(nested);
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

template <typename F>
auto JsonObject::optionalRecord(std::string_view key, F&& fromJson) const
    -> std::optional<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>
{
    const std::optional<JsonObject> nested = optionalObject(key);
    if (!nested)
        return std::nullopt;
    try {
        return fromJson(*nested);
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

template <typename F>
auto JsonObject::list(std::string_view key, F&& fromJson) const
    -> QList<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>
{
    const JsonArray array = requiredArray(key);
    try {
        return array.records(fromJson);
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

template <typename F>
auto JsonObject::listOrEmpty(std::string_view key, F&& fromJson) const
    -> QList<std::decay_t<std::invoke_result_t<F&, const JsonObject&>>>
{
    const JsonArray array = arrayOrEmpty(key);
    try {
        return array.records(fromJson);
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

} // namespace velmora
