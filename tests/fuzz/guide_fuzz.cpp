// The TV guide's channels as the live-TV page takes them (the strict reader,
// then the untyped maps), through its categories, its current-programme line
// and the blocks of its twelve-hour window at a few instants: every block
// lies inside the window with some width, and a block on the air is the
// programme the line names.
#include "fuzz_check.h"
#include "screens/livetv/live_tv_rules.h"
#include "utils/json_reader.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QVariantList channels;
    try {
        const JsonDocument document =
            JsonDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        if (document.root().kind() != JsonValue::Kind::List)
            return 0;
        for (const JsonValue element : document.root().toArray())
            channels.append(QJsonDocument::fromJson(QByteArray::fromStdString(element.toOrderedJson().dump()))
                                .toVariant());
    } catch (const JsonError&) {
        return 0;
    }

    const QStringList chips = livetv::chipsFor(channels);
    FUZZ_CHECK(!chips.isEmpty() && chips.first() == livetv::categoryNames().first());
    for (const QString& chip : chips) {
        for (const QVariant& channel : livetv::channelsOf(channels, chip))
            FUZZ_CHECK(chip == chips.first() || livetv::categoryOf(channel.toMap()) == chip);
    }

    // Winter, summer and the night the clocks go back, in Paris.
    const QTimeZone paris("Europe/Paris");
    const QDateTime instants[] = {
        QDateTime(QDate(2026, 1, 15), QTime(20, 45), paris),
        QDateTime(QDate(2026, 7, 1), QTime(6, 10), paris),
        QDateTime(QDate(2026, 10, 25), QTime(2, 40), paris),
    };
    for (const QDateTime& now : instants) {
        const QDateTime start = livetv::windowStartFor(now);
        FUZZ_CHECK(start <= now && start.secsTo(now) < 3600);
        for (const QVariant& element : channels) {
            const QVariantMap channel = element.toMap();
            const QString line = livetv::programmeLine(channel, now);
            FUZZ_CHECK(!line.isEmpty());
            const std::optional<QVariantMap> current = livetv::currentProgramme(channel, now);
            for (const QVariant& programme : channel.value(QStringLiteral("programs")).toList()) {
                const std::optional<livetv::GuideBlock> block = livetv::guideBlock(programme, start, now);
                if (!block)
                    continue;
                FUZZ_CHECK(block->width > 0);
                FUZZ_CHECK(
                    block->left >= 2 && block->left + block->width <= livetv::kTimeAreaWidth - 2 + 1e-6);
                FUZZ_CHECK(block->start < block->end);
                if (block->onAir)
                    FUZZ_CHECK(current.has_value());
                (void)livetv::clockText(block->start);
            }
        }
    }
    return 0;
}
