/*
 * Converts between time points and the text or numbers used in answers and tokens. Output is in
 * UTC, and parseIso reads text without an offset as UTC too; only localMidnight depends on the
 * machine's time zone. The functions share no state, and parseIso reports bad text by returning
 * nullopt rather than throwing.
 */
#include "time_text.h"

#include <cstdio>
#include <ctime>

namespace standin {

namespace {

std::tm utcParts(TimePoint t)
{
    const std::time_t secs = Clock::to_time_t(t);
    // gmtime_r fills this local struct, where gmtime would use a static one shared between worker
    // threads.
    std::tm parts{};
    gmtime_r(&secs, &parts);
    return parts;
}

// Reads exactly count digits, with no sign or blank allowed, and returns false if the text ends
// too soon. value may hold a partial number after a failure, so callers use it only on success.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string isoUtc(TimePoint t)
{
    const auto parts = utcParts(t);
    const auto ms = std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
        parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
        static_cast<int>(ms < 0 ? ms + 1000 : ms));
    return buffer;
}

std::string isoDate(TimePoint t)
{
    const auto parts = utcParts(t);
    char buffer[32];
    std::snprintf(
        buffer, sizeof buffer, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return buffer;
}

std::optional<TimePoint> parseIso(std::string_view text)
{
    std::tm parts{};
    int year = 0, month = 0, day = 0;
    // The length is tested before positions 4 and 7 are read, so short text is refused without
    // reading past its end.
    if (!digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    long long micros = 0;
    std::size_t at = 10;
    // The time is optional, and so are its seconds: a date alone means midnight.
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        if (!digits(text, at + 1, 2, hour) || text.size() < at + 6 || text[at + 3] != ':' ||
            !digits(text, at + 4, 2, minute))
            return std::nullopt;
        at += 6;
        if (at < text.size() && text[at] == ':') {
            if (!digits(text, at + 1, 2, second))
                return std::nullopt;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                ++at;
                // The first decimal is worth 100000 microseconds: ".25" adds 200000 and 50000.
                // After six digits the scale is 0, so further digits are read but add nothing.
                long long scale = 100000;
                const std::size_t first = at;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                    micros += (text[at] - '0') * scale;
                    scale /= 10;
                    ++at;
                }
                if (at == first)
                    return std::nullopt;
            }
        }
    }
    long offsetSeconds = 0;
    if (at < text.size()) {
        if (text[at] == 'Z') {
            ++at;
        } else if (text[at] == '+' || text[at] == '-') {
            const int sign = text[at] == '-' ? -1 : 1;
            int oh = 0, om = 0;
            if (!digits(text, at + 1, 2, oh))
                return std::nullopt;
            // Moves past the sign and two hour digits. The colon and minutes may be absent, so
            // +02, +0230 and +02:30 are all read.
            at += 3;
            if (at < text.size() && text[at] == ':')
                ++at;
            if (at < text.size()) {
                if (!digits(text, at, 2, om))
                    return std::nullopt;
                at += 2;
            }
            // -05:30 gives -(18000 + 1800) = -19800 seconds.
            offsetSeconds = sign * (oh * 3600L + om * 60L);
        }
    }
    // Text left over after the last part read makes the whole value invalid. Second 60 is let
    // through for leap seconds.
    if (at != text.size() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the parts as UTC whatever the local zone, and subtracting the offset gives the
    // true instant: 12:00+02:00 becomes 10:00 UTC.
    const std::time_t secs = timegm(&parts) - offsetSeconds;
    return Clock::from_time_t(secs) + std::chrono::microseconds(micros);
}

TimePoint localMidnight(TimePoint t)
{
    const std::time_t secs = Clock::to_time_t(t);
    std::tm parts{};
    localtime_r(&secs, &parts);
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // Lets mktime work out whether summer time applies at midnight. Keeping the flag of t would
    // shift the result by an hour on days when the clocks change.
    parts.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&parts));
}

std::int64_t unixSeconds(TimePoint t)
{
    return std::chrono::duration_cast<seconds>(t.time_since_epoch()).count();
}

std::int64_t unixMillis(TimePoint t)
{
    return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count();
}

} // namespace standin
