#include "engine/render/DrawOutline.h"

#include "engine/render/Camera.h"
#include "engine/scene/TreeChanges.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"

#include <optional>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {

using Group = DrawOutline::Group;

/// Which of the classes that bear on drawing a component is an instance of.
struct Kinds {
    bool widget;
    bool graphic;
    bool control;
    bool mask;
    bool group;
    bool canvas;
    bool renderer;
};

/// Found once for each class, since the same few classes are met all the time.
const Kinds& KindsOf(Component& component)
{
    static std::unordered_map<const std::type_info*, Kinds> known;
    const auto [entry, isNew] = known.try_emplace(&typeid(component));
    if (isNew) {
        Component* c = &component;
        entry->second = {dynamic_cast<Widget*>(c) != nullptr,      dynamic_cast<Graphic*>(c) != nullptr,
                         dynamic_cast<Control*>(c) != nullptr,     dynamic_cast<Mask*>(c) != nullptr,
                         dynamic_cast<CanvasGroup*>(c) != nullptr, dynamic_cast<Canvas*>(c) != nullptr,
                         dynamic_cast<Renderer*>(c) != nullptr};
    }
    return entry->second;
}

/// The enabled components of a node that bear on drawing.
struct Parts {
    Graphic* graphic = nullptr;
    Control* control = nullptr;
    Mask* mask = nullptr;
    CanvasGroup* group = nullptr;
    Canvas* canvas = nullptr;
    Renderer* renderer = nullptr;

    explicit Parts(const Node& node)
    {
        const Component* rect = RectTransform::Of(&node);
        for (const auto& component : node.Components()) {
            if (component.get() == rect || !component->IsActiveAndEnabled())
                continue;
            Component* c = component.get();
            const Kinds& is = KindsOf(*c);
            if (is.widget)
                Take(c, is.graphic, graphic) || Take(c, is.control, control) || Take(c, is.mask, mask) ||
                    Take(c, is.group, group);
            else
                Take(c, is.canvas, canvas) || Take(c, is.renderer, renderer);
        }
    }

    /// Fills an empty slot with a component of the slot's class.
    template <class T>
    static bool Take(Component* component, bool isOfClass, T*& slot)
    {
        if (!isOfClass || slot)
            return false;
        slot = static_cast<T*>(component);
        return true;
    }
};

bool HasRaycaster(const Node& node)
{
    const auto* raycaster = node.Peek<Raycaster>();
    return raycaster && raycaster->IsEnabled();
}

void Visit(Group& group, const Node& node, std::int32_t parent, std::size_t layer)
{
    const Parts parts(node);
    if (parts.canvas) {
        group.canvases.emplace_back(parts.canvas, parts.canvas->OverrideSorting());
        if (parts.canvas != group.layers[layer].owner && parts.canvas->OverrideSorting()) {
            DrawOutline::Layer& met =
                group.layers.emplace_back(DrawOutline::Layer{parts.canvas, true, group.layers[layer].onScreen, parent,
                                                             parent < 0 ? static_cast<std::int32_t>(layer) : -1});
            met.depth = group.layers[layer].depth + 1;
            return;
        }
    }
    const auto index = static_cast<std::int32_t>(group.steps.size());
    group.steps.push_back({&node, parts.graphic, parts.control, parts.mask, parts.group, parts.renderer, parent,
                           parts.canvas && HasRaycaster(node), false});
    group.placed.emplace_back();
    for (const auto& child : node.ChildNodes()) {
        if (child->IsActiveSelf())
            Visit(group, *child, index, layer);
    }
}

/// What the walk of a group can take over from the group's walk before: the layers in whose trees nothing changed.
class Earlier {
public:
    explicit Earlier(const Group* group) : mGroup(group) {}

    /// The old layer of this canvas, if its tree has not changed since.
    std::optional<std::size_t> Unchanged(const DrawOutline::Layer& layer)
    {
        if (!mGroup || mGroup->firstWatch == DrawOutline::kUnwatched)
            return std::nullopt;
        // Layers mostly keep their order, so the search starts after the last one found.
        const std::size_t count = mGroup->layers.size();
        for (std::size_t tried = 0; tried < count; ++tried) {
            const std::size_t index = (mNext + tried) % count;
            const DrawOutline::Layer& old = mGroup->layers[index];
            if (old.owner != layer.owner)
                continue;
            mNext = index + 1;
            if (old.isCanvas && old.onScreen == layer.onScreen && !HasChanged(index) && KeepsItsFlags(old))
                return index;
            return std::nullopt;
        }
        return std::nullopt;
    }

private:
    /// Whether the canvases met in an unchanged layer, which are all still there, override the sorting as they did.
    bool KeepsItsFlags(const DrawOutline::Layer& old) const
    {
        return std::all_of(mGroup->canvases.begin() + static_cast<std::ptrdiff_t>(old.firstCanvas),
                           mGroup->canvases.begin() + static_cast<std::ptrdiff_t>(old.endCanvas),
                           [](const auto& seen) { return seen.first->OverrideSorting() == seen.second; });
    }

