#pragma once

#include "app/Prelude.h"

#include <string>

/// What the game needs from the device at start-up: a portrait screen and the id under which the player logs in.
class OS : public Tracked {
public:
    enum class kPlatform { Win = 1, iOS = 2, Android = 4, WebGL = 8, WinStore = 16, Linux = 32, Mac = 64 };

    static inline Ref<OS> self;

    void Init();

    /// True while an id is there or still on its way.
    bool HasValidDeviceId() const { return mHasValidDeviceId; }
    void SetHasValidDeviceId(bool valid) { mHasValidDeviceId = valid; }
    /// Empty until the id has arrived.
    const std::string& GetDeviceId() const { return mDeviceId; }

    /// The platform whose content this build downloads.
    static kPlatform GetCurrentPlatform() { return kPlatform::Android; }

private:
    void OnAdvertisingId(const std::string& id, bool trackingEnabled, const std::string& error);

    std::string mDeviceId;
    bool mHasValidDeviceId = false;
};
