#pragma once
#include <QString>

#include <memory>
#include <stdexcept>

namespace velmora::platform {

// Thrown when the machine offers no volume control (no sound server here).
class SystemVolumeUnavailable : public std::runtime_error {
public:
    SystemVolumeUnavailable()
        : std::runtime_error("réglage du volume du système indisponible")
    { }
};

// The system's output volume, as a fraction 0 to 1.
class SystemVolume {
public:
    virtual ~SystemVolume() = default;

    virtual bool isAvailable() = 0;
    // Both throw SystemVolumeUnavailable when there is no control.
    virtual double volume() = 0;
    virtual void setVolume(double fraction) = 0; // clamped to 0..1
    // While set, changes made by the program do not bring up the system's own display.
    virtual void setSystemDisplaySuppressed(bool suppressed) = 0;

    // The process's control (made on first use); tests install their own.
    static SystemVolume& instance();
    static void setInstance(std::shared_ptr<SystemVolume> volume);
};

// This platform's control: PulseAudio on Linux, Core Audio on Windows.
std::shared_ptr<SystemVolume> createSystemVolume();

} // namespace velmora::platform