    /// A layer that starts at the node of the layer that met it is watched through that one.
    bool HasChanged(std::size_t index) const
    {
        const DrawOutline::Layer& old = mGroup->layers[index];
        return TreeChanges::HasChangedAt(mGroup->firstWatch + index) ||
               (old.baseLayer >= 0 && HasChanged(static_cast<std::size_t>(old.baseLayer)));
    }

    const Group* mGroup;
    std::size_t mNext = 0;
};

/// Takes over an old layer's steps, canvases and the layers met in it, as a walk of its unchanged tree would find them.
void Retrace(Group& group, const Group& old, std::size_t from, std::size_t layer)
{
    const DrawOutline::Layer& before = old.layers[from];
    const auto shift = static_cast<std::int32_t>(group.steps.size()) - static_cast<std::int32_t>(before.first);
    for (std::size_t step = before.first; step < before.end; ++step) {
        DrawOutline::Step& taken = group.steps.emplace_back(old.steps[step]);
        if (taken.parent >= 0)
            taken.parent += shift;
    }
    group.placed.insert(group.placed.end(), old.placed.begin() + static_cast<std::ptrdiff_t>(before.first),
                        old.placed.begin() + static_cast<std::ptrdiff_t>(before.end));
    group.canvases.insert(group.canvases.end(), old.canvases.begin() + static_cast<std::ptrdiff_t>(before.firstCanvas),
                          old.canvases.begin() + static_cast<std::ptrdiff_t>(before.endCanvas));
    for (std::size_t met = before.firstMet; met < before.endMet; ++met) {
        const DrawOutline::Layer& found = old.layers[met];
        DrawOutline::Layer& again = group.layers.emplace_back(DrawOutline::Layer{
            found.owner, true, group.layers[layer].onScreen, found.baseStep >= 0 ? found.baseStep + shift : -1,
            found.baseLayer >= 0 ? static_cast<std::int32_t>(layer) : -1});
        again.depth = group.layers[layer].depth + 1;
    }
}

void MarkWhatLeadsToHits(Group& group)
{
    // A layer's graphics may take hits below a canvas of it that has a raycaster.
    std::vector<std::uint8_t> underRaycaster(group.steps.size());
    for (std::size_t index = 0; index < group.steps.size(); ++index) {
        const DrawOutline::Step& step = group.steps[index];
        underRaycaster[index] = step.addsRaycaster || (step.parent >= 0 && underRaycaster[step.parent]);
    }
    std::vector<std::uint8_t> steps(group.steps.size());
    std::vector<std::uint8_t> layers(group.layers.size());
    DrawOutline::SpreadMarks(
        group, {steps, layers}, [&](std::size_t step) { return group.steps[step].graphic && underRaycaster[step]; },
        [](const DrawOutline::Layer&) { return true; });
    for (std::size_t index = 0; index < group.steps.size(); ++index)
        group.steps[index].leadsToHits = steps[index] != 0;
    for (std::size_t index = 0; index < group.layers.size(); ++index)
        group.layers[index].leadsToHits = layers[index] != 0;
}

/// Walking a layer adds the overriding canvases that it meets to the end. The layers of the old group whose trees
/// have not changed are taken over from it.
Group Walk(Renderer* owner, bool onScreen, const Group* old)
{
    Group group;
    if (old) {
        group.layers.reserve(old->layers.size() + 1);
        group.steps.reserve(old->steps.size() + 1);
        group.placed.reserve(old->steps.size() + 1);
        group.canvases.reserve(old->canvases.size() + 1);
        group.start = old->start;
    }
    group.layers.push_back({owner, dynamic_cast<Canvas*>(owner) != nullptr, onScreen});
    Earlier earlier(old);
    for (std::size_t layer = 0; layer < group.layers.size(); ++layer) {
        group.layers[layer].first = group.steps.size();
        group.layers[layer].firstMet = group.layers.size();
        group.layers[layer].firstCanvas = group.canvases.size();
        if (group.layers[layer].isCanvas) {
            if (const auto before = earlier.Unchanged(group.layers[layer]))
                Retrace(group, *old, *before, layer);
            else
                Visit(group, group.layers[layer].owner->GetNode(), -1, layer);
        }
        group.layers[layer].end = group.steps.size();
        group.layers[layer].endMet = group.layers.size();
        group.layers[layer].endCanvas = group.canvases.size();
    }
    MarkWhatLeadsToHits(group);
    return group;
}

bool KeepsItsFlags(const Group& group)
{
    return std::ranges::all_of(group.canvases,
                               [](const auto& seen) { return seen.first->OverrideSorting() == seen.second; });
}

} // namespace

const DrawOutline& DrawOutline::Current(bool hasMainCamera)
{
    static DrawOutline outline;
    if (!outline.IsCurrent(hasMainCamera))
        outline.Update(hasMainCamera);
    return outline;
}

