/*
 * Keeps the process's volume control in one shared pointer, which instance() fills on first use
 * and again after setInstance() was given null.
 */
#include "platform/system_volume.h"

namespace velmora::platform {

namespace {
std::shared_ptr<SystemVolume>& current()
{
    static std::shared_ptr<SystemVolume> volume;
    return volume;
}
} // namespace

SystemVolume& SystemVolume::instance()
{
    if (!current())
        current() = createSystemVolume();
    return *current();
}

void SystemVolume::setInstance(std::shared_ptr<SystemVolume> volume)
{
    current() = std::move(volume);
}

} // namespace velmora::platform
