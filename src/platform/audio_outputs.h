#pragma once
#include <QByteArray>

namespace velmora::platform {

// The sound outputs worth trying on this machine, as a list of mpv's driver
// names ("pipewire,pulse"). Linux: a sound server whose socket is there, or a
// playback device of the kernel's; empty when there is none, since libasound
// and libpipewire would then only write their failures to the terminal, on
// their own, at every attempt. Elsewhere: empty, mpv's own choice.
QByteArray reachableAudioOutputs();

} // namespace velmora::platform
