// Runs under wine: the display is kept on while asked, and given back.
#include "platform/win/display_power.h"

#include <windows.h>

#include <gtest/gtest.h>

using velmora::platform::win::keepDisplayOn;

TEST(DisplayPower, KeepsTheDisplayOnUntilReleased)
{
    ASSERT_NE(keepDisplayOn(true), 0ul);
    // The state our first call set is what the second one replaces.
    EXPECT_EQ(keepDisplayOn(false), static_cast<unsigned long>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED));
    EXPECT_EQ(keepDisplayOn(false), static_cast<unsigned long>(ES_CONTINUOUS));
}
