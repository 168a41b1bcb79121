#pragma once

#include "engine/scene/Node.h"

namespace engine {

/// What a pointer handler is told. Positions are screen pixels from the bottom left.
struct PointerEvent {
    int fingerId = 0;
    Vec2 position{};
    Vec2 pressPosition{};
    /// The movement since the previous event of this finger.
    Vec2 delta{};
    /// Wheel notches, positive towards the top.
    float wheel = 0;
    bool dragging = false;
    /// The node of the topmost graphic under the pointer.
    Ref<Node> over;
    /// The node that took the press.
    Ref<Node> pressed;
    /// The node that takes the drag events of this press.
    Ref<Node> dragged;
};

// A component derives from the handlers that it wants. An event goes to the nearest node, from the graphic under the
// pointer upwards, that has an enabled handler for it. The order is down, drag, up, drop, click, end of drag.

struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

/// Goes to the node that took the press, also when that has been hidden since, or when another node starts to drag.
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

/// Goes to the node under the pointer and to all its ancestors.
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEvent& event) = 0;
};

struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& event) = 0;
};

/// Goes to the node that takes the drag, which is the nearest with a DragHandler; so does the end of the drag.
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};

struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};

struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

struct DropHandler {
    virtual ~DropHandler() = default;
    virtual void OnDrop(const PointerEvent& event) = 0;
};

struct WheelHandler {
    virtual ~WheelHandler() = default;
    virtual void OnWheel(const PointerEvent& event) = 0;
};

/// Turns the frame's touches into the events of the handlers above.
namespace Pointers {

/// How far a finger travels, in pixels, before its press becomes a drag.
inline constexpr float kDragThreshold = 10;

/// Whether the finger's latest step met a widget, judged before any handler reacted to it.
bool IsOverUI(int fingerId = 0);
/// Whether a finger has pressed this node and is still on it.
bool IsHolding(const Node& node);
/// The node of the topmost graphic that takes hits at a screen point.
Ref<Node> HitTest(Vec2 position);

} // namespace Pointers
} // namespace engine
