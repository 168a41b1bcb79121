#include "battle/flow/EffectSpares.h"

#include "engine/render/ParticleSystem.h"
#include "ui/Gfx.h"

#include <unordered_map>
#include <vector>

namespace {

/// Well above the figures and bursts that the fastest tapping keeps on screen at once.
constexpr std::size_t kMostSparesOfATemplate = 48;

struct Spare {
    Ref<Node> copy;
    /// The frame in which it was given back.
    std::int64_t frame;
};

struct Spares {
    Ref<Node> original;
    std::vector<Spare> waiting;
};

struct Store {
    /// A hidden root, so that the spares are out of lookup and drawing; a scene change destroys it with them.
    Ref<Node> holder;
    std::unordered_map<std::string, Spares> byTemplate;
};

Store& TheStore()
{
    // Never destroyed, as the scene that holds the spares is not.
    static auto* store = new Store;
    return *store;
}

Ref<Node> Holder()
{
    Ref<Node>& holder = TheStore().holder;
    if (!holder) {
        holder = Node::Create("Spare effects");
        holder->SetActive(false);
    }
    return holder;
}

/// What the effects, and the frames that they played in, change on a copy.
void RestoreComponent(Component& copy, const Component& original)
{
    if (typeid(copy) != typeid(original))
        return;
    if (auto* renderer = engine::As<Renderer>(copy))
        renderer->SetSortingOrder(static_cast<const Renderer&>(original).SortingOrder());
    if (auto* system = engine::As<ParticleSystem>(copy)) {
        const auto& authored = static_cast<const ParticleSystem&>(original);
        system->SetLoop(authored.Loop());
        system->SetStartSize(authored.StartSize());
    }
}

void Restore(Node& copy, const Node& original)
{
    // A rectangle's position lives in its layout, and effects place only their root, which they do on every spawn.
    if (!copy.Driver())
        copy.SetLocalPosition(original.LocalPosition());
    copy.SetLocalRotation(original.LocalRotation());
    copy.SetLocalScale(original.LocalScale());
    copy.SetActive(original.IsActiveSelf());
    const auto components = copy.Components();
    const auto authored = original.Components();
    for (std::size_t i = 0; i < std::min(components.size(), authored.size()); ++i)
        RestoreComponent(*components[i], *authored[i]);
    const auto children = copy.ChildNodes();
    const auto authoredChildren = original.ChildNodes();
    for (std::size_t i = 0; i < std::min(children.size(), authoredChildren.size()); ++i)
        Restore(*children[i], *authoredChildren[i]);
}

} // namespace

Ref<Node> EffectSpares::Take(const std::string& name)
{
    Spares* spares = FindValue(TheStore().byTemplate, name);
    if (!spares || !spares->original)
        return Gfx::Load(name);
    std::erase_if(spares->waiting, [](const Spare& spare) { return !spare.copy; });
    // Given back in this frame, its components may still be listed in the frame's hook passes at their old places.
    const auto ready =
        std::ranges::find_if(spares->waiting, [](const Spare& spare) { return spare.frame < Time::FrameCount(); });
    if (ready == spares->waiting.end())
        return Gfx::Load(name);
    const Ref<Node> copy = ready->copy;
    spares->waiting.erase(ready);
    Restore(*copy, *spares->original);
    // As a fresh copy enters: the newest root of the scene in view, its hooks run at once.
    copy->SetParent({}, Keep::Local);
    return copy;
}

void EffectSpares::Give(const std::string& name, const Ref<Node>& copy)
{
    if (!copy)
        return;
    Spares& spares = TheStore().byTemplate[name];
    if (!spares.original)
        spares.original = Resources::TryLoad<Node>(name);
    if (!spares.original || spares.waiting.size() >= kMostSparesOfATemplate)
        return copy->Destroy();
    copy->SetParent(Holder(), Keep::Local);
    spares.waiting.push_back({copy, Time::FrameCount()});
}
