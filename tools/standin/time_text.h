#pragma once

// Instants of the stand-in and their ISO-8601 texts.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// 2025-06-01T18:00:00.000Z
std::string isoUtc(TimePoint t);
// 2025-06-01
std::string isoDate(TimePoint t);
// Calendar date, optional "T"/" " and hh:mm[:ss[.fraction]], optional "Z" or
// ±hh[:mm]; a text without zone is taken as UTC. None when it does not parse.
std::optional<TimePoint> parseIso(std::string_view text);
// The last local midnight at or before t (TZ of the process).
TimePoint localMidnight(TimePoint t);
std::int64_t unixSeconds(TimePoint t);
std::int64_t unixMillis(TimePoint t);

} // namespace standin
