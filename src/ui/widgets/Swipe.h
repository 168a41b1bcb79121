#pragma once

#include "app/Prelude.h"
#include "engine/animation/Animator.h"
#include "engine/input/Pointers.h"
#include "engine/widgets/Widget.h"

enum class kSwipeDir { None = 0, Left = 1, Right = 2, Up = 4, Down = 8, Click = 10 };

/// A widget that follows a dragging finger and returns home when it is let go.
class ReturningDrag : public Widget, public PointerDownHandler, public DragHandler, public EndDragHandler {
public:
    /// Jump home instead of gliding.
    bool snapBack = false;
    /// The direction of the last drag.
    kSwipeDir mDir = kSwipeDir::None;

    /// How many pixels the pointer must travel along each axis for a swipe.
    void SetResists(float x, float y) { mSwipeResist = {x, y}; }
    void ResetPos();

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    // For a child that passes its own events on.
    void PointerDownButton(const PointerEvent& event) { OnPointerDown(event); }
    void OnDragButton(const PointerEvent& event) { OnDrag(event); }
    void OnEndDragButton(const PointerEvent& event) { OnEndDrag(event); }

    void Bind(Fields& f) override;

protected:
    struct Directions {
        bool up;
        bool left;
        bool right;
        bool down;
    };

    explicit ReturningDrag(Directions allowed) : mAllowed(allowed) {}

    void OnCreate() override;
    void OnFixedUpdate() override;
    virtual void OnHome() {}

    bool mCanMove = true;
    Directions mAllowed;
    bool mDragging = false;

private:
    void Follow(Vec2 pointer);
    kSwipeDir DirectionOf(Vec2 travel) const;

    Vec2 mPanelAnchoredPos{};
    /// The home in the parent's space, taken at the first drag.
    std::optional<Vec2> mPanelLocalPos;
    Vec2 mSwipeResist{50, 50};
    Vec2 mUpPos{};
    Vec2 mPointerOffset{};
    /// Negative while the widget does not glide.
    float mTimer = -1;
    float mMoveTime = 0.3f;
};

/// Can be dragged in some directions (at first only up), and reports each drag's direction, or a tap as Click.
class Swipe : public ReturningDrag, public PointerUpHandler {
public:
    using func = std::function<void(kSwipeDir dir)>;

    Swipe() : ReturningDrag({.up = true, .left = false, .right = false, .down = false}) {}

    void SetSwipeFunc(func callback) { mSwipeFunc = std::move(callback); }
    /// The directions are taken only with canMove.
    void SetMove(bool canMove, bool canUp, bool canLeft, bool canRight, bool canDown);

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void Bind(Fields& f) override;

private:
    func mSwipeFunc;
};

/// A card that can be dragged anywhere, above its neighbours, while a set of slot markers shows.
class DragDrop : public ReturningDrag {
public:
    using func = std::function<void()>;

    DragDrop() : ReturningDrag({.up = true, .left = true, .right = true, .down = true}) {}

    Ref<Node> slotsObj;

    /// Called at the end of an upward drag.
    void SetSwipeUpFunc(func callback) { mUpFunc = std::move(callback); }

    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void Bind(Fields& f) override;

protected:
    void OnHome() override;

private:
    func mUpFunc;
};

/// Makes a card of the heroes screen follow the finger until that lifts.
class FollowCursor : public Widget {
public:
    void StartFollowing();
    void End();
    void _SnapBack();

    void Bind(Fields& f) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void SetFollowing(bool following);

    Vec2 mPanelAnchoredPos{};
    Ref<Node> mSlotsObj;
    Ref<Node> mHighlightsObj;
    Ref<Animator> mAnim;
    bool mIsFollowing = false;
};
