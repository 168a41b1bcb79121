#include "engine/input/Pointers.h"

#include "engine/input/Input.h"
#include "engine/render/DrawOrder.h"
#include "engine/scene/Frame.h"

#include <map>
#include <optional>

namespace engine::Pointers {
namespace {

/// The draw order that the frame's steps are hit tested against. Only a handler can change the scene between two
/// steps, so the order is gathered anew only once one has run. It keeps its memory from frame to frame.
std::optional<DrawOrder> gOrder;
bool gOrderIsCurrent = false;
/// What the current order found last, and where: a press and its release in one frame mostly lie at one point.
struct Hit {
    Vec2 position;
    Ref<Node> over;
};
std::optional<Hit> gLastHit;

Ref<Node> HitTestInFrame(Vec2 position)
{
    if (!gOrderIsCurrent) {
        if (!gOrder)
            gOrder.emplace(DrawOrder::Purpose::Touches);
        else
            gOrder->Gather();
        gOrderIsCurrent = true;
        gLastHit.reset();
    }
    if (!gLastHit || gLastHit->position != position)
        gLastHit = {position, gOrder->HitTest(position)};
    return gLastHit->over;
}

/// The nearest node, from `node` upwards, that has a running handler of this kind.
template <class Handler>
Ref<Node> Nearest(const Ref<Node>& node)
{
    for (Node* candidate = node.Get(); candidate; candidate = candidate->ParentNode()) {
        for (const auto& component : candidate->Components()) {
            if (component->IsActiveAndEnabled() && dynamic_cast<Handler*>(component.get()))
                return candidate;
        }
    }
    return {};
}

/// Calls the node's enabled handlers, even if the node is hidden by now. They may destroy the node or each other.
template <class Handler>
void Send(const Ref<Node>& node, void (Handler::*method)(const PointerEvent&), const PointerEvent& event)
{
    if (!node)
        return;
    for (const Ref<Component>& component : node->GetAll<Component>()) {
        auto* handler = dynamic_cast<Handler*>(component.Get());
        if (handler && component->IsEnabled()) {
            gOrderIsCurrent = false;
            Contained([&] { (handler->*method)(event); });
        }
    }
}

/// Follows one finger, or the mouse, and sends its events.
class Finger {
public:
    bool IsOverUI() const { return mOverUI; }

    bool IsHolding(const Node& node) const
    {
        return mEvent.pressed.Get() == &node && mEvent.over && mEvent.over->IsInside(node);
    }

    void Take(const PointerStep& step)
    {
        using Kind = PointerStep::Kind;
        const Vec2 position = step.kind == Kind::Cancel ? mEvent.position : step.position;
        mEvent.fingerId = step.fingerId;
        mEvent.delta = step.kind == Kind::Press ? Vec2() : position - mEvent.position;
        mEvent.position = position;
        mEvent.wheel = step.wheel;
        mEvent.over = step.kind == Kind::Cancel ? nullptr : HitTestInFrame(position);
        mOverUI = static_cast<bool>(mEvent.over);
        Hover(mEvent.over.Get());

        if (step.kind == Kind::Wheel)
            Send(Nearest<WheelHandler>(mEvent.over), &WheelHandler::OnWheel, mEvent);
        else if (mDown)
            Continue(step.kind == Kind::Release || step.kind == Kind::Cancel);
        else if (step.kind == Kind::Press)
            Press();
    }

private:
    /// Sends exits and enters so that exactly this node and its ancestors count as entered.
    void Hover(Node* node)
    {
        std::vector<Ref<Node>> entered;
        for (; node; node = node->ParentNode())
            entered.emplace_back(node);
        const std::vector<Ref<Node>> before = std::exchange(mEntered, entered);
        for (const Ref<Node>& left : before) {
            if (std::ranges::find(entered, left) == entered.end())
                Send(left, &PointerExitHandler::OnPointerExit, mEvent);
        }
        for (const Ref<Node>& reached : entered) {
            if (std::ranges::find(before, reached) == before.end())
                Send(reached, &PointerEnterHandler::OnPointerEnter, mEvent);
        }
    }

    void Press()
    {
        mDown = true;
        mClickTarget = Nearest<PointerClickHandler>(mEvent.over);
        const Ref<Node> downTarget = Nearest<PointerDownHandler>(mEvent.over);
        mEvent.pressPosition = mEvent.position;
        mEvent.pressed = downTarget ? downTarget : mClickTarget;
        mEvent.dragged = Nearest<DragHandler>(mEvent.over);
        Send(downTarget, &PointerDownHandler::OnPointerDown, mEvent);
    }

    void Continue(bool lifts)
    {
        if (!mEvent.dragging && glm::distance(mEvent.position, mEvent.pressPosition) >= kDragThreshold)
            BeginDrag();
        if (mEvent.dragging && mEvent.delta != Vec2() && mEvent.dragged && mEvent.dragged->IsActiveInScene())
            Send(mEvent.dragged, &DragHandler::OnDrag, mEvent);
        if (lifts)
            Lift();
    }

    void BeginDrag()
    {
        mEvent.dragging = true;
        if (!mEvent.dragged)
            return;
        Send(mEvent.dragged, &BeginDragHandler::OnBeginDrag, mEvent);
        // Scrolling a list takes the press away from the button in it.
        if (mClickTarget != mEvent.dragged)
            mClickTarget = {};
        if (mEvent.pressed != mEvent.dragged) {
            Send(mEvent.pressed, &PointerUpHandler::OnPointerUp, mEvent);
            mEvent.pressed = {};
        }
    }

    void Lift()
    {
        Send(mEvent.pressed, &PointerUpHandler::OnPointerUp, mEvent);
        if (mEvent.dragging) {
            // What follows the finger by itself has no drag handler, and can be dropped all the same.
            PointerEvent drop = mEvent;
            drop.dragged = mEvent.dragged ? mEvent.dragged : mEvent.pressed;
            if (drop.dragged)
                Send(Nearest<DropHandler>(mEvent.over), &DropHandler::OnDrop, drop);
        }
        if (mClickTarget == Nearest<PointerClickHandler>(mEvent.over))
            Send(mClickTarget, &PointerClickHandler::OnPointerClick, mEvent);
        if (mEvent.dragging)
            Send(mEvent.dragged, &EndDragHandler::OnEndDrag, mEvent);
        Hover(nullptr);
        mEvent = {.position = mEvent.position};
        mDown = false;
    }

    PointerEvent mEvent;
    Ref<Node> mClickTarget;
    std::vector<Ref<Node>> mEntered;
    bool mDown = false;
    bool mOverUI = false;
};

std::map<int, Finger> gFingers;

void Dispatch()
{
    Input::BeginFrame();
    gOrderIsCurrent = false;
    for (const PointerStep& step : Input::PointerSteps())
        gFingers[step.fingerId].Take(step);
    // What the order points to may be gone by the next frame.
    gOrderIsCurrent = false;
    gLastHit.reset();
}

[[maybe_unused]] const bool kJoinsFrame = (Frame::sOnInput.Add(&Dispatch), true);

} // namespace

bool IsOverUI(int fingerId)
{
    const auto finger = gFingers.find(fingerId);
    return finger != gFingers.end() && finger->second.IsOverUI();
}

bool IsHolding(const Node& node)
{
    return std::ranges::any_of(gFingers, [&](const auto& finger) { return finger.second.IsHolding(node); });
}

Ref<Node> HitTest(Vec2 position)
{
    return DrawOrder(DrawOrder::Purpose::Touches).HitTest(position);
}

} // namespace engine::Pointers
