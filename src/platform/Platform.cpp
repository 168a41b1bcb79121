#include "platform/Platform.h"

#include "engine/core/Log.h"
#include "platform/Http.h"
#include "platform/Preferences.h"
#include "platform/services/Service.h"

#include <list>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Shared {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    /// A list, because one service may first use another while it is being polled.
    std::list<std::unique_ptr<AnyService>> services;
};

// Never destroyed: services hold nodes and transfers, whose own statics may be gone by then.
Shared& TheShared()
{
    static auto* shared = new Shared;
    return *shared;
}

std::vector<std::function<void()>> TakeTasks()
{
    const std::scoped_lock lock(TheShared().mutex);
    return std::exchange(TheShared().tasks, {});
}

} // namespace

std::unique_ptr<AnyService>& NewServiceSlot()
{
    return TheShared().services.emplace_back();
}

void Post(std::function<void()> task)
{
    const std::scoped_lock lock(TheShared().mutex);
    TheShared().tasks.push_back(std::move(task));
}

void Poll()
{
    HttpTransfer::PollAll();
    for (const auto& task : TakeTasks())
        engine::Contained(task);
    for (const auto& service : TheShared().services) {
        if (service)
            engine::Contained([&] { service->Poll(); });
    }
}

void Shutdown()
{
    Preferences::Save();
    TakeTasks();
    for (auto& service : TheShared().services)
        service.reset();
}

} // namespace platform
