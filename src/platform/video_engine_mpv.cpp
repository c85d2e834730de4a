#include "video_engine_mpv.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTimer>
#include <QtDebug>

#include "platform/audio_outputs.h"
#include "platform/mpv_library.h"

#include <clocale>
#include <set>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora::platform {

namespace {

constexpr quint64 kLoadKey = 1; // the opening in progress
constexpr quint64 kRenderKey = 2; // waiting for the video output's render context
constexpr quint64 kPreloadedHook = 3; // the engine's hook between headers and decoders
constexpr quint64 kHookFence = 4; // a setting answered once the ones sent before it are applied
constexpr int kRenderWaitMs = 10'000;
constexpr int kDisposed = MPV_ERROR_UNINITIALIZED;
// Playlist entry of the opening: not answered yet, or an engine that names none.
constexpr qint64 kEntryPending = -1;
constexpr qint64 kEntryAny = 0;

enum Observed : quint64 {
    TimePos = 1,
    Duration,
    Pause,
    EofReached,
    PausedForCache,
    TrackList,
    ChapterList,
    Aid,
    Sid,
    HwdecCurrent,
    VideoCodec,
};

// Codecs the hardware decoder turned out unable to take on this machine.
// Later films leave them to the software decoder at once instead of probing
// every hardware interface again; other codecs still try the hardware.
std::set<QByteArray>& softwareOnlyCodecs()
{
    static std::set<QByteArray> codecs;
    return codecs;
}

// Sound outputs tried in turn: those the machine can reach, then a silent
// one, so that a machine without a sound device still plays the film (and
// its audio track) instead of probing every other driver, each open attempt
// costing up to seconds and, for libasound, a screenful of errors on the
// terminal, at each track change.
QByteArray audioOutputs()
{
#if defined(_WIN32)
    return QByteArrayLiteral("wasapi,null");
#else
    const QByteArray reachable = reachableAudioOutputs();
    return reachable.isEmpty() ? QByteArrayLiteral("null") : reachable + ",null";
#endif
}

// Where the TLS layer finds the system's authorities (Debian's bundle).
QString systemCaFile()
{
    static const QString file = [] {
        for (const char* candidate :
            {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
            if (QFile::exists(QString::fromLatin1(candidate)))
                return QString::fromLatin1(candidate);
        }
        return QString();
    }();
    return file;
}

const mpv_node* mapValue(const mpv_node& map, const char* key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

std::optional<QString> textOf(const mpv_node* node)
{
    if (!node || node->format != MPV_FORMAT_STRING)
        return std::nullopt;
    return QString::fromUtf8(node->u.string);
}

qint64 integerOf(const mpv_node* node)
{
    if (!node)
        return 0;
    if (node->format == MPV_FORMAT_INT64)
        return node->u.int64;
    if (node->format == MPV_FORMAT_DOUBLE)
        return checkedInteger(node->u.double_).value_or(0);
    return 0;
}

double doubleOf(const mpv_node* node)
{
    if (!node)
        return 0;
    if (node->format == MPV_FORMAT_DOUBLE)
        return node->u.double_;
    if (node->format == MPV_FORMAT_INT64)
        return double(node->u.int64);
    return 0;
}

QJsonValue jsonOf(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return double(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QJsonArray array;
        for (int i = 0; i < node.u.list->num; ++i)
            array.append(jsonOf(node.u.list->values[i]));
        return array;
    }
    case MPV_FORMAT_NODE_MAP: {
        QJsonObject object;
        for (int i = 0; i < node.u.list->num; ++i)
            object.insert(QString::fromUtf8(node.u.list->keys[i]), jsonOf(node.u.list->values[i]));
        return object;
    }
    default:
        return QJsonValue();
    }
}

QString errorText(int error)
{
    return QString::fromUtf8(mpvLibrary().error_string(error));
}

} // namespace

EngineTracks tracksOf(const mpv_node& list)
{
    EngineTracks tracks;
    const EngineTrack automatic{QStringLiteral("auto"), std::nullopt, std::nullopt};
    const EngineTrack none{QStringLiteral("no"), std::nullopt, std::nullopt};
    tracks.audio = {automatic, none};
    tracks.subtitles = {automatic, none};
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return tracks;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        const auto type = textOf(mapValue(entry, "type"));
        EngineTrack track{QString::number(integerOf(mapValue(entry, "id"))), textOf(mapValue(entry, "title")),
            textOf(mapValue(entry, "lang"))};
        if (type == QLatin1String("audio"))
            tracks.audio.append(track);
        else if (type == QLatin1String("sub"))
            tracks.subtitles.append(track);
    }
    return tracks;
}

