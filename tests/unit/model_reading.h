/*
 * Runs a table of edits against a record's static fromJson. runRows copies the base object for
 * each row, applies the row's edit and passes the copy to readAs, then compares outcomes by name
 * so that a mismatch prints as words. readAs turns a thrown JsonError into a value, so a row that
 * fails to read doesn't stop the rows after it.
 */
#pragma once

// Helpers for table tests of the records' fromJson: build an object, change
// one key, read it and look at the outcome.

#include "utils/json_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace velmora::test {

using Json = nlohmann::ordered_json;

enum class Outcome { Reads, TypeError, FormatError, SyntaxError };

inline std::string outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Reads:
        return "reads";
    case Outcome::TypeError:
        return "type error";
    case Outcome::FormatError:
        return "format error";
    case Outcome::SyntaxError:
        return "syntax error";
    }
    return "?";
}

template <typename T>
struct Read {
    Outcome outcome = Outcome::Reads;
    std::optional<T> value;
    std::string error;
};

template <typename T>
Read<T> readAs(const Json& json)
{
    Read<T> r;
    try {
        // Goes through text so that JsonDocument does the parsing: a double 61.0 is dumped as
        // "61.0" and stays distinct from the integer 61.
        r.value = T::fromJson(JsonDocument::parse(json.dump()).object());
    } catch (const JsonError& e) {
        r.error = e.what();
        r.outcome = e.kind() == JsonError::Kind::Type ? Outcome::TypeError
            : e.kind() == JsonError::Kind::Format     ? Outcome::FormatError
                                                      : Outcome::SyntaxError;
    }
    return r;
}

// One row: a change to a valid object, what reading it gives, and checks on the record.
template <typename T>
struct Row {
    const char* name;
    std::function<void(Json&)> edit;
    Outcome outcome;
    std::function<void(const T&)> check = {};
};

template <typename T>
void runRows(const Json& base, const std::vector<Row<T>>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Json json = base;
        if (row.edit)
            row.edit(json);
        const Read<T> r = readAs<T>(json);
        EXPECT_EQ(outcomeName(r.outcome), outcomeName(row.outcome)) << r.error;
        // A failed read leaves value empty, so rows that expect an error need no check.
        if (r.value && row.check)
            row.check(*r.value);
    }
}

inline std::function<void(Json&)> drop(std::string key)
{
    // The key is captured by value because the edit runs long after drop has returned.
    return [key](Json& j) { j.erase(key); };
}

inline std::function<void(Json&)> set(std::string key, Json value)
{
    return [key, value](Json& j) { j[key] = value; };
}

} // namespace velmora::test
