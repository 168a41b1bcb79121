/*
 * Keeps the services under their names and passes start, stop and update calls on to them. An
 * unknown name is ignored.
 */
#include "online/services/ServicesManager.h"

#include "engine/core/Reversed.h"

namespace Quorvane::Services {

void Service::Update(float deltaTime)
{
    if (!m_IsRunning)
        return;
    for (const auto& [name, action] : Reversed(m_ServiceActions))
        action->Update(deltaTime);
}

void ServicesManager::Register(const std::string& name, std::shared_ptr<Service> service)
{
    // A name that is already taken keeps its first service, and the new one is not stored.
    m_Services.try_emplace(name, std::move(service));
}

void ServicesManager::UnRegister(const std::string& name)
{
    m_Services.erase(name);
}

std::shared_ptr<Service> ServicesManager::GetService(const std::string& name) const
{
    const auto* service = FindValue(m_Services, name);
    return service ? *service : nullptr;
}

void ServicesManager::StartService(const std::string& name)
{
    if (const auto service = GetService(name))
        service->Start();
}

void ServicesManager::StopService(const std::string& name)
{
    if (const auto service = GetService(name))
        service->Stop();
}

void ServicesManager::Update(float deltaTime)
{
    // The loop runs over a copy, so a service may register or unregister others during its update.
    // The copied pointers keep a removed service alive until the loop ends.
    const auto snapshot = m_Services.values_container();
    for (const auto& [name, service] : Reversed(snapshot))
        service->Update(deltaTime);
}

} // namespace Quorvane::Services