QList<EngineChapter> chaptersOf(const mpv_node& list)
{
    QList<EngineChapter> chapters;
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return chapters;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        const std::optional<qint64> startMs = mediaTimeMs(doubleOf(mapValue(entry, "time")));
        if (startMs)
            chapters.append({textOf(mapValue(entry, "title")).value_or(QString()), *startMs});
    }
    return chapters;
}

MpvCore::~MpvCore()
{
    if (!handle_)
        return;
    mpvLibrary().terminate_destroy(handle_);
#if defined(__GLIBC__)
    // The engine's threads each leave their own malloc arena with the film's
    // packets and frames freed but kept: about 10 MB more held per film
    // played. Hand that back to the system with the engine.
    malloc_trim(0);
#endif
}

// Suspends the operation until resolve(key) answers it. After the engine's
// end it answers kDisposed without touching the engine again.
class MpvVideoEngine::Wait {
public:
    Wait(MpvVideoEngine* engine, quint64 key)
        : engine_(engine)
        , alive_(engine->alive_)
        , key_(key)
    { }
    bool await_ready() const noexcept { return !*alive_; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        pending_.handle = handle;
        engine_->pending_[key_] = &pending_;
    }
    int await_resume() const noexcept { return *alive_ ? pending_.result : kDisposed; }

private:
    MpvVideoEngine* engine_;
    std::shared_ptr<bool> alive_;
    quint64 key_;
    Pending pending_;
};

MpvVideoEngine::MpvVideoEngine()
    : MpvVideoEngine(Options{})
{ }

MpvVideoEngine::MpvVideoEngine(Options options, QObject* parent)
    : VideoEngine(parent)
    , options_(std::move(options))
{
    initializeVideoEngine();
    checkVideoEngineVersion();
    mpv_handle* handle = mpvLibrary().create();
    if (!handle) {
        qCWarning(lcPlayer, "moteur vidéo indisponible");
        return;
    }
    const QByteArray caFile = QFile::encodeName(systemCaFile());
    const QByteArray audio = options_.audio ? audioOutputs() : QByteArrayLiteral("null");
    const std::pair<const char*, const char*> settings[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        // The engine's built-in scripts (stats overlay, console, profile
        // rules), each started with every core, are never used here.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"load-unsafe-playlists", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"osd-level", "0"},
        {"tls-verify", "yes"},
        {"keep-open", "yes"},
        {"idle", "yes"},
        {"pause", "yes"},
        {"network-timeout", "20"},
        {"hwdec", "no"},
        // Without a GPU device the render context's hardware interops find
        // nothing, and their libraries (CUDA, VDPAU) print that on the terminal.
        {"gpu-hwdec-interop", gpuDecodingAvailable() ? "" : "no"},
        // The render call would otherwise wait up to 50 ms for each frame's
        // display time on the window's render thread, holding back every
        // frame of the window and a seek's picture with it.
        {"video-timing-offset", "0"},
        {"vo", options_.renderOutput ? "libmpv" : "null"},
        {"ao", audio.constData()},
    };
    for (const auto& [name, value] : settings) {
        if (*value)
            mpvLibrary().set_option_string(handle, name, value);
    }
    if (!caFile.isEmpty())
        mpvLibrary().set_option_string(handle, "tls-ca-file", caFile.constData());
    if (!options_.renderOutput)
        mpvLibrary().set_option_string(handle, "video", "auto");
    if (mpvLibrary().initialize(handle) < 0) {
        qCWarning(lcPlayer, "moteur vidéo: initialisation refusée");
        mpvLibrary().terminate_destroy(handle);
        return;
    }
    core_ = std::make_shared<MpvCore>(handle);
    *alive_ = true;
    mpvLibrary().request_log_messages(handle, "warn");
    mpvLibrary().observe_property(handle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, Pause, "pause", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, TrackList, "track-list", MPV_FORMAT_NODE);
    mpvLibrary().observe_property(handle, ChapterList, "chapter-list", MPV_FORMAT_NODE);
    mpvLibrary().observe_property(handle, Aid, "aid", MPV_FORMAT_STRING);
    mpvLibrary().observe_property(handle, Sid, "sid", MPV_FORMAT_STRING);
    mpvLibrary().observe_property(handle, HwdecCurrent, "hwdec-current", MPV_FORMAT_STRING);
    mpvLibrary().observe_property(handle, VideoCodec, "current-tracks/video/codec", MPV_FORMAT_STRING);
    mpvLibrary().set_wakeup_callback(
        handle,
        [](void* self) {
            QMetaObject::invokeMethod(
                static_cast<MpvVideoEngine*>(self), "processEvents", Qt::QueuedConnection);
        },
        this);
}

