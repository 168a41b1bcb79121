#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

struct FieldValue;

/// Lengths kept free along the four edges of a rectangle.
struct Margins {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

/// Reads "all", "sides ends" or "left top right bottom".
void ReadField(const FieldValue& value, Margins& field);

/// A widget's rectangle, which places its node within the parent's rectangle (y is up). The anchors mark a part of
/// the parent, the size delta is added to that part, and the anchored position is the pivot's offset from it.
/// Pending layout is done before any value is read, so that sizes are always right, also on hidden nodes.
class RectTransform : public Component, public TransformDriver {
public:
    /// Along which axes the rectangle takes the size of the group, text or image on its node.
    enum class Fit { None, Width, Height, Both };

    /// The node's rectangle; null if it has none.
    static RectTransform* Of(const Node* node);

    Vec2 AnchorMin() const;
    Vec2 AnchorMax() const;
    Vec2 Pivot() const { return mPivot; }
    Vec2 AnchoredPosition() const;
    Vec2 SizeDelta() const;
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetPivot(Vec2 pivot);
    void SetAnchoredPosition(Vec2 position);
    void SetSizeDelta(Vec2 size);

    Vec2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    /// Changes the size delta so that the rectangle gets this size.
    void SetSize(Vec2 size);
    /// Takes this size if it has none and does not stretch.
    void SetDefaultSize(Vec2 size);
    /// The rectangle in the node's own space, whose origin is the pivot.
    Rect GetRect() const;

    /// The box around the rectangle in screen pixels.
    Rect ScreenRect() const;
    /// A screen point in the node's own space.
    Vec2 ScreenToLocal(Vec2 point) const;
    /// The world position, on this rectangle's plane, that lies under a screen point.
    Vec3 ScreenToWorld(Vec2 point) const;
    bool ContainsScreenPoint(Vec2 point) const;

    bool Fits(int axis) const { return mFit == Fit::Both || mFit == (axis == 0 ? Fit::Width : Fit::Height); }
    /// The most that fitting makes of the width; 0 for no limit.
    float MaxWidth() const { return mMaxWidth; }
    /// Its share of the room that is left over in a row or column. Without one it keeps its own length there.
    float Flex() const { return mFlex; }
    /// Whether the group on the parent leaves it alone.
    bool IgnoreLayout() const { return mIgnoreLayout; }
    /// For layout: gives it a length along an axis, at a distance from the parent's left or top edge.
    void Place(int axis, float start, float length);
    void SetLength(int axis, float length);

    Vec3 DrivenPosition(Vec3 stored) const override;
    void OnPositionSet(Vec3 position) override;
    void Bind(Fields& f) override;
    void OnFieldsChanged() override;

protected:
    void OnParentChanged() override { Reshaped(); }
    void OnChildrenChanged() override;

private:
    /// The attributes that bear on each other, held until all of them have been read.
    struct Shorthand {
        std::optional<Vec2> anchorPivot;
        std::optional<Vec2> pivot;
        std::optional<Margins> inset;
    };

    const RectTransform* Parent() const { return Of(GetNode().ParentNode()); }
    bool Stretches() const { return mAnchorMin != mAnchorMax; }
    /// The size of the part of the parent that the anchors mark.
    Vec2 AnchoredSize() const;
    /// The point of the parent's space from which the anchored position counts.
    Vec2 AnchorPoint() const;
    void Reshape(Vec2& field, Vec2 value);
    void Reshaped();
    void InvalidateStretchedChildren() const;

    /// The size as last worked out, while TransformDriver::Changes() stands at `made`.
    struct KeptSize {
        Vec2 size;
        std::uint64_t made = 0;
    };

    // What GetRect reads, side by side: painting asks it of every widget in every frame.
    mutable KeptSize mKeptSize;
    Vec2 mPivot{0.5f};
    Vec2 mAnchorMin{0.5f};
    Vec2 mAnchorMax{0.5f};
    Vec2 mPosition{0};
    Vec2 mSizeDelta{0};
    Fit mFit = Fit::None;
    float mMaxWidth = 0;
    float mFlex = 0;
    bool mIgnoreLayout = false;
    Shorthand mShorthand;
};

} // namespace engine