bool DrawOutline::MatchesAFreshWalk()
{
    const bool hasMainCamera = Camera::Main() != nullptr;
    const DrawOutline& kept = Current(hasMainCamera);
    DrawOutline fresh;
    fresh.mHadMainCamera = hasMainCamera;
    fresh.Regroup({});
    fresh.Number();
    return std::ranges::equal(kept.mGroups, fresh.mGroups, [](const auto& one, const auto& other) {
        return one->layers == other->layers && one->steps == other->steps && one->canvases == other->canvases &&
               one->firstStep == other->firstStep && one->firstLayer == other->firstLayer;
    });
}

bool DrawOutline::IsCurrent(bool hasMainCamera) const
{
    // The count comes first: while it stands, none of the canvases can be gone.
    return mMade && mChanges == TreeChanges::Count() && mHadMainCamera == hasMainCamera &&
           std::ranges::all_of(mScreens, [](const auto& seen) { return seen.first->IsScreen() == seen.second; }) &&
           std::ranges::all_of(mGroups, [](const auto& group) { return KeepsItsFlags(*group); });
}

void DrawOutline::Update(bool hasMainCamera)
{
    // A group in whose tree no change was noted still has all of its canvases.
    const auto kept = [](const std::unique_ptr<Group>& held) {
        const Group& group = *held;
        if (group.firstWatch == kUnwatched)
            return Kept::Whole;
        for (std::size_t layer = 0; layer < group.layers.size(); ++layer) {
            if (TreeChanges::HasChangedAt(group.firstWatch + layer))
                return Kept::Layers;
        }
        // Nothing changed in its trees, so all of its canvases are still there.
        return KeepsItsFlags(group) ? Kept::Whole : Kept::Layers;
    };
    std::vector<Kept> keeps(mGroups.size(), Kept::Nothing);
    if (mMade && mHadMainCamera == hasMainCamera)
        std::ranges::transform(mGroups, keeps.begin(), kept);
    mHadMainCamera = hasMainCamera;
    Regroup(keeps);
    Number();

    // Only the trees of canvases are walked.
    std::vector<const Node*> watched;
    for (const auto& held : mGroups) {
        Group& group = *held;
        const bool isCanvas = group.layers.front().isCanvas;
        group.firstWatch = isCanvas ? watched.size() : kUnwatched;
        if (isCanvas) {
            for (const Layer& layer : group.layers)
                watched.push_back(&layer.owner->GetNode());
        }
    }
    TreeChanges::Watch(watched);
    mChanges = TreeChanges::Count();
    mMade = true;
}

void DrawOutline::Regroup(const std::vector<Kept>& kept)
{
    // The groups that are taken over move as pointers: a group's own memory stays where it was.
    std::vector<std::unique_ptr<Group>> old = std::exchange(mGroups, std::move(mSpare));
    mGroups.reserve(old.size() + 1);
    mScreens.clear();
    std::vector<bool> taken(old.size());
    // Renderers mostly keep their order, so the search for an old group starts after the one taken last.
    std::size_t next = 0;
    const auto matches = [&](std::size_t group, const Renderer* owner, bool isCanvas, bool onScreen) {
        if (taken[group] || kept[group] == Kept::Nothing)
            return false;
        const Layer& outermost = old[group]->layers.front();
        return outermost.owner == owner && outermost.isCanvas == isCanvas && outermost.onScreen == onScreen;
    };
    for (Renderer* renderer : Renderer::All()) {
        const Canvas* canvas = Canvas::RootOf(renderer->GetNode());
        const bool onScreen = canvas && canvas->IsScreen();
        if (canvas)
            mScreens.emplace_back(canvas, onScreen);
        if ((canvas && canvas != renderer) || (!onScreen && !mHadMainCamera))
            continue;
        const bool isCanvas = canvas == renderer;
        std::size_t same = old.size();
        for (std::size_t tried = 0; tried < old.size() && same == old.size(); ++tried) {
            const std::size_t group = (next + tried) % old.size();
            if (matches(group, renderer, isCanvas, onScreen))
                same = group;
        }
        if (same == old.size()) {
            mGroups.push_back(std::make_unique<Group>(Walk(renderer, onScreen, nullptr)));
            continue;
        }
        taken[same] = true;
        next = same + 1;
        if (kept[same] != Kept::Whole)
            *old[same] = Walk(renderer, onScreen, old[same].get());
        mGroups.push_back(std::move(old[same]));
    }
    // What is left of the old groups is gone; the vector's memory serves the next regroup.
    old.clear();
    mSpare = std::move(old);
}

void DrawOutline::Number()
{
    mStepCount = 0;
    mLayerCount = 0;
    int deepest = 0;
    for (const auto& held : mGroups) {
        Group& group = *held;
        group.firstStep = mStepCount;
        group.firstLayer = mLayerCount;
        mStepCount += group.steps.size();
        mLayerCount += group.layers.size();
        for (const Layer& layer : group.layers)
            deepest = std::max(deepest, layer.depth);
    }
    // Layers are found depth by depth, each depth in the order of the groups; there are few depths.
    std::size_t found = 0;
    for (int depth = 0; depth <= deepest; ++depth) {
        for (const auto& group : mGroups) {
            for (Layer& layer : group->layers) {
                if (layer.depth == depth)
                    layer.found = ++found;
            }
        }
    }
}

} // namespace engine
