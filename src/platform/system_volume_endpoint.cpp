/*
 * Reads and sets the master volume of the default output device through Core Audio. open()
 * compares the current default device with the one already bound and keeps, replaces or drops the
 * interface accordingly. level() and setLevel() work on that interface and, when a call fails, go
 * through rebind() for one more try.
 */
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
    // Both interfaces are released before CoUninitialize, as COM may unload the code behind them.
    release();
    if (enumerator_)
        enumerator_->Release();
    // One CoInitializeEx for the object's whole life, undone once.
    if (comStarted_)
        CoUninitialize();
}

void EndpointVolume::release()
{
    if (endpoint_)
        endpoint_->Release();
    endpoint_ = nullptr;
    boundId_.clear();
}

bool EndpointVolume::open()
{
    // Tried once per object. S_FALSE (COM already started on this thread) counts as success and
    // needs its CoUninitialize too; a refusal must not be balanced, so only success is recorded.
    if (!comTried_) {
        comTried_ = true;
        comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    if (!enumerator_ &&
        FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
            __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator_)))) {
        enumerator_ = nullptr;
        return false;
    }
    // The default device of this moment, asked at every call.
    IMMDevice* device = nullptr;
    std::optional<std::wstring> defaultId;
    if (SUCCEEDED(enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, &device))) {
        LPWSTR id = nullptr;
        if (SUCCEEDED(device->GetId(&id)) && id) {
            defaultId = id;
            CoTaskMemFree(id);
        }
    }
    bool bound = false;
    // Bind comes only with a default id, hence with a device to activate. Keep also covers no
    // device and nothing bound, where the null endpoint_ gives false.
    switch (platform::endpointBinding(boundId_, defaultId)) {
    case EndpointBinding::Keep:
        bound = endpoint_ != nullptr;
        break;
    case EndpointBinding::Release:
        release();
        break;
    case EndpointBinding::Bind:
        release();
        if (SUCCEEDED(device->Activate(
                __uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&endpoint_)))) {
            boundId_ = *defaultId;
            bound = true;
        } else {
            // boundId_ stays empty after release(), so the next open() tries to bind again.
            endpoint_ = nullptr;
        }
        break;
    }
    if (device)
        device->Release();
    return bound;
}

bool EndpointVolume::rebind()
{
    // Forgetting the id makes open() activate the device anew even when the default has not
    // changed.
    release();
    return open();
}

std::optional<float> EndpointVolume::level()
{
    float value = 0;
    const auto read = [&] { return endpoint_ && SUCCEEDED(endpoint_->GetMasterVolumeLevelScalar(&value)); };
    if (!platform::callWithRebind(read, [&] { return rebind(); }))
        return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

bool EndpointVolume::setLevel(float fraction)
{
    const auto write = [&] {
        return endpoint_ &&
            SUCCEEDED(endpoint_->SetMasterVolumeLevelScalar(std::clamp(fraction, 0.0f, 1.0f), &kOwnChange));
    };
    return platform::callWithRebind(write, [&] { return rebind(); });
}

} // namespace velmora::platform::win
#endif
