// The system volume's binding rule (Windows' Core Audio endpoint): every call
// follows the current default output device.
#include "platform/system_volume_endpoint.h"

#include <gtest/gtest.h>

using velmora::platform::EndpointBinding;
using velmora::platform::endpointBinding;

TEST(SystemVolumeBinding, FollowsTheCurrentDefaultOutputDevice)
{
    const std::wstring speakers = L"{0.0.0.00000000}.{speakers}";
    const std::wstring headphones = L"{0.0.0.00000000}.{headphones}";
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
