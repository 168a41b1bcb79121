/*
 * Prepares the device at start-up: file access, a portrait screen of fixed height, and a request
 * for the advertising id, whose answer OnAdvertisingId stores.
 */
#include "app/OS.h"

#include "content/FileMan.h"
#include "platform/services/Device.h"

void OS::Init()
{
    constexpr int kScreenHeight = 1280;

    self = this;
    FileMan::Init();

    platform::Device& device = platform::Device::Get();
    device.SetOrientation(platform::Device::Orientation::Portrait);
    mHasValidDeviceId = device.RequestAdvertisingId(Guard(this, &OS::OnAdvertisingId));

    const auto [width, height] = device.GetResolution();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The height is fixed and the width follows the aspect: 1080 by 1920 gives 0.5625 and so 720
    // by 1280.
    device.SetResolution({ToInt(aspect * kScreenHeight), kScreenHeight}, false);
}

void OS::OnAdvertisingId(const std::string& id, bool /*trackingEnabled*/, const std::string& error)
{
    // An empty id that comes without an error is stored but does not count as valid.
    mHasValidDeviceId = error.empty() && !id.empty();
    if (error.empty())
        mDeviceId = id;
    else
        Log::Error(Format("Failed to get advertising ID: {0}", error));
}
