/*
 * Plays the video engine's part for tests, with no media behind it. Player requests are logged as
 * text in one list that count() reads back, except subtitle styles, which have a list of their
 * own. Test setters store a value, then emit its signal, so a slot already reads the new state.
 * The coroutines suspend nowhere: their work is done by the time the call returns, and a scripted
 * failure reaches the caller through the task.
 */
#include "fake_video_engine.h"

namespace velmora::test {

FakeVideoEngine::FakeVideoEngine()
{
    made().append(this);
}

FakeVideoEngine::~FakeVideoEngine()
{
    made().removeAll(this);
}

QList<FakeVideoEngine*>& FakeVideoEngine::made()
{
    static QList<FakeVideoEngine*> engines;
    return engines;
}

FakeVideoEngine::Install::Install()
{
    // Starts the list afresh, so made().first() is the first engine created under this guard.
    made().clear();
    platform::setVideoEngineFactory([] { return std::make_unique<FakeVideoEngine>(); });
}

FakeVideoEngine::Install::~Install()
{
    platform::setVideoEngineFactory({});
}

int FakeVideoEngine::count(const QString& call) const
{
    int n = 0;
    // Matches a whole entry or a name before its colon: "seek" counts "seek:5000", but "seek:5"
    // does not.
    for (const QString& c : calls)
        n += c == call || c.startsWith(call + QLatin1Char(':'));
    return n;
}

void FakeVideoEngine::setPosition(qint64 ms)
{
    position_ = ms;
    emit positionChanged(ms);
}

void FakeVideoEngine::setDuration(qint64 ms)
{
    duration_ = ms;
    emit durationChanged(ms);
}

void FakeVideoEngine::setTracks(platform::EngineTracks tracks)
{
    tracks_ = std::move(tracks);
    emit tracksChanged();
}

void FakeVideoEngine::complete()
{
    completed_ = true;
    emit completedChanged(true);
}

void FakeVideoEngine::setVolume(double percent)
{
    calls << QStringLiteral("volume:%1").arg(percent);
}

QCoro::Task<void> FakeVideoEngine::open(QString url)
{
    calls << QStringLiteral("open");
    openedUrl = url;
    // Thrown after logging, so a failed open still shows in calls and openedUrl.
    if (openFailure)
        throw platform::VideoEngineError(openFailure->toStdString());
    co_return;
}

QCoro::Task<void> FakeVideoEngine::play()
{
    calls << QStringLiteral("play");
    // A repeated play() is logged again but emits nothing, as the state did not change.
    if (!playing_) {
        playing_ = true;
        emit playingChanged(true);
    }
    co_return;
}

QCoro::Task<void> FakeVideoEngine::pause()
{
    calls << QStringLiteral("pause");
    if (playing_) {
        playing_ = false;
        emit playingChanged(false);
    }
    co_return;
}

QCoro::Task<void> FakeVideoEngine::stop()
{
    calls << QStringLiteral("stop");
    // Cleared before the failure check and without playingChanged, unlike pause().
    playing_ = false;
    if (stopFailure)
        throw platform::VideoEngineError(stopFailure->toStdString());
    co_return;
}

QCoro::Task<void> FakeVideoEngine::seek(qint64 positionMs)
{
    calls << QStringLiteral("seek:%1").arg(positionMs);
    // If seekLands turns 5000 into 4800, the log says "seek:5000" while the position and its
    // signal say 4800.
    setPosition(seekLands ? seekLands(positionMs) : positionMs);
    co_return;
}

void FakeVideoEngine::setSubtitleStyle(const platform::SubtitleStyle& style)
{
    // Only the latest style is kept.
    subtitleOptions.clear();
    for (const auto& [name, value] : platform::subtitleStyleOptions(style))
        subtitleOptions << QString::fromLatin1(name + '=' + value);
}

void FakeVideoEngine::setRate(double rate)
{
    calls << QStringLiteral("rate:%1").arg(rate);
    rates << rate;
}

void FakeVideoEngine::setAudioTrack(const QString& id)
{
    calls << QStringLiteral("aid:%1").arg(id);
    audio_ = id;
}

void FakeVideoEngine::setSubtitleTrack(const QString& id)
{
    calls << QStringLiteral("sid:%1").arg(id);
    subtitle_ = id;
}

void FakeVideoEngine::createVideoOutput()
{
    calls << QStringLiteral("output");
    output_ = true;
}

void FakeVideoEngine::dispose()
{
    calls << QStringLiteral("dispose");
    disposed = true;
}

platform::EngineTracks engineTracks(
    QList<platform::EngineTrack> audio, QList<platform::EngineTrack> subtitles)
{
    const platform::EngineTrack automatic{QStringLiteral("auto"), std::nullopt, std::nullopt};
    const platform::EngineTrack none{QStringLiteral("no"), std::nullopt, std::nullopt};
    platform::EngineTracks tracks;
    // The test's own tracks therefore start at index 2.
    tracks.audio = QList<platform::EngineTrack>{automatic, none} + audio;
    tracks.subtitles = QList<platform::EngineTrack>{automatic, none} + subtitles;
    return tracks;
}

} // namespace velmora::test
