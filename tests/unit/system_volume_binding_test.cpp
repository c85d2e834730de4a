// The system volume's binding rule (Windows' Core Audio endpoint): every call
// follows the current default output device, and binds again once when a
// call on the bound interface fails.
#include "platform/system_volume_endpoint.h"

#include <vector>

#include <gtest/gtest.h>

using velmora::platform::EndpointBinding;
using velmora::platform::endpointBinding;

TEST(SystemVolumeBinding, FollowsTheCurrentDefaultOutputDevice)
{
    const std::wstring speakers = L"{0.0.0.00000000}.{speakers}";
    const std::wstring headphones = L"{0.0.0.00000000}.{headphones}";
    // An empty bound id means that no device is bound, while a current value of nullopt means that
    // there is no default device. A default with an empty id is treated like a missing one.
    // Release is expected only when something is bound; with nothing bound and no device, the
    // answer is Keep.
    const struct {
        std::wstring bound;
        std::optional<std::wstring> current;
        EndpointBinding expected;
        const char* why;
    } cases[] = {
        {L"", speakers, EndpointBinding::Bind, "the first call binds the default"},
        {speakers, speakers, EndpointBinding::Keep, "the same default: the bound device serves"},
        {speakers, headphones, EndpointBinding::Bind, "headphones became the default"},
        {headphones, speakers, EndpointBinding::Bind, "back to the speakers"},
        {speakers, std::nullopt, EndpointBinding::Release, "the last device went away"},
        {speakers, L"", EndpointBinding::Release, "a default without an id"},
        {L"", std::nullopt, EndpointBinding::Keep, "still no device: nothing bound"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(endpointBinding(c.bound, c.current), c.expected) << c.why;
}

TEST(SystemVolumeBinding, AFailedCallBindsAgainOnceAndIsTriedOnceMore)
{
    // The calls list is also a guard against loops: at() throws when a call is made beyond the
    // listed answers. In the third row the failed rebind must end the attempt, since a second call
    // would ask for calls.at(1) in a list of one.
    const struct {
        std::vector<bool> calls; // what each call on the interface answers
        bool rebinds;
        bool expected;
        int callsMade;
        int rebindsMade;
        const char* why;
    } cases[] = {
        {{true}, true, true, 1, 0, "a live interface serves at once"},
        {{false, true}, true, true, 2, 1, "a dead interface: bound again, the call succeeds"},
        {{false}, false, false, 1, 1, "no device to bind again: no second call"},
        {{false, false}, true, false, 2, 1, "still failing once bound again: no loop"},
    };
    for (const auto& c : cases) {
        int callsMade = 0;
        int rebindsMade = 0;
        // The first callback is the call on the interface, the second the rebind. For {false,
        // true} the order is call, rebind, call: two calls, one rebind and a true result.
        const bool result = velmora::platform::callWithRebind([&] { return c.calls.at(callsMade++); },
            [&] {
                ++rebindsMade;
                return c.rebinds;
            });
        EXPECT_EQ(result, c.expected) << c.why;
        EXPECT_EQ(callsMade, c.callsMade) << c.why;
        EXPECT_EQ(rebindsMade, c.rebindsMade) << c.why;
    }
}
