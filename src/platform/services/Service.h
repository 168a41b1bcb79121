#pragma once

#include "platform/Platform.h"

#include <memory>
#include <utility>

namespace platform {

/// The place of the one implementation of an interface; the platform polls it and empties it at shutdown.
std::unique_ptr<AnyService>& NewServiceSlot();

/// Base of each interface to a service of the device. Get() gives the implementation in use, which is the desktop
/// form unless another has been installed.
template <class Interface>
class Service : public AnyService {
public:
    static Interface& Get()
    {
        if (!Slot())
            Slot() = Interface::MakeDesktop();
        return static_cast<Interface&>(*Slot());
    }

    template <class Implementation, class... Args>
    static Implementation& Install(Args&&... args)
    {
        auto service = std::make_unique<Implementation>(std::forward<Args>(args)...);
        Implementation& installed = *service;
        Slot() = std::move(service);
        return installed;
    }

private:
    static std::unique_ptr<AnyService>& Slot()
    {
        static std::unique_ptr<AnyService>& slot = NewServiceSlot();
        return slot;
    }
};

} // namespace platform
