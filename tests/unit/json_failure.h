#pragma once
// Small helpers for the records' table tests: an object from text, and the
// kind of JsonError a read throws.
#include "utils/json_reader.h"

#include <functional>
#include <optional>
#include <string_view>

namespace velmora::test {

inline JsonObject obj(std::string_view text)
{
    return JsonDocument::parse(text).object();
}

// The kind of JsonError that `f` throws; none when it reads.
inline std::optional<JsonError::Kind> failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const JsonError& e) {
        return e.kind();
    }
    return std::nullopt;
}

inline constexpr auto Type = JsonError::Kind::Type;
inline constexpr auto Format = JsonError::Kind::Format;

} // namespace velmora::test
