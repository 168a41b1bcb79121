#pragma once

#include "engine/widgets/Widget.h"

#include <vector>

namespace engine {

/// A widget whose settings bear on layout. Axis 0 is x and axis 1 is y; widths are settled before heights.
class LayoutWidget : public Widget {
public:
    void OnFieldsChanged() override { Changed(); }

protected:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }
    void Changed() const;

    template <class T>
    void Change(T& field, const T& value)
    {
        field = value;
        Changed();
    }
};

/// Places the active children of its node.
class LayoutGroup : public LayoutWidget {
public:
    Margins Padding() const { return mPadding; }
    void SetPadding(Margins padding) { Change(mPadding, padding); }
    void SetAlignment(Align align) { Change(mAlign, align); }

    /// The length that would just hold the children.
    virtual float PreferredSize(int axis) const = 0;
    virtual void Arrange(int axis) = 0;
    std::vector<RectTransform*> Items() const;

    void Bind(Fields& f) override;

protected:
    explicit LayoutGroup(Align align) : mAlign(align) {}

    float PaddingAlong(int axis) const;
    /// The length within the padding.
    float Room(int axis) const;
    /// How far from the left or top edge content of this length starts.
    float Start(int axis, float length) const;

private:
    Margins mPadding;
    Align mAlign;
};

/// Lines the children up along one axis.
class LineGroup : public LayoutGroup {
public:
    float Spacing() const { return mSpacing; }
    void SetSpacing(float spacing) { Change(mSpacing, spacing); }

    float PreferredSize(int axis) const override;
    void Arrange(int axis) override;
    void Bind(Fields& f) override;

protected:
    LineGroup(int axis, Align align) : LayoutGroup(align), mAxis(axis) {}

private:
    float FlexOf(const RectTransform& item) const;

    int mAxis;
    float mSpacing = 0;
    bool mStretch = false;
    bool mExpand = false;
};

class RowGroup : public LineGroup {
public:
    RowGroup() : LineGroup(0, Align::Center) {}
};

class ColumnGroup : public LineGroup {
public:
    ColumnGroup() : LineGroup(1, Align::Top) {}
};

/// Gives the children cells of one size, row by row.
class GridGroup : public LayoutGroup {
public:
    GridGroup() : LayoutGroup(Align::Top) {}

    Vec2 CellSize() const { return mCellSize; }
    void SetCellSize(Vec2 size) { Change(mCellSize, size); }
    Vec2 Spacing() const { return mSpacing; }
    void SetSpacing(Vec2 spacing) { Change(mSpacing, spacing); }
    /// 0 means as many as fit.
    void SetColumns(int columns) { Change(mColumns, columns); }
    /// The column count that was set, or 0 when the grid takes as many as fit.
    int FixedColumns() const { return mColumns; }

    float PreferredSize(int axis) const override;
    void Arrange(int axis) override;
    void Bind(Fields& f) override;

private:
    int Columns() const;
    float Extent(int axis, int items) const;

    Vec2 mCellSize{100, 100};
    Vec2 mSpacing{};
    int mColumns = 0;
};

/// Keeps the ratio of its node's width to its height.
class AspectFitter : public LayoutWidget {
public:
    enum class Mode { HeightFromWidth, WidthFromHeight, Inside, Cover };

    void SetAspectRatio(float ratio) { Change(mRatio, ratio); }
    /// Width over height.
    float AspectRatio() const { return mRatio; }
    /// The size that the node should have.
    Vec2 FittedSize() const;

    void Bind(Fields& f) override;

private:
    Mode mMode = Mode::HeightFromWidth;
    float mRatio = 1;
};

/// Keeps groups and fitted rectangles up to date, doing the work only when a result is needed.
namespace Layout {

bool IsPlacedByGroup(const RectTransform& rect);
/// Notes that the rectangle's place in its group, its fit or its own group must be worked out again.
void Invalidate(RectTransform& rect);
/// Does all pending layout.
void Flush();

} // namespace Layout
} // namespace engine
