#ifdef _WIN32
#include "system_volume_endpoint.h"

#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <windows.h>

#include <algorithm>

namespace velmora::platform::win {

namespace {
// The event context of the program's own volume changes.
const GUID kOwnChange = {0x6b1f3d2a, 0x52c4, 0x4e0b, {0x9a, 0x61, 0x3e, 0x57, 0x0d, 0x8c, 0x21, 0x4f}};
} // namespace

EndpointVolume::~EndpointVolume()
{
    if (endpoint_)
        endpoint_->Release();
    if (comStarted_)
        CoUninitialize();
}

bool EndpointVolume::open()
{
    if (endpoint_)
        return true;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(com);
    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator))))
        return false;
    IMMDevice* device = nullptr;
    const HRESULT found = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    enumerator->Release();
    if (FAILED(found))
        return false;
    const HRESULT activated = device->Activate(
        __uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&endpoint_));
    device->Release();
    if (FAILED(activated)) {
        endpoint_ = nullptr;
        return false;
    }
    return true;
}

std::optional<float> EndpointVolume::level() const
{
    float value = 0;
    if (!endpoint_ || FAILED(endpoint_->GetMasterVolumeLevelScalar(&value)))
        return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

bool EndpointVolume::setLevel(float fraction)
{
    return endpoint_ &&
        SUCCEEDED(endpoint_->SetMasterVolumeLevelScalar(std::clamp(fraction, 0.0f, 1.0f), &kOwnChange));
}

} // namespace velmora::platform::win
#endif
