#pragma once
// Free of Qt (cross-compiled alone): the default output device's master volume
// through Core Audio's IAudioEndpointVolume, on Windows. The binding rule is
// plain and read on every platform (tested on Linux).
#include <optional>
#include <string>

namespace velmora::platform {

// What a call does with the device it is bound to, given the current default
// output device's id (none: no device). The volume follows the default:
// headphones made the default take the next change, and a device that went
// away is let go.
enum class EndpointBinding { Keep, Bind, Release };
inline EndpointBinding endpointBinding(
    const std::wstring& boundId, const std::optional<std::wstring>& defaultId)
{
    if (!defaultId || defaultId->empty())
        return boundId.empty() ? EndpointBinding::Keep : EndpointBinding::Release;
    return *defaultId == boundId ? EndpointBinding::Keep : EndpointBinding::Bind;
}

// A call on the bound interface that fails (AUDCLNT_E_DEVICE_INVALIDATED: the
// same device plugged back in, the audio service restarted) binds again once
// and is tried once more: the device id alone does not show a dead interface.
template <typename Call, typename Rebind>
bool callWithRebind(Call&& call, Rebind&& rebind)
{
    return call() || (rebind() && call());
}

} // namespace velmora::platform

#ifdef _WIN32
struct IAudioEndpointVolume;
struct IMMDeviceEnumerator;

namespace velmora::platform::win {

class EndpointVolume {
public:
    EndpointVolume() = default;
    ~EndpointVolume();
    EndpointVolume(const EndpointVolume&) = delete;
    EndpointVolume& operator=(const EndpointVolume&) = delete;

    // Binds the current default render device (again when the default
    // changed); false when there is none.
    bool open();
    std::optional<float> level(); // 0..1
    // Changes made with our own event context: the program's own listeners
    // tell them apart, and Windows shows no volume display for them.
    bool setLevel(float fraction);

private:
    void release();
    bool rebind();

    IMMDeviceEnumerator* enumerator_ = nullptr;
    IAudioEndpointVolume* endpoint_ = nullptr;
    std::wstring boundId_;
    bool comTried_ = false;
    bool comStarted_ = false;
};

} // namespace velmora::platform::win
#endif
