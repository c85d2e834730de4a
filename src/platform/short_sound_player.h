#pragma once
#include <QString>
#include <memory>

struct mpv_handle;
class QTemporaryFile;

namespace velmora::platform {

// Plays a short sound once through libmpv, without video and without any
// configuration, script or downloader of mpv's. Failures (missing file, no
// audio device) stay silent, on screen and on the terminal: the sound simply
// does not play.
class ShortSoundPlayer {
public:
    ShortSoundPlayer();
    ~ShortSoundPlayer();
    ShortSoundPlayer(const ShortSoundPlayer&) = delete;
    ShortSoundPlayer& operator=(const ShortSoundPlayer&) = delete;

    // Starts the sound at a resource (":/…") or file path without waiting for
    // it; false when it could not be started (no audio output among them).
    // Destroying the player stops it.
    bool play(const QString& path);

private:
    mpv_handle* mpv_ = nullptr;
    std::unique_ptr<QTemporaryFile> file_;
};

} // namespace velmora::platform
