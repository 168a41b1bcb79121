#pragma once

#include "engine/assets/Asset.h"
#include "engine/widgets/Graphic.h"

namespace engine {

struct Brush;

/// A sprite stretched over its rectangle, in nine slices if it has a border. Without a sprite it is a plain colour,
/// and without a colour either (that is, in opaque white) only an area that pointers hit.
class Image : public Graphic {
public:
    /// Which part a fill amount shows: from the left, right or bottom, or a sweep from the top.
    enum class Fill { None, Horizontal, FromRight, Vertical, Radial, CounterRadial };

    Image() : Graphic(true) {}

    const SpritePtr& GetSprite() const { return mSprite; }
    void SetSprite(SpritePtr sprite);

    void SetFill(Fill fill) { mFill = fill; }
    float FillAmount() const { return mFillAmount; }
    /// Clamped to 0..1; NaN counts as 0.
    void SetFillAmount(float amount);

    float PreferredSize(int axis) const override;
    void Draw(Painter& painter) override;
    float Sink() const override;
    void Bind(Fields& f) override;
    void OnFieldsChanged() override;

protected:
    bool KeyOf(PaintKey& key) const override;

private:
    /// Where a sliced sprite's slices lie on a brush's texture, kept for as long as the sprite is the same.
    struct Slices {
        SpritePtr sprite;
        std::array<Rect, 9> uvs;
    };

    const std::array<Rect, 9>& SliceUvsOf(const Brush& brush) const;
    float BorderScaleFor(const Rect& area) const;
    void PaintFilled(Painter& painter, Rect area) const;
    void Paint(Painter& painter, const Rect& area, Color color, float borderScale) const;

    SpritePtr mSprite;
    /// For a page's brush and for a grey sprite's.
    mutable std::array<Slices, 2> mSlices;
    Fill mFill = Fill::None;
    float mFillAmount = 1;
    float mLip = 0;
    float mBorderScale = 1;
    bool mPreserveAspect = false;
};

/// A sprite made from the bytes of a PNG or JPEG file; null if they hold no picture of a sensible size.
SpritePtr SpriteFromImageBytes(std::string bytes);

} // namespace engine
