#pragma once

#include "online/services/Service.h"

namespace Quorvane::Services {

/// The registry of outside services. A name that is not registered is ignored everywhere.
class ServicesManager {
public:
    static inline Lazy<ServicesManager> Instance;

    /// Of two services under one name the first stays.
    void Register(const std::string& name, std::shared_ptr<Service> service);
    void UnRegister(const std::string& name);
    std::shared_ptr<Service> GetService(const std::string& name) const;

    void StartService(const std::string& name);
    void StopService(const std::string& name);
    /// Takes the arguments of any form of ServiceAction::Execute.
    template <class... Args>
    void ExecuteServiceAction(const std::string& service, const std::string& action, Args&&... args)
    {
        if (const auto found = GetService(service))
            found->ExecuteAction(action, std::forward<Args>(args)...);
    }

    /// From the last registered to the first.
    void Update(float deltaTime);

private:
    OrderedMap<std::string, std::shared_ptr<Service>> m_Services;
};

} // namespace Quorvane::Services
