/*
 * Places a channel's programmes on a time window that begins at start_ and turns them into maps of
 * ready-made texts and positions. resetClock and move set start_, raise revision_ and only then
 * emit windowChanged, so a handler already reads the new values. The other methods keep no result:
 * blocks, nowX and details ask the clock at the time of the call, and what they returned ages
 * until they are called again. Parsing, geometry and text conversion are left to the livetv
 * helpers.
 */
#include "screens/livetv/tv_guide.h"

#include "platform/clock.h"
#include "screens/livetv/live_tv_rules.h"

namespace velmora {

TvGuideState::TvGuideState(QObject* parent)
    : QObject(parent)
{
    // Gives start_ a value and brings revision_ to 1; no receiver can be connected yet to hear the
    // signal.
    resetClock();
}

QStringList TvGuideState::slotLabels() const
{
    QStringList labels;
    // Label i is start_ plus i slots, so the first is start_ itself and the end of the last slot
    // gets no label.
    for (int i = 0; i < livetv::kSlots; ++i)
        labels.append(livetv::clockText(start_.addSecs(qint64(i) * livetv::kSlotSeconds)));
    return labels;
}

void TvGuideState::resetClock()
{
    start_ = livetv::windowStartFor(platform::Clock::instance().now());
    ++revision_;
    emit windowChanged();
}

void TvGuideState::move(int slotCount)
{
    // Counts from the current start_, not from now, so moves add up; a negative count goes back in
    // time.
    start_ = start_.addSecs(qint64(slotCount) * livetv::kSlotSeconds);
    ++revision_;
    emit windowChanged();
}

QVariantList TvGuideState::blocks(const QVariantMap& channel) const
{
    // One reading for the whole row, so all its blocks are judged against the same moment.
    const QDateTime now = platform::Clock::instance().now();
    QVariantList out;
    const QVariantList programmes = channel.value(QStringLiteral("programs")).toList();
    for (int i = 0; i < programmes.size(); ++i) {
        // No block means the programme is left out of the row. The index stays the position in the
        // channel's own list: if programme 1 is left out, the row carries 0 and 2.
        const auto block = livetv::guideBlock(programmes.at(i), start_, now);
        if (!block)
            continue;
        const QString title = livetv::textOf(programmes.at(i).toMap().value(QStringLiteral("title")));
        out.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("left"), block->left},
            {QStringLiteral("width"), block->width},
            {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Programme") : title},
            {QStringLiteral("times"),
                livetv::clockText(block->start) + QStringLiteral(" – ") + livetv::clockText(block->end)},
            {QStringLiteral("secondLine"), block->secondLine},
            {QStringLiteral("onAir"), block->onAir},
        });
    }
    return out;
}

double TvGuideState::nowX() const
{
    const QDateTime now = platform::Clock::instance().now();
    // Both edges count as outside, so a now equal to start_ gives -1 as well.
    if (now <= start_ || now >= start_.addSecs(livetv::kWindowSeconds))
        return -1;
    return livetv::xOf(now, start_);
}

QString TvGuideState::channelName(const QVariantMap& channel) const
{
    const QString name = livetv::textOf(channel.value(QStringLiteral("name")));
    return name.isEmpty() ? QStringLiteral("Chaîne") : name;
}

bool TvGuideState::isHttps(const QVariant& address) const
{
    return livetv::isHttpsAddress(livetv::textOf(address));
}

QVariantMap TvGuideState::details(const QVariantMap& channel, const QVariantMap& programme) const
{
    const auto start = livetv::parseTime(programme.value(QStringLiteral("startsAt")));
    const auto end = livetv::parseTime(programme.value(QStringLiteral("endsAt")));
    if (!start || !end)
        return {{QStringLiteral("ok"), false}};
    const QDateTime now = platform::Clock::instance().now();
    // The end is excluded: with programmes from 20:00 to 21:00 and from 21:00 to 22:00, only the
    // second is on air at 21:00.
    const bool onAir = *start <= now && now < *end;
    const QString title = livetv::textOf(programme.value(QStringLiteral("title")));
    const QString description = livetv::textOf(programme.value(QStringLiteral("description")));
    QString note;
    if (!onAir) {
        // Off air leaves two cases, so a start that is not in the future means the end has been
        // reached.
        note = *start > now ? QStringLiteral("Cette émission n’a pas encore commencé.")
                            : QStringLiteral("Cette émission est terminée.");
    }
    return {
        {QStringLiteral("ok"), true},
        {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Émission") : title},
        {QStringLiteral("channel"), channelName(channel)},
        {QStringLiteral("times"),
            livetv::clockText(*start) + QStringLiteral(" – ") + livetv::clockText(*end)},
        {QStringLiteral("description"), description.trimmed().isEmpty() ? QString() : description},
        {QStringLiteral("note"), note},
        {QStringLiteral("onAir"), onAir},
    };
}

} // namespace velmora
