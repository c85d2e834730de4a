/*
 * Sets or clears the calling thread's standing display request; the latest call wins.
 */
#ifdef _WIN32
#include "platform/win/display_power.h"

#include <windows.h>

namespace velmora::platform::win {

unsigned long keepDisplayOn(bool on)
{
    return SetThreadExecutionState(on ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
}

} // namespace velmora::platform::win
#endif
