#include "platform/short_sound_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtGlobal>

#include "platform/audio_outputs.h"
#include "platform/mpv_library.h"

#include <clocale>
#include <optional>

namespace velmora::platform {

namespace {

// The audio outputs worth trying, in mpv's option form (empty: mpv's own
// choice); none on Linux when there is no output at all: mpv is then not
// started, so that nothing reaches the terminal.
std::optional<QByteArray> audioOutputs()
{
    const QByteArray drivers = reachableAudioOutputs();
#if defined(Q_OS_LINUX)
    if (drivers.isEmpty())
        return std::nullopt;
#endif
    return drivers;
}

} // namespace

ShortSoundPlayer::ShortSoundPlayer() = default;

ShortSoundPlayer::~ShortSoundPlayer()
{
    if (mpv_)
        mpvLibrary().terminate_destroy(mpv_);
}

bool ShortSoundPlayer::play(const QString& path)
{
    // mpv reads files only: a resource is copied to a temporary file first.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (bytes.isEmpty())
        return false;
    const QString suffix = QFileInfo(path).suffix();
    auto file = std::make_unique<QTemporaryFile>(
        QDir::temp().filePath(QStringLiteral("velmora-sound-XXXXXX.") + suffix));
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush())
        return false;

    if (!mpv_) {
        const std::optional<QByteArray> outputs = audioOutputs();
        if (!outputs)
            return false;
        // mpv parses numbers with the C library and refuses other locales.
        std::setlocale(LC_NUMERIC, "C");
        mpv_handle* mpv = mpvLibrary().create();
        if (!mpv)
            return false;
        const char* options[][2] = {
            {"config", "no"},
            {"load-scripts", "no"},
            {"ytdl", "no"},
            {"vo", "null"},
            {"video", "no"},
            {"terminal", "no"},
            {"input-default-bindings", "no"},
        };
        for (const auto& option : options)
            mpvLibrary().set_option_string(mpv, option[0], option[1]);
        if (!outputs->isEmpty())
            mpvLibrary().set_option_string(mpv, "ao", outputs->constData());
        if (mpvLibrary().initialize(mpv) < 0) {
            mpvLibrary().terminate_destroy(mpv);
            return false;
        }
        mpv_ = mpv;
    }
    const QByteArray local = QFile::encodeName(file->fileName());
    const char* command[] = {"loadfile", local.constData(), nullptr};
    if (mpvLibrary().command_async(mpv_, 0, command) < 0)
        return false;
    file_ = std::move(file);
    return true;
}

} // namespace velmora::platform