MpvVideoEngine::~MpvVideoEngine()
{
    dispose();
}

MpvVideoEngine::Wait MpvVideoEngine::waitFor(quint64 key)
{
    return Wait(this, key);
}

void MpvVideoEngine::resolve(quint64 key, int result)
{
    const auto it = pending_.find(key);
    if (it == pending_.end()) {
        // A prepared opening answers before open() waits for it.
        if (key == kLoadKey || key == loadReply_)
            early_[key] = result;
        return;
    }
    Pending* pending = it->second;
    pending_.erase(it);
    pending->result = result;
    // Resumed from the event loop, never from inside the event reading: the
    // operation may end this engine.
    const std::coroutine_handle<> handle = pending->handle;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

void MpvVideoEngine::dispose()
{
    if (!core_)
        return;
    mpv_handle* handle = core_->handle();
    *alive_ = false;
    mpvLibrary().set_wakeup_callback(handle, nullptr, nullptr);
    if (heldHook_)
        mpvLibrary().hook_continue(handle, *heldHook_); // the stop would wait for it
    heldHook_.reset();
    const char* stopCommand[] = {"stop", nullptr};
    mpvLibrary().command_async(handle, 0, stopCommand);
    core_.reset();
    std::vector<quint64> keys;
    for (const auto& [key, pending] : pending_)
        keys.push_back(key);
    for (quint64 key : keys)
        resolve(key, kDisposed);
}

QCoro::Task<int> MpvVideoEngine::command(QList<QByteArray> args, quint64* sentKey)
{
    if (!core_)
        co_return kDisposed;
    std::vector<const char*> argv;
    for (const QByteArray& arg : args)
        argv.push_back(arg.constData());
    argv.push_back(nullptr);
    const quint64 key = nextReply_++;
    if (sentKey)
        *sentKey = key;
    const int sent = mpvLibrary().command_async(core_->handle(), key, argv.data());
    if (sent < 0)
        co_return sent;
    co_return co_await waitFor(key);
}

// Never waits for the engine: while it waits for a picture to be drawn, the
// drawing waits for this thread, and a waiting call here stalls both until
// the engine gives up on the picture. Requests are taken in order.
void MpvVideoEngine::setProperty(const char* name, const QByteArray& value, quint64 reply)
{
    if (!core_)
        return;
    const char* text = value.constData();
    mpvLibrary().set_property_async(core_->handle(), reply, name, MPV_FORMAT_STRING, &text);
}

void MpvVideoEngine::setVolume(double percent)
{
    if (core_) {
        double volume = percent;
        mpvLibrary().set_property_async(core_->handle(), 0, "volume", MPV_FORMAT_DOUBLE, &volume);
    }
}

bool gpuDecodingAvailable(const QString& devRoot)
{
#ifdef Q_OS_LINUX
    const QDir::Filters any = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    return !QDir(devRoot + QStringLiteral("/dri")).entryList({QStringLiteral("renderD*")}, any).isEmpty() ||
        !QDir(devRoot).entryList({QStringLiteral("nvidia*")}, any).isEmpty();
#else
    Q_UNUSED(devRoot);
    return true;
#endif
}

void MpvVideoEngine::createVideoOutput()
{
    videoOutput_ = true;
    if (!core_ || !options_.renderOutput)
        return;
    static const bool gpu = gpuDecodingAvailable();
    if (!gpu)
        return; // software decoding, the default
    if (!softwareOnlyCodecs().empty()) {
        QList<QByteArray> codecs;
        char* defaults = mpvLibrary().get_property_string(core_->handle(), "hwdec-codecs");
        if (defaults) {
            for (const QByteArray& codec : QByteArray(defaults).split(',')) {
                if (!softwareOnlyCodecs().count(codec))
                    codecs.append(codec);
            }
            mpvLibrary().free(defaults);
        }
        if (codecs.isEmpty())
            return; // software decoding, the default
        setProperty("hwdec-codecs", codecs.join(','));
    }
    hardwareAsked_ = true;
    setProperty("hwdec", "auto-safe"); // software where it fails
}

void MpvVideoEngine::renderContextAttached()
{
    renderAttached_ = true;
    // Called by the video item from the event loop, never from inside the
    // event reading: the opening may go on at once, without another turn of
    // the event loop.
    const auto it = pending_.find(kRenderKey);
    if (it == pending_.end())
        return;
    Pending* pending = it->second;
    pending_.erase(it);
    pending->result = 0;
    pending->handle.resume();
}

QCoro::Task<void> MpvVideoEngine::open(QString url)
{
    if (!core_)
        throw VideoEngineError("moteur vidéo indisponible");
    if (options_.renderOutput && videoOutput_ && !renderAttached_) {
        // libmpv refuses to load before the render context exists.
        QTimer::singleShot(kRenderWaitMs, this, [this] { resolve(kRenderKey, 0); });
        if (co_await waitFor(kRenderKey) == kDisposed)
            throw VideoEngineError("moteur vidéo arrêté");
    }
    if (!core_)
        throw VideoEngineError("moteur vidéo arrêté");
    if (!preparedUrl_.isEmpty()) {
        const bool same = preparedUrl_ == url;
        preparedUrl_.clear();
        releasePreloaded();
        if (!same)
            startLoad(url); // replaces the prepared one
    } else {
        startLoad(url);
    }
    const int accepted = co_await outcome(loadReply_);
    if (accepted < 0) {
        loading_ = false;
        throw VideoEngineError(("adresse refusée: " + errorText(accepted)).toStdString());
    }
    const int loaded = co_await outcome(kLoadKey);
    if (loaded == kDisposed)
        throw VideoEngineError("moteur vidéo arrêté");
    if (loaded < 0)
        throw VideoEngineError(("ouverture impossible: " + errorText(loaded)).toStdString());
}

void MpvVideoEngine::prepare(const QString& url)
{
    if (!core_ || loading_ || loaded_ || !preparedUrl_.isEmpty() || url.isEmpty())
        return;
    if (!preloadHook_)
        preloadHook_ = mpvLibrary().hook_add(core_->handle(), kPreloadedHook, "on_preloaded", 0) >= 0;
    if (!preloadHook_)
        return; // opened by open() alone
    holdPreloaded_ = true;
    preparedUrl_ = url;
    startLoad(url);
}

// Sends the opening of `url`, paused; its answers come through outcome().
void MpvVideoEngine::startLoad(const QString& url)
{
    setProperty("pause", "yes");
    const QString extraCa = options_.caFileFor ? options_.caFileFor(url) : QString();
    const QByteArray caFile = QFile::encodeName(extraCa.isEmpty() ? systemCaFile() : extraCa);
    if (!caFile.isEmpty())
        setProperty("tls-ca-file", caFile);
    loading_ = true;
    loaded_ = false;
    completed_ = false;
    loadEntry_ = kEntryPending;
    early_.clear();
    const QByteArray address = url.toUtf8();
    const char* load[] = {"loadfile", address.constData(), "replace", nullptr};
    loadReply_ = nextReply_++;
    const int sent = mpvLibrary().command_async(core_->handle(), loadReply_, load);
    if (sent < 0)
        early_[loadReply_] = sent;
}

// The answer for `key` of the opening under way, given already or awaited.
QCoro::Task<int> MpvVideoEngine::outcome(quint64 key)
{
    if (const auto it = early_.find(key); it != early_.end()) {
        const int result = it->second;
        early_.erase(it);
        co_return result;
    }
    if (!core_)
        co_return kDisposed;
    co_return co_await waitFor(key);
}

// The prepared opening goes on: its decoders are made once the settings sent
// so far (track choices, the decoder's) are applied.
void MpvVideoEngine::releasePreloaded()
{
    holdPreloaded_ = false;
    if (heldHook_)
        continuePreloaded();
}

void MpvVideoEngine::continuePreloaded()
{
    if (!core_)
        return;
    const char* paused = "yes";
    mpvLibrary().set_property_async(core_->handle(), kHookFence, "pause", MPV_FORMAT_STRING, &paused);
}

QCoro::Task<void> MpvVideoEngine::play()
{
    setProperty("pause", "no");
    co_return;
}

QCoro::Task<void> MpvVideoEngine::pause()
{
    setProperty("pause", "yes");
    co_return;
}

QCoro::Task<void> MpvVideoEngine::stop()
{
    QList<QByteArray> stopping{QByteArrayLiteral("stop")};
    const int result = co_await command(std::move(stopping));
    if (result < 0)
        throw VideoEngineError(("arrêt impossible: " + errorText(result)).toStdString());
}

QCoro::Task<void> MpvVideoEngine::seek(qint64 positionMs)
{
    const QByteArray seconds = QByteArray::number(double(positionMs) / 1000.0, 'f', 3);
    QList<QByteArray> seeking{QByteArrayLiteral("seek"), seconds, QByteArrayLiteral("absolute+exact")};
    const int result = co_await command(std::move(seeking));
    if (result < 0)
        throw VideoEngineError(("déplacement refusé: " + errorText(result)).toStdString());
}

void MpvVideoEngine::setRate(double rate)
{
    if (core_)
        mpvLibrary().set_property_async(core_->handle(), 0, "speed", MPV_FORMAT_DOUBLE, &rate);
}

void MpvVideoEngine::setAudioTrack(const QString& id)
{
    setProperty("aid", id.toUtf8());
}

void MpvVideoEngine::setSubtitleTrack(const QString& id)
{
    setProperty("sid", id.toUtf8());
}

void MpvVideoEngine::setSubtitleStyle(const SubtitleStyle& style)
{
    if (!core_)
        return;
    for (const auto& [name, value] : subtitleStyleOptions(style)) {
        const quint64 key = nextReply_++;
        styleReplies_[key] = name;
        setProperty(name.constData(), value, key);
    }
}

void MpvVideoEngine::processEvents()
{
    while (core_) {
        const mpv_event* event = mpvLibrary().wait_event(core_->handle(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvVideoEngine::noteSoftwareDecoding()
{
    // "no" once the decoder is open: every hardware interface failed (or
    // failed later and handed over to software) for this codec.
    if (hardwareAsked_ && hardwareDecoder_ == "no" && !videoCodec_.isEmpty())
        softwareOnlyCodecs().insert(videoCodec_);
}

bool MpvVideoEngine::isLoadEntry(qint64 entry) const
{
    return loadEntry_ == kEntryAny || (loadEntry_ != kEntryPending && entry == loadEntry_);
}

void MpvVideoEngine::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == loadReply_ && loading_ && event.error >= 0) {
            const auto* reply = static_cast<const mpv_event_command*>(event.data);
            const qint64 entry = integerOf(mapValue(reply->result, "playlist_entry_id"));
            loadEntry_ = entry > 0 ? entry : kEntryAny;
        }
        resolve(event.reply_userdata, event.error);
        break;
    case MPV_EVENT_HOOK:
        if (event.reply_userdata == kPreloadedHook) {
            heldHook_ = static_cast<const mpv_event_hook*>(event.data)->id;
            if (!holdPreloaded_)
                continuePreloaded();
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.reply_userdata == kHookFence && heldHook_) {
            mpvLibrary().hook_continue(core_->handle(), *heldHook_);
            heldHook_.reset();
            break;
        }
        if (const auto style = styleReplies_.find(event.reply_userdata); style != styleReplies_.end()) {
            if (event.error < 0)
                qCDebug(lcPlayer).noquote() << "style des sous-titres refusé:" << style->second;
            styleReplies_.erase(style);
        }
        break;
    case MPV_EVENT_START_FILE:
        startedEntry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        // A file replaced by the opening may still report itself loaded.
        if (loading_ && !isLoadEntry(startedEntry_))
            break;
        loading_ = false;
        loaded_ = true;
        resolve(kLoadKey, 0);
        if (!paused_)
            emit playingChanged(true);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (loading_ && !isLoadEntry(end->playlist_entry_id)) {
            // The end of a file the opening replaced (stopped, or failed
            // earlier): it says nothing about the opening.
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            const QString message = errorText(end->error);
            if (loading_) {
                loading_ = false;
                resolve(kLoadKey, end->error < 0 ? end->error : MPV_ERROR_LOADING_FAILED);
            } else {
                emit errorOccurred(message);
            }
        } else if (loading_ && end->reason != MPV_END_FILE_REASON_REDIRECT) {
            // Replaced or stopped before it loaded.
            loading_ = false;
            resolve(kLoadKey, MPV_ERROR_LOADING_FAILED);
        }
        const bool wasPlaying = isPlaying();
        loaded_ = false;
        if (wasPlaying)
            emit playingChanged(false);
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        const QString line = sanitizeEngineLog(QString::fromUtf8(message->text).trimmed());
        // Nothing a person can act on (a missing GPU library, the software
        // renderer, the decoder probe): debug lines. The program's own
        // behaviour tells the failures that matter.
        qCDebug(lcPlayer).noquote() << "moteur:" << QString::fromUtf8(message->prefix) + QStringLiteral(":")
                                    << line;
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        const bool present = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case TimePos: {
            // A time no film has keeps the last position.
            const std::optional<qint64> position =
                present ? mediaTimeMs(*static_cast<double*>(property->data)) : std::nullopt;
            if (position && *position != positionMs_) {
                positionMs_ = *position;
                emit positionChanged(*position);
            }
            break;
        }
        case Duration: {
            // Unknown, as an absent one, when no film lasts that long.
            const qint64 duration =
                present ? mediaTimeMs(*static_cast<double*>(property->data)).value_or(0) : 0;
            if (duration != durationMs_) {
                durationMs_ = duration;
                emit durationChanged(duration);
            }
            break;
        }
        case Pause: {
            const bool wasPlaying = isPlaying();
            paused_ = present ? *static_cast<int*>(property->data) != 0 : true;
            if (wasPlaying != isPlaying())
                emit playingChanged(isPlaying());
            break;
        }
        case EofReached: {
            const bool completed = present && *static_cast<int*>(property->data) != 0;
            if (completed != completed_) {
                completed_ = completed;
                emit completedChanged(completed);
            }
            break;
        }
        case PausedForCache: {
            const bool buffering = present && *static_cast<int*>(property->data) != 0;
            if (buffering != buffering_) {
                buffering_ = buffering;
                emit bufferingChanged(buffering);
            }
            break;
        }
        case TrackList:
            tracks_ = present ? tracksOf(*static_cast<mpv_node*>(property->data)) : EngineTracks{};
            emit tracksChanged();
            break;
        case ChapterList:
            chapters_ =
                present ? chaptersOf(*static_cast<mpv_node*>(property->data)) : QList<EngineChapter>{};
            if (present) {
                const QJsonValue value = jsonOf(*static_cast<mpv_node*>(property->data));
                chapterListText_ = value.isArray()
                    ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                    : QString();
            } else {
                chapterListText_.reset();
            }
            emit chaptersChanged();
            break;
        case Aid:
            audioTrack_ =
                present ? QString::fromUtf8(*static_cast<char**>(property->data)) : QStringLiteral("no");
            break;
        case HwdecCurrent:
            hardwareDecoder_ = present ? QByteArray(*static_cast<char**>(property->data)) : QByteArray();
            noteSoftwareDecoding();
            break;
        case VideoCodec:
            videoCodec_ = present ? QByteArray(*static_cast<char**>(property->data)) : QByteArray();
            noteSoftwareDecoding();
            break;
        case Sid:
            subtitleTrack_ =
                present ? QString::fromUtf8(*static_cast<char**>(property->data)) : QStringLiteral("no");
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace velmora::platform
