#include "engine/render/DrawOutline.h"

#include "engine/render/Camera.h"
#include "engine/scene/TreeChanges.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"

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

void Visit(Group& group, const Node& node, std::int32_t parent, bool hasRaycaster, std::size_t layer)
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
    const bool addsRaycaster = parts.canvas && HasRaycaster(node);
    hasRaycaster |= addsRaycaster;
    const auto index = static_cast<std::int32_t>(group.steps.size());
    group.steps.push_back({&node, parts.graphic, parts.control, parts.mask, parts.group, parts.renderer, parent,
                           addsRaycaster, parts.graphic && hasRaycaster});
    for (const auto& child : node.ChildNodes()) {
        if (child->IsActiveSelf())
            Visit(group, *child, index, hasRaycaster, layer);
    }
}

/// Parents, and the bases of layers, come before what starts from them.
void MarkWhatLeadsToHits(Group& group)
{
    for (std::size_t layer = group.layers.size(); layer-- > 0;) {
        DrawOutline::Layer& found = group.layers[layer];
        for (std::size_t step = found.end; step-- > found.first;) {
            const DrawOutline::Step& shape = group.steps[step];
            if (shape.leadsToHits)
                (shape.parent >= 0 ? group.steps[shape.parent].leadsToHits : found.leadsToHits) = true;
        }
        if (found.leadsToHits && found.baseStep >= 0)
            group.steps[found.baseStep].leadsToHits = true;
        else if (found.leadsToHits && found.baseLayer >= 0)
            group.layers[found.baseLayer].leadsToHits = true;
    }
}

/// Walking a layer adds the overriding canvases that it meets to the end.
Group Walk(Renderer* owner, bool onScreen)
{
    Group group;
    group.layers.push_back({owner, dynamic_cast<Canvas*>(owner) != nullptr, onScreen});
    for (std::size_t layer = 0; layer < group.layers.size(); ++layer) {
        group.layers[layer].first = group.steps.size();
        if (group.layers[layer].isCanvas)
            Visit(group, group.layers[layer].owner->GetNode(), -1, false, layer);
        group.layers[layer].end = group.steps.size();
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
    fresh.Regroup({}, {});
    fresh.Number();
    return std::ranges::equal(kept.mGroups, fresh.mGroups, [](const Group& one, const Group& other) {
        return one.layers == other.layers && one.steps == other.steps && one.canvases == other.canvases &&
               one.firstStep == other.firstStep && one.firstLayer == other.firstLayer;
    });
}

bool DrawOutline::IsCurrent(bool hasMainCamera) const
{
    // The count comes first: while it stands, none of the canvases can be gone.
    return mMade && mChanges == TreeChanges::Count() && mHadMainCamera == hasMainCamera &&
           std::ranges::all_of(mScreens, [](const auto& seen) { return seen.first->IsScreen() == seen.second; }) &&
           std::ranges::all_of(mGroups, KeepsItsFlags);
}

void DrawOutline::Update(bool hasMainCamera)
{
    // A group in whose tree no change was noted still has all of its canvases.
    const bool all = !mMade || mHadMainCamera != hasMainCamera;
    std::vector<bool> changed(mGroups.size());
    for (std::size_t group = 0; group < mGroups.size(); ++group) {
        const std::size_t watch = mGroups[group].watch;
        changed[group] =
            all || (watch != kUnwatched && (TreeChanges::HasChangedAt(watch) || !KeepsItsFlags(mGroups[group])));
    }
    mHadMainCamera = hasMainCamera;
    Regroup(std::move(mGroups), changed);
    Number();

    // Only the trees of canvases are walked.
    std::vector<const Node*> watched;
    for (Group& group : mGroups) {
        const bool isCanvas = group.layers.front().isCanvas;
        group.watch = isCanvas ? watched.size() : kUnwatched;
        if (isCanvas)
            watched.push_back(&group.layers.front().owner->GetNode());
    }
    TreeChanges::Watch(std::move(watched));
    mChanges = TreeChanges::Count();
    mMade = true;
}

void DrawOutline::Regroup(std::vector<Group> old, const std::vector<bool>& changed)
{
    mGroups.clear();
    mScreens.clear();
    std::vector<bool> kept(old.size());
    const auto keeps = [&](std::size_t group, const Renderer* owner, bool isCanvas, bool onScreen) {
        if (kept[group] || changed[group])
            return false;
        const Layer& outermost = old[group].layers.front();
        return outermost.owner == owner && outermost.isCanvas == isCanvas && outermost.onScreen == onScreen;
    };
    for (Renderer* renderer : Renderer::All()) {
        const Canvas* canvas = Canvas::RootOf(renderer->GetNode());
        const bool onScreen = canvas && canvas->IsScreen();
        if (canvas)
            mScreens.emplace_back(canvas, onScreen);
        if ((canvas && canvas != renderer) || (!onScreen && !mHadMainCamera))
            continue;
        // Renderers mostly keep their order, so the next old group is the likeliest.
        const std::size_t next = mGroups.size();
        const bool isCanvas = canvas == renderer;
        std::size_t same = next < old.size() && keeps(next, renderer, isCanvas, onScreen) ? next : 0;
        while (same < old.size() && !keeps(same, renderer, isCanvas, onScreen))
            ++same;
        if (same < old.size()) {
            kept[same] = true;
            mGroups.push_back(std::move(old[same]));
        } else {
            mGroups.push_back(Walk(renderer, onScreen));
        }
    }
}

void DrawOutline::Number()
{
    mStepCount = 0;
    mLayerCount = 0;
    // Layers are found depth by depth, each depth in the order of the groups.
    std::vector<Layer*> layers;
    for (Group& group : mGroups) {
        group.firstStep = mStepCount;
        group.firstLayer = mLayerCount;
        mStepCount += group.steps.size();
        mLayerCount += group.layers.size();
        for (Layer& layer : group.layers)
            layers.push_back(&layer);
    }
    std::ranges::stable_sort(layers, {}, &Layer::depth);
    for (std::size_t found = 0; found < layers.size(); ++found)
        layers[found]->found = found + 1;
}

} // namespace engine
