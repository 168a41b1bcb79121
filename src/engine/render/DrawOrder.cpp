#include "engine/render/DrawOrder.h"

#include "engine/core/Reversed.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"

#include <tuple>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {

constexpr Rect kScreen{0, 0, Screen::kSize.x, Screen::kSize.y};
constexpr float kHeldBrightness = 0.88f;
/// How far beyond its rectangle a graphic is expected to draw, in its own units.
constexpr float kOverhang = 320;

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

/// Found once for each class, since every node is looked at in every frame.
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

void ShowControlState(const Control& control, PaintState& state)
{
    state.grey = control.LooksDisabled();
    if (Pointers::IsHolding(control.GetNode()) && control.Responds())
        state.tint = (state.tint * kHeldBrightness).WithAlpha(state.tint.a);
}

bool MayBeSeen(const Graphic& graphic, const PaintState& state)
{
    const Rect rect = graphic.RT().GetRect();
    return state.clip->MayTouch(
        state.projection.BoxAround(Rect::FromCorners(rect.Min() - kOverhang, rect.Max() + kOverhang)));
}

} // namespace

DrawOrder::DrawOrder()
{
    Gather();
}

void DrawOrder::Gather()
{
    mLayers.clear();
    mItems.clear();
    mClipsUsed = 0;
    AddClip(Region::Of(kScreen));
    AddOutermost();
    // Gathering adds the overriding canvases that it meets to the end.
    for (std::size_t layer = 0; layer < mLayers.size(); ++layer)
        Gather(layer);
    // As a stable sort would, without the memory that one takes.
    std::ranges::sort(mLayers, {}, [](const Layer& layer) {
        return std::tuple(layer.inherited.onScreen, layer.owner->GetSortingLayer(), layer.owner->SortingOrder(),
                          -layer.depth, layer.found);
    });
}

void DrawOrder::AddLayer(Renderer* owner, const Inherited& inherited)
{
    mLayers.push_back({owner, inherited});
    mLayers.back().found = mLayers.size();
}

Region& DrawOrder::AddClip(const Region& from)
{
    if (mClipsUsed == mClips.size())
        mClips.push_back(from);
    else
        mClips[mClipsUsed] = from;
    return mClips[mClipsUsed++];
}

void DrawOrder::AddOutermost()
{
    const Ref<Camera> camera = Camera::Main();
    const Mat4 world = camera ? camera->WorldToScreenMatrix() : Mat4(1);
    for (Renderer* renderer : Renderer::All()) {
        const Canvas* canvas = Canvas::RootOf(renderer->GetNode());
        const bool onScreen = canvas && canvas->IsScreen();
        if ((canvas && canvas != renderer) || (!onScreen && !camera))
            continue;
        Mat4 toScreen = onScreen ? Canvas::WorldToScreenMatrix() : world;
        if (const Node* parent = renderer->GetNode().ParentNode())
            toScreen *= parent->WorldMatrix();
        AddLayer(renderer, {toScreen, &mClips.front(), onScreen});
    }
}

void DrawOrder::Gather(std::size_t layer)
{
    Renderer* owner = mLayers[layer].owner;
    Inherited inherited = mLayers[layer].inherited;
    const Node& node = owner->GetNode();
    const Mat4 toScreen = inherited.toScreen * node.LocalMatrix();
    mLayers[layer].depth = std::isfinite(toScreen[3].w) ? toScreen[3].w : 0;
    mLayers[layer].begin = mItems.size();
    if (dynamic_cast<Canvas*>(owner)) {
        inherited.clip = &mClips.front();
        inherited.hasRaycaster = false;
        Visit(node, inherited, owner);
    } else {
        mItems.push_back({nullptr, owner, {Projection(toScreen), inherited.clip}, false});
    }
    mLayers[layer].end = mItems.size();
}

void DrawOrder::Visit(const Node& node, Inherited inherited, const Renderer* owner)
{
    const Parts parts(node);
    if (parts.canvas && parts.canvas != owner && parts.canvas->OverrideSorting()) {
        AddLayer(parts.canvas, inherited);
        return;
    }
    if (parts.canvas)
        inherited.hasRaycaster |= HasRaycaster(node);
    if (parts.group) {
        inherited.alpha *= parts.group->alpha;
        inherited.blocksRaycasts &= parts.group->blocksRaycasts;
    }
    inherited.toScreen *= node.LocalMatrix();

    PaintState state{Projection(inherited.toScreen), inherited.clip, Color().WithAlpha(inherited.alpha)};
    if (parts.control)
        ShowControlState(*parts.control, state);
    if (parts.graphic) {
        const bool takesHits = inherited.hasRaycaster && inherited.blocksRaycasts && parts.graphic->RaycastTarget();
        mItems.push_back({parts.graphic, nullptr, state, takesHits});
        inherited.toScreen[3] -= inherited.toScreen[1] * parts.graphic->Sink();
    }
    if (parts.renderer)
        mItems.push_back({nullptr, parts.renderer, state, false});
    if (parts.mask) {
        Region& clip = AddClip(*inherited.clip);
        clip.Intersect(parts.mask->RT().GetRect(), parts.mask->radius, state.projection);
        inherited.clip = &clip;
    }

    for (const auto& child : node.ChildNodes()) {
        if (child->IsActiveSelf())
            Visit(*child, inherited, owner);
    }
}

void DrawOrder::Paint(DrawList& list, float density) const
{
    list.Clear();
    Painter painter(list, density);
    if (const Ref<Camera> camera = Camera::Main()) {
        list.background = camera->background;
        PaintLayers(painter, false);
        if (const auto* overlay = camera->GetNode().Peek<ScreenOverlay>(); overlay && overlay->IsEnabled()) {
            painter.Begin({{}, &mClips.front()});
            painter.Fill(kScreen, overlay->color.WithAlpha(overlay->intensity / ScreenOverlay::kOpaque));
        }
    }
    PaintLayers(painter, true);
    painter.Flush();
}

void DrawOrder::PaintLayers(Painter& painter, bool onScreen) const
{
    for (const Layer& layer : mLayers) {
        if (layer.inherited.onScreen != onScreen)
            continue;
        for (const Item& item : std::span(mItems).subspan(layer.begin, layer.end - layer.begin)) {
            if (item.state.tint.a <= 0 || (item.graphic && !MayBeSeen(*item.graphic, item.state)))
                continue;
            painter.Begin(item.state);
            if (item.graphic)
                item.graphic->Draw(painter);
            else
                item.renderer->Draw(painter);
        }
    }
}

Node* DrawOrder::HitTest(Vec2 point) const
{
    for (const auto& layer : Reversed(mLayers)) {
        for (std::size_t i = layer.end; i-- > layer.begin;) {
            const Item& item = mItems[i];
            if (!item.takesHits || !item.state.clip->Contains(point))
                continue;
            const auto local = item.state.projection.ToLocal(point);
            if (local && item.graphic->HitRect().Contains(*local))
                return &item.graphic->GetNode();
        }
    }
    return nullptr;
}

} // namespace engine
