#pragma once

#include <functional>

namespace platform {

/// The platform's share of a frame: moves HTTP transfers on and delivers the answers of the device's services.
void Poll();

/// Runs the task in the next Poll. This is how services answer: on the main thread, and never inside the asking call.
void Post(std::function<void()> task);

/// Saves the preferences and drops the services together with their undelivered answers.
void Shutdown();

/// What Poll and Shutdown see of a service.
class AnyService {
public:
    virtual ~AnyService() = default;
    virtual void Poll() {}
};

} // namespace platform
