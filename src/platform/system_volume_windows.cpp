/*
 * Fits win::EndpointVolume to the SystemVolume interface. Each volume call runs open() first, so a
 * newly chosen default device is bound before it is read or set, and a missing device or a failed
 * call becomes SystemVolumeUnavailable.
 */
#ifdef _WIN32
#include "platform/system_volume.h"
#include "platform/system_volume_endpoint.h"

namespace velmora::platform {

namespace {
class WindowsVolume final : public SystemVolume {
public:
    bool isAvailable() override { return endpoint_.open(); }
    double volume() override
    {
        const auto level = endpoint_.open() ? endpoint_.level() : std::nullopt;
        if (!level)
            throw SystemVolumeUnavailable();
        return *level;
    }
    void setVolume(double fraction) override
    {
        // The fraction goes on unclamped: setLevel() limits it, so 1.4 is set as 1.
        if (!endpoint_.open() || !endpoint_.setLevel(float(fraction)))
            throw SystemVolumeUnavailable();
    }
    // Programmatic changes carry our own event context: no system display.
    void setSystemDisplaySuppressed(bool) override { }

private:
    win::EndpointVolume endpoint_;
};
} // namespace

std::shared_ptr<SystemVolume> createSystemVolume()
{
    return std::make_shared<WindowsVolume>();
}

} // namespace velmora::platform
#endif
