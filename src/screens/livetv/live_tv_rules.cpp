/*
 * Turns loosely typed channel and programme maps into categories, texts and guide geometry.
 * Channel categories are matched by word fragments, and both the chips and the filter rely on that
 * one mapping. Times pass through parseTime(), which gives local time or nothing, so entries with
 * missing or malformed times drop out of the current programme and the guide. The functions keep
 * no changing state, and the caller passes in the present time where it matters.
 */
#include "screens/livetv/live_tv_rules.h"

#include <QTimeZone>
#include <QUrl>

#include <array>

namespace velmora::livetv {

namespace {

// One category and the fragments that select it. Fragments must be lower case, since they are
// compared with lowered text, and unfilled slots are null. The name must also appear in
// categoryNames(), or its channels would have no chip.
struct CategoryRow {
    const char16_t* name;
    std::array<const char16_t*, 4> needles;
};

// Tested in order: the first row with a match wins.
const std::array<CategoryRow, 8> kRows = {{
    {u"Sport", {u"sport"}},
    {u"Cinéma", {u"cin", u"film", u"movie"}},
    {u"Informations", {u"info", u"news", u"actualit"}},
    {u"Jeunesse", {u"jeun", u"kid", u"enfant", u"anim"}},
    {u"Documentaires", {u"docu", u"découv", u"decouv"}},
    {u"Musique", {u"music", u"musique", u"radio"}},
    {u"Séries", {u"séri", u"serie"}},
    {u"Généralistes", {u"général", u"general", u"divert"}},
}};

} // namespace

const QStringList& categoryNames()
{
    static const QStringList names = {QStringLiteral("Toutes"), QStringLiteral("Sport"),
        QStringLiteral("Cinéma"), QStringLiteral("Informations"), QStringLiteral("Jeunesse"),
        QStringLiteral("Documentaires"), QStringLiteral("Musique"), QStringLiteral("Séries"),
        QStringLiteral("Généralistes"), QStringLiteral("Autres")};
    return names;
}

QString textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

QString categoryOf(const QVariantMap& channel)
{
    const QString value = textOf(channel.value(QStringLiteral("category"))).trimmed().toLower();
    // Row order settles texts that fit several rows: "Séries animées" contains "anim" and becomes
    // Jeunesse, because that row comes before Séries. Text that matches no row, an empty one
    // included, falls to Autres.
    for (const CategoryRow& row : kRows) {
        for (const char16_t* needle : row.needles) {
            if (needle && value.contains(QString::fromUtf16(needle)))
                return QString::fromUtf16(row.name);
        }
    }
    return QStringLiteral("Autres");
}

QVariantList channelsOf(const QVariantList& channels, const QString& category)
{
    if (category == QLatin1String("Toutes"))
        return channels;
    QVariantList out;
    for (const QVariant& channel : channels) {
        if (categoryOf(channel.toMap()) == category)
            out.append(channel);
    }
    return out;
}

QStringList chipsFor(const QVariantList& channels)
{
    QStringList present;
    for (const QVariant& channel : channels)
        present.append(categoryOf(channel.toMap()));
    QStringList out;
    // Walking the fixed name list, not the channels, gives the display order and shows each name
    // once.
    for (const QString& name : categoryNames()) {
        if (name == QLatin1String("Toutes") || present.contains(name))
            out.append(name);
    }
    return out;
}

bool isHttpsAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        !url.host().isEmpty();
}

std::optional<QDateTime> parseTime(const QVariant& value)
{
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

QString clockText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

std::optional<QVariantMap> currentProgramme(const QVariantMap& channel, const QDateTime& now)
{
    for (const QVariant& element : channel.value(QStringLiteral("programs")).toList()) {
        const QVariantMap programme = element.toMap();
        const auto start = parseTime(programme.value(QStringLiteral("startsAt")));
        const auto end = parseTime(programme.value(QStringLiteral("endsAt")));
        // The end is exclusive, so when one programme ends at 21:00 and the next starts then, only
        // the next is current at 21:00.
        if (start && end && *start <= now && now < *end)
            return programme;
    }
    return std::nullopt;
}

QString programmeLine(const QVariantMap& channel, const QDateTime& now)
{
    const auto programme = currentProgramme(channel, now);
    if (!programme)
        return QStringLiteral("Programme non renseigné");
    const QString title = textOf(programme->value(QStringLiteral("title")));
    // The start can be dereferenced because currentProgramme() returns only entries whose start
    // and end both parsed.
    const QString time = clockText(*parseTime(programme->value(QStringLiteral("startsAt"))));
    // A programme without a title still tells when it began.
    return title.isEmpty() ? time : time + QStringLiteral(" · ") + title;
}

int gridColumns(double width)
{
    // Limits are inclusive and tested from the widest down: 1050 gives 5 columns, 1049 gives 4.
    if (width >= 1400)
        return 6;
    if (width >= 1050)
        return 5;
    if (width >= 750)
        return 4;
    if (width >= 490)
        return 3;
    return 2;
}

QDateTime windowStartFor(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const QTime time = local.time();
    // Seconds and milliseconds are dropped too: 20:47:12 gives 20:30 and 20:12 gives 20:00.
    return QDateTime(local.date(), QTime(time.hour(), time.minute() >= 30 ? 30 : 0), local.timeZone());
}

double xOf(const QDateTime& time, const QDateTime& windowStart)
{
    // Whole seconds, truncated toward zero.
    const qint64 seconds = windowStart.msecsTo(time) / 1000;
    // The slot width is a double, so the division keeps fractions of a pixel: 45 minutes is 2700
    // s, and 2700 * 132 / 1800 = 198 px.
    return double(seconds) * kSlotWidth / kSlotSeconds;
}

std::optional<GuideBlock> guideBlock(
    const QVariant& programme, const QDateTime& windowStart, const QDateTime& now)
{
    if (programme.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = programme.toMap();
    const auto start = parseTime(map.value(QStringLiteral("startsAt")));
    const auto end = parseTime(map.value(QStringLiteral("endsAt")));
    if (!start || !end)
        return std::nullopt;
    const QDateTime windowEnd = windowStart.addSecs(kWindowSeconds);
    // Programmes that only touch an edge of the window are left out, as are those that end at or
    // before their start.
    if (*end <= windowStart || *start >= windowEnd || *start >= *end)
        return std::nullopt;
    // The block is clipped to the window. With a window from 20:30, a programme from 20:15 to
    // 21:00 keeps 1800 s, so w is 132, the left edge 2 and the drawn width 128.
    const QDateTime s = std::max(*start, windowStart);
    const QDateTime e = std::min(*end, windowEnd);
    const double w = double(s.msecsTo(e) / 1000) * kSlotWidth / kSlotSeconds;
    // Under 4 px nothing is left once the inset is taken.
    if (w < 2 || w - 4 <= 0)
        return std::nullopt;
    GuideBlock block;
    block.left = xOf(s, windowStart) + 2;
    block.width = w - 4;
    // This tests the clipped width before the inset, so a long programme cut short by the window
    // edge can lose its second line. At 132 px per half hour, 112 px is about 25 and a half
    // minutes.
    block.secondLine = w >= 112;
    // On-air status uses the unclipped times, so clipping the block does not change it.
    block.onAir = *start <= now && now < *end;
    block.start = *start;
    block.end = *end;
    return block;
}

} // namespace velmora::livetv
