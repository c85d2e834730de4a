#pragma once
#include "platform/video_engine.h"

#include <coroutine>
#include <map>
#include <memory>

struct mpv_handle;
struct mpv_event;
struct mpv_node;

namespace velmora::platform {

// The chapters of the engine's "chapter-list" tree, in its order; an entry
// whose time mediaTimeMs refuses is left out, as the text road does.
QList<EngineChapter> chaptersOf(const mpv_node& list);

// The audio and subtitle tracks of the engine's "track-list" tree, after the
// automatic choice and none; an id no whole number holds reads as 0.
EngineTracks tracksOf(const mpv_node& list);

// The libmpv handle, shared by the engine and the render context drawing its
// picture, so that whichever lets go last destroys it (the render context is
// always freed first).
class MpvCore {
public:
    explicit MpvCore(mpv_handle* handle)
        : handle_(handle)
    { }
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;
    mpv_handle* handle() const { return handle_; }

private:
    mpv_handle* handle_;
};

// The video engine on libmpv's client API: its events are read on the Qt
// event loop when libmpv wakes it, and its state comes from observed
// properties; no thread of our own.
// Whether hardware decoding is worth asking for: on Linux only where a GPU
// device exists under devRoot (a render node, or NVIDIA's devices); elsewhere
// always. Without one, the probe finds nothing and its libraries (CUDA, VDPAU)
// print their failures straight to the terminal.
bool gpuDecodingAvailable(const QString& devRoot = QStringLiteral("/dev"));

class MpvVideoEngine final : public VideoEngine {
    Q_OBJECT
public:
    struct Options {
        bool renderOutput = true; // false: no picture at all (vo=null)
        bool audio = true; // false: no sound device (ao=null)
        CaFileRule caFileFor; // empty: the system's store for every address
    };
    MpvVideoEngine();
    explicit MpvVideoEngine(Options options, QObject* parent = nullptr);
    ~MpvVideoEngine() override;

    void setVolume(double percent) override;
    QCoro::Task<void> open(QString url) override;
    void prepare(const QString& url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(qint64 positionMs) override;
    void setRate(double rate) override;

    qint64 positionMs() const override { return positionMs_; }
    qint64 durationMs() const override { return durationMs_; }
    bool isPlaying() const override { return loaded_ && !paused_; }
    bool isBuffering() const override { return buffering_; }
    bool isCompleted() const override { return completed_; }

    EngineTracks tracks() const override { return tracks_; }
    QString currentAudioTrack() const override { return audioTrack_; }
    QString currentSubtitleTrack() const override { return subtitleTrack_; }
    void setAudioTrack(const QString& id) override;
    void setSubtitleTrack(const QString& id) override;
    QList<EngineChapter> chapters() const override { return chapters_; }
    std::optional<QString> chapterListText() const override { return chapterListText_; }
    void setSubtitleStyle(const SubtitleStyle& style) override;

    void createVideoOutput() override;
    bool hasVideoOutput() const override { return videoOutput_; }
    void dispose() override;

    // For the video item: the handle its render context is made from, and the
    // news that the render context exists (opening may go on).
    std::shared_ptr<MpvCore> core() const { return core_; }
    void renderContextAttached();
    bool isRenderContextAttached() const { return renderAttached_; }

private slots:
    void processEvents();

private:
    // A suspended operation waiting for libmpv's answer.
    struct Pending {
        std::coroutine_handle<> handle;
        int result = 0;
    };
    class Wait;
    Wait waitFor(quint64 key);
    void resolve(quint64 key, int result);
    void handleEvent(const mpv_event& event);
    QCoro::Task<int> command(QList<QByteArray> args, quint64* sentKey = nullptr);
    bool isLoadEntry(qint64 entry) const;
    void noteSoftwareDecoding();
    void setProperty(const char* name, const QByteArray& value, quint64 reply = 0);
    void startLoad(const QString& url);
    QCoro::Task<int> outcome(quint64 key);
    void releasePreloaded();
    void continuePreloaded();

    Options options_;
    std::shared_ptr<MpvCore> core_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
    std::map<quint64, Pending*> pending_;
    std::map<quint64, QByteArray> styleReplies_; // subtitle style settings awaiting the engine's answer
    quint64 nextReply_ = 16;
    bool videoOutput_ = false;
    bool renderAttached_ = false;
    bool hardwareAsked_ = false;
    QByteArray hardwareDecoder_; // the decoder's hardware interface, "no" for software
    QByteArray videoCodec_;
    bool loading_ = false;
    // A prepared opening stops between reading the stream's headers and
    // making its decoders (the engine's "on_preloaded" hook) until open()
    // takes it over, with the settings made before then applied.
    QString preparedUrl_;
    bool preloadHook_ = false; // the hook is registered
    bool holdPreloaded_ = false;
    std::optional<quint64> heldHook_;
    // Answers of the opening that came while nothing waited for them.
    std::map<quint64, int> early_;
    // The opening's loadfile reply, the playlist entry it names (-1 until it
    // answers, 0 when it names none) and the entry last started: events of
    // the files it replaces are not the opening's.
    quint64 loadReply_ = 0;
    qint64 loadEntry_ = -1;
    qint64 startedEntry_ = 0;
    bool loaded_ = false;
    bool paused_ = true;
    bool buffering_ = false;
    bool completed_ = false;
    qint64 positionMs_ = 0;
    qint64 durationMs_ = 0;
    EngineTracks tracks_;
    QString audioTrack_ = QStringLiteral("no");
    QString subtitleTrack_ = QStringLiteral("no");
    QList<EngineChapter> chapters_;
    std::optional<QString> chapterListText_;
};

} // namespace velmora::platform
