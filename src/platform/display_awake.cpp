/*
 * Counts the holds that are on across the process and calls the shared service only when that
 * count leaves or reaches zero.
 */
#include "platform/display_awake.h"

namespace velmora::platform {

namespace {

std::shared_ptr<DisplayAwake>& current()
{
    static std::shared_ptr<DisplayAwake> service;
    return service;
}

int& holds()
{
    static int count = 0;
    return count;
}

} // namespace

DisplayAwake& DisplayAwake::instance()
{
    if (!current())
        current() = createDisplayAwake();
    return *current();
}

void DisplayAwake::setInstance(std::shared_ptr<DisplayAwake> service)
{
    current() = std::move(service);
}

void DisplayAwakeHold::set(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    int& count = holds();
    count += on ? 1 : -1;
    // Two players: 0 to 1 calls the service, 1 to 2 and back do not, 1 to 0 releases.
    if ((on && count == 1) || (!on && count == 0))
        DisplayAwake::instance().setKeptAwake(on);
}

} // namespace velmora::platform
