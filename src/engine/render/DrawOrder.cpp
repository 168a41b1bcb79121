#include "engine/render/DrawOrder.h"

#include "engine/core/Reversed.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/TreeChanges.h"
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

/// The shape of what is drawn: which nodes are visited, in which order, with which of their components, and which
/// canvases and renderers are sorted as layers. It depends only on the shape of the tree and a few flags, so it is
/// made again only when one of those has changed, and each gather walks it as a flat list.
struct DrawOrder::Outline {
    /// A node that is visited.
    struct Step {
        const Node* node;
        Graphic* graphic;
        Control* control;
        Mask* mask;
        CanvasGroup* group;
        Renderer* renderer;
        /// The step of the parent, whose state this one starts from; none for the node of a layer.
        std::int32_t parent;
        /// The node's own canvas has a raycaster, which lets the graphics from here down take hits.
        bool addsRaycaster;
        /// A graphic at or below it may take a hit.
        bool leadsToHits;
    };

    struct Layer {
        Renderer* owner;
        bool isCanvas;
        bool onScreen;
        /// An overriding canvas starts from what the step of its parent hands down, or, when it shares the node of
        /// its layer, from what that layer starts from; an outermost one from neither.
        std::int32_t baseStep = -1;
        std::int32_t baseLayer = -1;
        std::size_t first = 0;
        std::size_t end = 0;
        bool leadsToHits = false;
    };

    std::vector<Step> steps;
    std::vector<Layer> layers;

    /// What it was made from besides the shape of the tree: the count of changes, whether there was a main camera,
    /// and the flags of the canvases that it met.
    std::uint64_t changes = 0;
    bool hadCamera = false;
    std::vector<std::pair<const Canvas*, bool>> overriding;
    std::vector<std::pair<const Canvas*, bool>> screens;
    bool made = false;

    bool IsCurrent(bool hasCamera) const
    {
        // The count comes first: while it stands, none of the canvases can be gone.
        return made && changes == TreeChanges::Count() && hadCamera == hasCamera &&
               std::ranges::all_of(overriding,
                                   [](const auto& seen) { return seen.first->OverrideSorting() == seen.second; }) &&
               std::ranges::all_of(screens, [](const auto& seen) { return seen.first->IsScreen() == seen.second; });
    }

    void Make(bool hasCamera)
    {
        steps.clear();
        layers.clear();
        overriding.clear();
        screens.clear();
        changes = TreeChanges::Count();
        hadCamera = hasCamera;
        made = true;
        AddOutermost();
        // Walking adds the overriding canvases that it meets to the end.
        for (std::size_t layer = 0; layer < layers.size(); ++layer)
            Walk(layer);
        MarkWhatLeadsToHits();
    }

private:
    void AddOutermost()
    {
        for (Renderer* renderer : Renderer::All()) {
            const Canvas* canvas = Canvas::RootOf(renderer->GetNode());
            const bool onScreen = canvas && canvas->IsScreen();
            if (canvas)
                screens.emplace_back(canvas, onScreen);
            if ((canvas && canvas != renderer) || (!onScreen && !hadCamera))
                continue;
            layers.push_back({renderer, dynamic_cast<Canvas*>(renderer) != nullptr, onScreen});
        }
    }

    void Walk(std::size_t layer)
    {
        layers[layer].first = steps.size();
        if (layers[layer].isCanvas)
            Visit(layers[layer].owner->GetNode(), -1, false, layer);
        layers[layer].end = steps.size();
    }

    void Visit(const Node& node, std::int32_t parent, bool hasRaycaster, std::size_t layer)
    {
        const Parts parts(node);
        if (parts.canvas) {
            overriding.emplace_back(parts.canvas, parts.canvas->OverrideSorting());
            if (parts.canvas != layers[layer].owner && parts.canvas->OverrideSorting()) {
                layers.push_back({parts.canvas, true, layers[layer].onScreen, parent,
                                  parent < 0 ? static_cast<std::int32_t>(layer) : -1});
                return;
            }
        }
        const bool addsRaycaster = parts.canvas && HasRaycaster(node);
        hasRaycaster |= addsRaycaster;
        const auto index = static_cast<std::int32_t>(steps.size());
        steps.push_back({&node, parts.graphic, parts.control, parts.mask, parts.group, parts.renderer, parent,
                         addsRaycaster, parts.graphic && hasRaycaster});
        for (const auto& child : node.ChildNodes()) {
            if (child->IsActiveSelf())
                Visit(*child, index, hasRaycaster, layer);
        }
    }

    /// Parents, and the bases of layers, come before what starts from them.
    void MarkWhatLeadsToHits()
    {
        for (std::size_t layer = layers.size(); layer-- > 0;) {
            Layer& found = layers[layer];
            for (std::size_t step = found.end; step-- > found.first;) {
                if (!steps[step].leadsToHits)
                    continue;
                if (steps[step].parent >= 0)
                    steps[steps[step].parent].leadsToHits = true;
                else
                    found.leadsToHits = true;
            }
            if (!found.leadsToHits)
                continue;
            if (found.baseStep >= 0)
                steps[found.baseStep].leadsToHits = true;
            else if (found.baseLayer >= 0)
                layers[found.baseLayer].leadsToHits = true;
        }
    }
};

