/*
 * Builds mpv's comma-separated driver list by probing for PipeWire, then PulseAudio, then ALSA
 * playback devices.
 */
#include "platform/audio_outputs.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

namespace velmora::platform {

QByteArray reachableAudioOutputs()
{
#if defined(Q_OS_LINUX)
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QByteArray drivers;
    const QString pipewire = qEnvironmentVariable("PIPEWIRE_REMOTE", QStringLiteral("pipewire-0"));
    if (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(pipewire)))
        drivers += "pipewire,";
    const QString pulse = qEnvironmentVariable("PULSE_SERVER");
    // A PULSE_SERVER setting is enough by itself; its target is not probed.
    if (!pulse.isEmpty() ||
        (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("pulse/native")))))
        drivers += "pulse,";
    // Device nodes are not regular files, so QDir::System is needed to list them.
    const QStringList devices =
        QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System);
    if (!devices.isEmpty())
        drivers += "alsa,";
    // Drops the trailing comma; an empty list stays empty.
    drivers.chop(1);
    return drivers;
#else
    return {};
#endif
}

} // namespace velmora::platform
