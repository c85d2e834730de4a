// Runs under wine: the Core Audio endpoint on wine's output devices (none in
// CI: the no-device path), asked again at every call, with the thread's COM
// initialisation undone as often as it was done.
#include "platform/system_volume_endpoint.h"

#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

using velmora::platform::win::EndpointVolume;

TEST(EndpointVolume, EveryCallAsksForTheDefaultDeviceAndFailsCleanlyWithoutOne)
{
    EndpointVolume volume;
    const bool first = volume.open();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(volume.open(), first) << "the same default device, call " << i;
    if (!first) {
        EXPECT_FALSE(volume.level());
        EXPECT_FALSE(volume.setLevel(0.5f));
        return;
    }
    const auto level = volume.level();
    ASSERT_TRUE(level);
    EXPECT_GE(*level, 0.0f);
    EXPECT_LE(*level, 1.0f);
    EXPECT_TRUE(volume.setLevel(*level));
}

TEST(EndpointVolume, UndoesTheThreadsComInitialisationOnce)
{
    {
        EndpointVolume volume;
        for (int i = 0; i < 4; ++i)
            volume.open();
    }
    // Balanced: the thread is back to no apartment, so another model is
    // accepted. Each unbalanced CoInitializeEx would keep the thread in the
    // single-threaded one and refuse it (RPC_E_CHANGED_MODE).
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again))
        CoUninitialize();
}