const DrawOrder::Outline& DrawOrder::CurrentOutline(bool hasCamera)
{
    static Outline outline;
    if (!outline.IsCurrent(hasCamera))
        outline.Make(hasCamera);
    return outline;
}

DrawOrder::DrawOrder(Purpose purpose) : mPurpose(purpose)
{
    Gather();
}

void DrawOrder::Gather()
{
    mLayers.clear();
    mItems.clear();
    mClipsUsed = 0;
    AddClip(Region::Of(kScreen));
    const Ref<Camera> camera = Camera::Main();
    const Outline& outline = CurrentOutline(camera != nullptr);
    mHanded.resize(outline.steps.size());
    mLayerBases.resize(outline.layers.size());
    const Mat4 world = camera ? camera->WorldToScreenMatrix() : Mat4(1);
    for (std::size_t layer = 0; layer < outline.layers.size(); ++layer) {
        if (mPurpose == Purpose::Drawing || outline.layers[layer].leadsToHits)
            GatherLayer(outline, layer, world);
    }
    // As a stable sort would, without the memory that one takes.
    std::ranges::sort(mLayers, {}, [](const Layer& layer) {
        return std::tuple(layer.onScreen, layer.owner->GetSortingLayer(), layer.owner->SortingOrder(), -layer.depth,
                          layer.found);
    });
}

void DrawOrder::GatherLayer(const Outline& outline, std::size_t index, const Mat4& world)
{
    const Outline::Layer& shape = outline.layers[index];
    Handed base{};
    if (shape.baseStep >= 0) {
        base = mHanded[shape.baseStep];
    } else if (shape.baseLayer >= 0) {
        base = mLayerBases[shape.baseLayer];
    } else {
        base = {shape.onScreen ? Canvas::WorldToScreenMatrix() : world, &mClips.front()};
        if (const Node* parent = shape.owner->GetNode().ParentNode())
            base.toScreen *= parent->WorldMatrix();
    }
    const Mat4 toScreen = base.toScreen * shape.owner->GetNode().LocalMatrix();
    Layer& layer = mLayers.emplace_back(Layer{shape.owner, shape.onScreen});
    layer.depth = std::isfinite(toScreen[3].w) ? toScreen[3].w : 0;
    layer.begin = mItems.size();
    layer.found = index + 1;
    if (shape.isCanvas) {
        base.clip = &mClips.front();
        base.hasRaycaster = false;
        mLayerBases[index] = base;
        for (std::size_t step = shape.first; step < shape.end; ++step) {
            const std::int32_t parent = outline.steps[step].parent;
            if (mPurpose == Purpose::Drawing || outline.steps[step].leadsToHits)
                Visit(outline, step, parent >= 0 ? mHanded[parent] : mLayerBases[index]);
        }
    } else if (mPurpose == Purpose::Drawing) {
        mItems.push_back({nullptr, shape.owner, {Projection(toScreen), base.clip}, false});
    }
    mLayers.back().end = mItems.size();
}

Region& DrawOrder::AddClip(const Region& from)
{
    if (mClipsUsed == mClips.size())
        mClips.push_back(from);
    else
        mClips[mClipsUsed] = from;
    return mClips[mClipsUsed++];
}

void DrawOrder::Visit(const Outline& outline, std::size_t step, const Handed& inherited)
{
    const Outline::Step& shape = outline.steps[step];
    Handed& handed = mHanded[step];
    handed = inherited;
    handed.hasRaycaster |= shape.addsRaycaster;
    if (shape.group) {
        handed.alpha *= shape.group->alpha;
        handed.blocksRaycasts &= shape.group->blocksRaycasts;
    }
    handed.toScreen *= shape.node->LocalMatrix();

    const bool drawing = mPurpose == Purpose::Drawing;
    const bool takesHits =
        shape.graphic && handed.hasRaycaster && handed.blocksRaycasts && shape.graphic->RaycastTarget();
    const bool needsProjection = drawing || takesHits || shape.mask;
    const Projection projection = needsProjection ? Projection(handed.toScreen) : Projection();
    if (drawing) {
        PaintState state{projection, handed.clip, Color().WithAlpha(handed.alpha)};
        if (shape.control)
            ShowControlState(*shape.control, state);
        if (shape.graphic)
            mItems.push_back({shape.graphic, nullptr, state, takesHits});
        if (shape.renderer)
            mItems.push_back({nullptr, shape.renderer, state, false});
    } else if (takesHits) {
        mItems.push_back({shape.graphic, nullptr, {projection, handed.clip}, true});
    }
    if (shape.graphic)
        handed.toScreen[3] -= handed.toScreen[1] * shape.graphic->Sink();
    if (shape.mask) {
        Region& clip = AddClip(*handed.clip);
        clip.Intersect(shape.mask->RT().GetRect(), shape.mask->radius, projection);
        handed.clip = &clip;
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
        if (layer.onScreen != onScreen)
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
