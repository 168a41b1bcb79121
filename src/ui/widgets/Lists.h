#pragma once

#include "app/Prelude.h"
#include "engine/input/Pointers.h"

namespace engine {
class GridGroup;
class RectTransform;
} // namespace engine

/// A scrolling list of text buttons that opens on its selected entry.
class Scroller : public Component {
public:
    Event<int, const std::string&> ButtonClicked;

    void Populate(const std::vector<std::string>& contents, int current);
    void ScrollToElement();
    void Clear();
    void Show();
    void Hide();
    void OnButtonClick(int index, const std::string& content) { ButtonClicked.Raise(index, content); }

    void Bind(Fields& f) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    /// The template of a row, which has a button "btnText" with a label "Text".
    Ref<RectTransform> mEntryRT;
    Ref<RectTransform> mContentRT;
    Ref<RectTransform> mScrollRT;
    Ref<Node> mSelectedElement;
    Vec2 mContentRectSize{};
};

/// Sizes a grid's cells so that a number of columns fills the width.
class AutoGLG : public Component {
public:
    Ref<RectTransform> ContentRect;
    Ref<GridGroup> GLG;
    /// Take the cells' shape from ratioVect rather than from the grid.
    bool specifyRatio = false;
    Vec2 ratioVect{};
    /// Take spacingPercentage from the grid's authored spacing.
    bool autoSpacing = false;
    /// The spacing as a fraction of the width.
    float spacingPercentage = kDefaultSpacing;
    int columns = 1;

    void Bind(Fields& f) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    static constexpr float kDefaultSpacing = 0.025f;

    float mContentWidth = 0;
};

/// Keeps one element of a scroll view in sight, returning to it a while after the player has dragged away.
class AutoScrollToElement : public Component, public BeginDragHandler, public EndDragHandler {
public:
    /// The part of the remaining way that each frame covers.
    float scrollTime = 1;
    float waitToScrollTime = 1;
    float yOffset = 0;

    void SetupAutoScroll(Ref<Node> scrollT, Ref<Node> contentT, Ref<Node> elementT, bool startScrolling);

    void OnBeginDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void Bind(Fields& f) override;

protected:
    void OnUpdate() override;

private:
    Ref<Node> mScrollT;
    Ref<Node> mContentT;
    Ref<Node> mElementT;
    bool mIsScrolling = false;
    bool mIsDragging = false;
    float mWaitTimer = 0;
};
