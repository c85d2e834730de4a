#pragma once
// Windows only, free of Qt (cross-compiled alone): the default output
// device's master volume through Core Audio's IAudioEndpointVolume.
#ifdef _WIN32
#include <optional>

struct IAudioEndpointVolume;

namespace velmora::platform::win {

class EndpointVolume {
public:
    EndpointVolume() = default;
    ~EndpointVolume();
    EndpointVolume(const EndpointVolume&) = delete;
    EndpointVolume& operator=(const EndpointVolume&) = delete;

    // Binds the default render device; false when there is none.
    bool open();
    std::optional<float> level() const; // 0..1
    // Changes made with our own event context: the program's own listeners
    // tell them apart, and Windows shows no volume display for them.
    bool setLevel(float fraction);

private:
    IAudioEndpointVolume* endpoint_ = nullptr;
    bool comStarted_ = false;
};

} // namespace velmora::platform::win
#endif
