// Turns the server's module list into the tutorial's machine: a root, and one state per module behind it.

#include "app/LogManager.h"
#include "engine/core/Json.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialStateRoot.h"

namespace Quorvane::Tutorial {
namespace {

/// The state that plays a module, or none for a module id without one.
std::shared_ptr<TutorialState> MakeModule(int moduleId, TutorialStateRoot& root)
{
    const auto& table = TutorialManager::ModuleIDtoTutorialState();
    const auto found = table.find(moduleId);
    std::shared_ptr<TutorialState> state =
        found == table.end() ? nullptr : TutorialStateRegistry::Create(found->second, &root);
    if (!state)
        LOG_ERROR(Tutorial, "No state plays module {0}: it is left out", moduleId);
    return state;
}

class TutorialBuilder : public ITutorialBuilder {
public:
    bool IsBuilt() const override { return mIsBuilt; }

    std::shared_ptr<States::IStateMachine> Build(const Json& list) override
    {
        const auto root = std::make_shared<TutorialStateRoot>(nullptr);
        auto machine = std::make_shared<States::StateMachine>(root);
        if (const Json* data = json::Find(list, "data")) {
            // Anything but a list of modules leaves nothing to play, as an empty one does.
            if (!data->is_array() || data->empty())
                return nullptr;
            AddModules(*data, *root);
        }

        std::vector<std::type_index> classes;
        for (const auto& [type, state] : root->Transitions()) {
            const States::IState& target = *state;
            classes.push_back(typeid(target));
        }
        // The hold module, when it is listed last, comes too late to hold back the stage's own grunts.
        const bool holdLeads = std::ranges::any_of(root->Transitions(), [&root](const auto& entry) {
            return std::ranges::any_of(root->Transitions(), [&entry](const auto& other) {
                const States::IState& target = *other.second;
                return std::type_index(typeid(target)) == entry.first &&
                       static_cast<const TutorialState&>(target).ClassName() == "TutorialStateHold";
            });
        });
        TutorialManager::self->SetRootStates(std::move(classes));
        if (!holdLeads)
            TutorialManager::self->SetHoldStateComplete(true);
        mIsBuilt = true;
        return machine;
    }

private:
    static void AddModules(const Json& data, TutorialStateRoot& root)
    {
        std::type_index previous = typeid(TutorialStateActivateTutorialPanel);
        for (const Json& item : data) {
            const int triggerId = json::Int(item, "trigger_id");
            if (!json::Has(item, "module_id"))
                continue;
            const int moduleId = json::Int(item, "module_id");
            const std::shared_ptr<TutorialState> state = MakeModule(moduleId, root);
            if (!state)
                continue;
            root.AddTransition(previous, state);
            state->SetModuleID(moduleId);
            state->SetTriggerID(triggerId);
            root.Keep(state);
            const TutorialState& added = *state;
            previous = typeid(added);
        }
    }

    bool mIsBuilt = false;
};

const Registry<ITutorialBuilder>::Entry<TutorialBuilder> kBuilder("TutorialBuilder");

} // namespace
} // namespace Quorvane::Tutorial
