#pragma once

#include "platform/services/Service.h"

#include <functional>
#include <string>

namespace platform {

/// The device itself: its identity, its screen and its browser.
class Device : public Service<Device> {
public:
    enum class Orientation { Portrait, Landscape };

    struct Resolution {
        int width = 0;
        int height = 0;
        bool operator==(const Resolution&) const = default;
    };

    using AdvertisingIdCallback =
        std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

    /// False when the device has no such identifier to give. The desktop's is random, made once and kept.
    virtual bool RequestAdvertisingId(AdvertisingIdCallback callback) = 0;

    /// Two lower-case letters, such as "fr". The desktop follows LC_ALL, LC_MESSAGES and LANG.
    virtual std::string SystemLanguage() const = 0;
    /// The name of the device's model, for the log.
    virtual std::string Model() const { return "Desktop"; }

    virtual Resolution GetResolution() const = 0;
    virtual void SetResolution(Resolution resolution, bool fullScreen) = 0;
    virtual void SetOrientation(Orientation orientation) = 0;
    virtual void SetKeepAwake(bool keepAwake) = 0;
    /// Buzzes once; a desktop cannot.
    virtual void Vibrate() {}

    /// Shows a web page in the user's browser. Anything but an http or https address is refused.
    virtual bool OpenUrl(const std::string& url) = 0;

    static std::unique_ptr<Device> MakeDesktop();
};

} // namespace platform
