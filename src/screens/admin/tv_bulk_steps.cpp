/*
 * Sends a list of channels through a caller-supplied coroutine, one awaited request after another,
 * and counts the successes. The first exception ends the run: its text and the count so far become
 * a BulkStepError, and the entries after it are not sent. Channels sent before the failure stay
 * done, since there is no rollback.
 */
#include "screens/admin/tv_bulk_steps.h"

#include "screens/admin/admin_console.h"

namespace velmora {

QCoro::Task<int> importChannels(
    QList<TvChannel> entries, QString rightsNote, ChannelSend create, ProgressShown progress)
{
    const int total = static_cast<int>(entries.size());
    int done = 0;
    for (const TvChannel& entry : entries) {
        TvChannel channel = entry;
        channel["rightsNote"] = rightsNote.toStdString();
        // The handler only records the text; the new error is thrown after it, once the caught one
        // is released.
        std::optional<QString> failure;
        try {
            co_await create(std::move(channel));
        } catch (const std::exception& error) {
            failure = failureText(error);
        }
        if (failure) {
            throw BulkStepError(QStringLiteral("%1 / %2 chaînes importées avant erreur : %3")
                                    .arg(done)
                                    .arg(total)
                                    .arg(*failure));
        }
        ++done;
        // With 45 entries this reports at 20, 40 and 45; an empty list reports nothing and returns
        // 0.
        if (done % 20 == 0 || done == total)
            progress(done, total);
    }
    co_return done;
}

QCoro::Task<int> activateChannels(QList<TvChannel> eligible, ChannelSend update, ProgressShown progress)
{
    const int total = static_cast<int>(eligible.size());
    int done = 0;
    for (const TvChannel& entry : eligible) {
        // Only the id and the flag are sent, so the report entry's other fields do not reach the
        // channel.
        TvChannel change = TvChannel::object();
        change["id"] = channelText(entry, "id").toStdString();
        change["isActive"] = true;
        std::optional<QString> failure;
        try {
            co_await update(std::move(change));
        } catch (const std::exception& error) {
            failure = failureText(error);
        }
        if (failure) {
            throw BulkStepError(QStringLiteral("%1 / %2 chaînes activées. Arrêt sur erreur : %3")
                                    .arg(done)
                                    .arg(total)
                                    .arg(*failure));
        }
        ++done;
        progress(done, total);
    }
    co_return done;
}

} // namespace velmora
