#pragma once
// A scripted video engine: it does what the test tells it, records what the
// player asked of it, and emits its streams when the test moves it.
#include "platform/video_engine.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::test {

class FakeVideoEngine final : public platform::VideoEngine {
    Q_OBJECT
public:
    FakeVideoEngine();
    ~FakeVideoEngine() override;

    // ---- what the test scripts ----
    std::optional<QString> openFailure; // open() throws with this text
    // Where a seek lands: the target unless set (the engine then stays there).
    std::function<qint64(qint64 target)> seekLands;
    void setPosition(qint64 ms); // emits positionChanged
    void setDuration(qint64 ms);
    void setTracks(platform::EngineTracks tracks); // emits tracksChanged
    void setCurrentAudio(const QString& id) { audio_ = id; }
    void complete(); // emits completedChanged(true)
    std::optional<QString> chapterText; // the "chapter-list" text
    mutable int chapterReads = 0;
    std::optional<QString> stopFailure; // stop() throws with this text
    QList<double> rates; // every rate asked for
    // The engine options of every subtitle style asked for, as "name=value".
    QStringList subtitleOptions;

    // ---- what the player did ----
    QStringList
        calls; // "open", "play", "pause", "stop", "seek:<ms>", "aid:<id>", "sid:<id>", "volume:<n>", ...
    QString openedUrl;
    bool disposed = false;
    int count(const QString& call) const;

    // ---- the engine ----
    void setVolume(double percent) override;
    QCoro::Task<void> open(QString url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(qint64 positionMs) override;
    void setRate(double rate) override;
    qint64 positionMs() const override { return position_; }
    qint64 durationMs() const override { return duration_; }
    bool isPlaying() const override { return playing_; }
    bool isBuffering() const override { return false; }
    bool isCompleted() const override { return completed_; }
    platform::EngineTracks tracks() const override { return tracks_; }
    QString currentAudioTrack() const override { return audio_; }
    QString currentSubtitleTrack() const override { return subtitle_; }
    void setAudioTrack(const QString& id) override;
    void setSubtitleTrack(const QString& id) override;
    QList<platform::EngineChapter> chapters() const override { return {}; }
    std::optional<QString> chapterListText() const override
    {
        ++chapterReads;
        return chapterText;
    }
    void setSubtitleStyle(const platform::SubtitleStyle& style) override;
    void createVideoOutput() override;
    bool hasVideoOutput() const override { return output_; }
    void dispose() override;

    // The engines the installed factory made, in order (alive or not).
    static QList<FakeVideoEngine*>& made();
    // Installs a factory making fake engines for the life of the guard.
    struct Install {
        Install();
        ~Install();
    };

private:
    qint64 position_ = 0;
    qint64 duration_ = 0;
    bool playing_ = false;
    bool completed_ = false;
    bool output_ = false;
    platform::EngineTracks tracks_;
    QString audio_ = QStringLiteral("auto");
    QString subtitle_ = QStringLiteral("auto");
};

// Audio and subtitle lists with the two pseudo-tracks first.
platform::EngineTracks engineTracks(
    QList<platform::EngineTrack> audio, QList<platform::EngineTrack> subtitles = {});

} // namespace velmora::test
