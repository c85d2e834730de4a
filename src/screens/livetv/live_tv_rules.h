#pragma once
// The decisions of the live-TV screen and its programme guide, free of any
// view: channel categories, the https rule, the current programme and the
// guide's geometry on its twelve-hour window.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velmora::livetv {

// The chips in display order; "Toutes" is no filter.
const QStringList& categoryNames();
QString categoryOf(const QVariantMap& channel);
// Every channel for "Toutes", else those of that category, in the given order.
QVariantList channelsOf(const QVariantList& channels, const QString& category);
// "Toutes" and each category that at least one channel maps to, in display order.
QStringList chipsFor(const QVariantList& channels);

// True only for an address that parses with the https scheme (any case).
bool isHttpsAddress(const QString& address);

// A value in its text form; absent (or null) gives an empty text.
QString textOf(const QVariant& value);
// An ISO-8601 date-time in local time; a text without zone is local time.
std::optional<QDateTime> parseTime(const QVariant& value);
// "09:05"
QString clockText(const QDateTime& time);

// The first programme on the air at now (start <= now < end), if any.
std::optional<QVariantMap> currentProgramme(const QVariantMap& channel, const QDateTime& now);
// "20:45 · Journal", or "Programme non renseigné" without a current programme.
QString programmeLine(const QVariantMap& channel, const QDateTime& now);

int gridColumns(double width);

// The guide's window: 24 slots of 30 minutes, 132 px each.
inline constexpr int kSlotSeconds = 1800;
inline constexpr int kSlots = 24;
inline constexpr qint64 kWindowSeconds = qint64(kSlotSeconds) * kSlots;
inline constexpr double kSlotWidth = 132;
inline constexpr double kTimeAreaWidth = kSlotWidth * kSlots;

// The window start for now: the current hour, at minute 30 or 0.
QDateTime windowStartFor(const QDateTime& now);
// x of an instant at or after the window start (whole seconds).
double xOf(const QDateTime& time, const QDateTime& windowStart);

struct GuideBlock {
    double left = 0;
    double width = 0; // after the inset
    bool secondLine = false;
    bool onAir = false;
    QDateTime start; // unclipped
    QDateTime end;
};
// The block of a programme in the window, or none when it draws nothing:
// outside the window, bad times, narrower than 2 px, or no width left after
// the 4 px inset.
std::optional<GuideBlock> guideBlock(
    const QVariant& programme, const QDateTime& windowStart, const QDateTime& now);

} // namespace velmora::livetv
