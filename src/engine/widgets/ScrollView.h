#pragma once

#include "engine/core/Event.h"
#include "engine/input/Pointers.h"
#include "engine/widgets/Widget.h"

namespace engine {

/// Moves a content rectangle within its parent, the viewport, by dragging, flinging and the wheel. A child "Thumb",
/// if there is one, shows the vertical position.
class ScrollView : public Widget,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public WheelHandler {
public:
    /// Raised with the normalised position in each frame in which the content has moved.
    Event<Vec2> onValueChanged;

    /// Null if the template has none.
    RectTransform* Content() const;

    bool Vertical() const { return mVertical; }
    void SetVertical(bool scrolls) { mVertical = scrolls; }
    bool Horizontal() const { return mHorizontal; }
    void SetHorizontal(bool scrolls) { mHorizontal = scrolls; }

    /// 0 is the bottom and 1 the top. Content that fits is at 0.
    float VerticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float position) { SetNormalizedPosition(1, position); }

    Vec2 Velocity() const { return mVelocity; }
    void SetVelocity(Vec2 velocity) { mVelocity = velocity; }

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnWheel(const PointerEvent& event) override;
    void Bind(Fields& f) override;

protected:
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    /// The anchored positions at which the content shows its start (left or bottom) and its end.
    struct Range {
        float start;
        float end;

        float Clamp(float position) const;
    };

    Range RangeOf(const RectTransform& content, int axis) const;
    bool Scrolls(int axis) const { return axis == 0 ? mHorizontal : mVertical; }
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float position);
    void Coast(RectTransform& content, float elapsed);
    void PlaceThumb(const RectTransform& content);

    std::string mContentPath = "Viewport/Content";
    bool mVertical = true;
    bool mHorizontal = false;
    bool mDragging = false;
    bool mSprung = false;
    Vec2 mDragOrigin{};
    Vec2 mVelocity{};
    Vec2 mLastPosition{};
};

} // namespace engine
