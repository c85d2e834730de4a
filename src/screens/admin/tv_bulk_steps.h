#pragma once
// The live-TV panel's two bulk steps, one request at a time, with their
// progress and the error line that tells how far they got.
#include "api/http/friendly_error.h"
#include "screens/admin/tv_playlist.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

// A bulk step's failure. Its text is the error line as it stands (how many
// were done, and why it stopped), not a generic sentence for a request.
class BulkStepError : public MessageError {
public:
    using MessageError::MessageError;
};

using ChannelSend = std::function<QCoro::Task<void>(TvChannel)>;
using ProgressShown = std::function<void(int done, int total)>;

// Creates each entry with the rights note added, one at a time; progress
// every 20 channels and at the last one. Throws BulkStepError at the first
// failure. The number created.
QCoro::Task<int> importChannels(
    QList<TvChannel> entries, QString rightsNote, ChannelSend create, ProgressShown progress);
// Switches on each entry's channel ({id, isActive: true}), progress after
// each one. Throws BulkStepError at the first failure.
QCoro::Task<int> activateChannels(QList<TvChannel> eligible, ChannelSend update, ProgressShown progress);

} // namespace velmora
