/*
 * Passes each request straight to the display-power helper, keeping no state of its own.
 */
#ifdef _WIN32
#include "platform/display_awake.h"
#include "platform/win/display_power.h"
#include "utils/log.h"

namespace velmora::platform {

namespace {
class WindowsDisplayAwake final : public DisplayAwake {
public:
    void setKeptAwake(bool on) override
    {
        // A result of 0 counts as a refusal; it is logged and the caller is not told.
        if (win::keepDisplayOn(on) == 0)
            qCDebug(lcPlayer) << "maintien de l'écran refusé par le système";
    }
};
} // namespace

std::shared_ptr<DisplayAwake> createDisplayAwake()
{
    return std::make_shared<WindowsDisplayAwake>();
}

} // namespace velmora::platform
#endif
