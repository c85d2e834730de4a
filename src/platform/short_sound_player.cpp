#include "platform/short_sound_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <mpv/client.h>

#include <clocale>

namespace velmora::platform {

ShortSoundPlayer::ShortSoundPlayer() = default;

ShortSoundPlayer::~ShortSoundPlayer()
{
    if (mpv_)
        mpv_terminate_destroy(mpv_);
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
        // mpv parses numbers with the C library and refuses other locales.
        std::setlocale(LC_NUMERIC, "C");
        mpv_handle* mpv = mpv_create();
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
            mpv_set_option_string(mpv, option[0], option[1]);
        if (mpv_initialize(mpv) < 0) {
            mpv_terminate_destroy(mpv);
            return false;
        }
        mpv_ = mpv;
    }
    const QByteArray local = QFile::encodeName(file->fileName());
    const char* command[] = {"loadfile", local.constData(), nullptr};
    if (mpv_command_async(mpv_, 0, command) < 0)
        return false;
    file_ = std::move(file);
    return true;
}

} // namespace velmora::platform
