#pragma once

#include "app/State.h"

namespace Quorvane::TeachingMoments {

/// Builds one lesson. Each registers itself in `Registry<ILessonBuilder>` under its lesson's name, such as "Rewards".
class ILessonBuilder {
public:
    virtual ~ILessonBuilder() = default;
    /// Null when the lesson has nothing to teach now.
    virtual std::shared_ptr<States::IStateMachine> Build(const std::vector<std::any>& args) = 0;
};

/// Builds lessons by their exact name; an unknown name gives null.
class TeachingMomentsFactory : public States::StateMachineFactory {
public:
    std::shared_ptr<States::IStateMachine> Create(const std::string& strType,
                                                  const std::vector<std::any>& args) override
    {
        const auto builder = Registry<ILessonBuilder>::Create(strType);
        return builder ? builder->Build(args) : nullptr;
    }
};

} // namespace Quorvane::TeachingMoments
