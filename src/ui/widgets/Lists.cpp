/*
 * Fills, lays out and scrolls lists. Scroller clones a row per string and raises ButtonClicked
 * with the row's index and text; AutoGLG derives a grid's cell size from the width;
 * AutoScrollToElement pulls its content towards one element. The first two work by comparing sizes
 * in OnUpdate, so they react in whichever frame the layout changes. Scroller and
 * AutoScrollToElement share DepthOf to turn an element's place into a scroll position.
 */
#include "ui/widgets/Lists.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "ui/Gfx.h"

REGISTER_COMPONENT(Scroller);
REGISTER_COMPONENT(AutoGLG);
REGISTER_COMPONENT(AutoScrollToElement);

namespace {

constexpr float kFallbackCellWidth = 10;

// Catches what a width of 0 leads to: a division by it gives infinity or NaN, and subtracting the
// spacing can give a negative length.
float LengthOr(float length, float fallback)
{
    return std::isfinite(length) && length >= 0 ? length : fallback;
}

/// How far an element lies below its content's origin, in the scroll view's space.
float DepthOf(const Node& element, const Node& content, const Node& scroll)
{
    // Y grows upwards, so the element is subtracted from the content: an origin at 100 and an
    // element at -50 give 150. Both move together, so scrolling does not change the result.
    return scroll.ToLocal(content.Position()).y - scroll.ToLocal(element.Position()).y;
}

} // namespace

void Scroller::Bind(Fields& f)
{
    f("mEntryRT", mEntryRT);
    f("mContentRT", mContentRT);
    f("mScrollRT", mScrollRT);
}

void Scroller::OnCreate()
{
    // OnUpdate uses the content without a check, so an incomplete list must not run.
    if (!mEntryRT || !mContentRT || !mScrollRT)
        SetEnabled(false);
}

void Scroller::Populate(const std::vector<std::string>& contents, int current)
{
    Clear();
    // A current that matches no index leaves every row gray and nothing selected, and the list
    // then does not scroll by itself.
    for (int index = 0; index < std::ssize(contents); ++index) {
        const Ref<Node> row = mEntryRT->GetNode().Clone(&mContentRT->GetNode());
        row->SetName(std::to_string(index));
        // The handler keeps its own copy of the text, since the caller's vector may be gone by the
        // time of the click.
        row->Find<Button>("btnText")->onClick.Add(
            this, [this, index, content = contents[index]] { OnButtonClick(index, content); });
        row->Find<Text>("btnText/Text")->SetText(contents[index]);
        row->Get<Image>()->SetColor(index == current ? Color::White() : Color::Gray());
        row->SetActive(true);
        if (index == current)
            mSelectedElement = row;
    }
    // The next frame finds the size changed, and scrolls to the selection.
    mContentRectSize = {};
}

void Scroller::OnUpdate()
{
    if (mContentRT->Size() == mContentRectSize)
        return;
    ScrollToElement();
    mContentRectSize = mContentRT->Size();
}

void Scroller::ScrollToElement()
{
    if (!mSelectedElement)
        return;
    const float depth = DepthOf(*mSelectedElement, mContentRT->GetNode(), mScrollRT->GetNode());
    // Raising the content by the row's depth brings the row to where the content's origin lies at
    // y 0.
    mContentRT->SetAnchoredPosition({mContentRT->AnchoredPosition().x, depth});
    // Speed left over from a flick would carry the list away from the selection again.
    if (const Ref<ScrollView> view = mScrollRT->GetNode().Get<ScrollView>())
        view->SetVelocity({});
}

void Scroller::Clear()
{
    mSelectedElement = nullptr;
    // The row template must not be a child of the content, or it would go with the old rows and
    // Populate would have nothing to clone.
    mContentRT->GetNode().DestroyChildren();
}

void Scroller::Show()
{
    mScrollRT->GetNode().SetActive(true);
}

void Scroller::Hide()
{
    mScrollRT->GetNode().SetActive(false);
}

void AutoGLG::Bind(Fields& f)
{
    f("ContentRect", ContentRect);
    f("GLG", GLG);
    f("specifyRatio", specifyRatio);
    f("ratioVect", ratioVect);
    f("autoSpacing", autoSpacing);
    f("spacingPercentage", spacingPercentage);
    f("columns", columns);
}

void AutoGLG::OnStart()
{
    if (!ContentRect)
        ContentRect = GetNode().Get<RectTransform>();
    if (!GLG)
        GLG = GetNode().Get<GridGroup>();
    // A spacing of 10 in a width of 400 becomes 0.025. If the width is still 0, the default is
    // taken.
    if (autoSpacing && GLG && ContentRect)
        spacingPercentage = LengthOr(GLG->Spacing().x / ContentRect->Width(), kDefaultSpacing);
}

void AutoGLG::OnUpdate()
{
    // Changing only the columns or the spacing shows no effect until the width changes too.
    if (!GLG || !ContentRect || ContentRect->Width() == mContentWidth)
        return;

    mContentWidth = ContentRect->Width();
    // Only the ratio counts. The cell size set below keeps that ratio, so reading it back at the
    // next change gives the same shape.
    const Vec2 shape = specifyRatio ? ratioVect : GLG->CellSize();
    const auto count = static_cast<float>(columns);
    const float spacing = LengthOr(mContentWidth * spacingPercentage, 0);
    // There is one gap more than there are columns, for both outer edges. A width of 400 with 3
    // columns and a spacing of 10 gives cells of 120: 3 * 120 + 4 * 10 = 400.
    const float width = LengthOr(mContentWidth / count - spacing * (count + 1) / count, kFallbackCellWidth);

    Margins padding = GLG->Padding();
    padding.left = padding.right = std::trunc(spacing);
    GLG->SetPadding(padding);
    GLG->SetCellSize({width, width / (shape.x / shape.y)});
    GLG->SetSpacing(Vec2(spacing));
}

void AutoScrollToElement::Bind(Fields& f)
{
    f("scrollTime", scrollTime);
    f("waitToScrollTime", waitToScrollTime);
    f("yOffset", yOffset);
}

void AutoScrollToElement::SetupAutoScroll(Ref<Node> scrollT, Ref<Node> contentT, Ref<Node> elementT,
                                          bool startScrolling)
{
    mScrollT = std::move(scrollT);
    mContentT = std::move(contentT);
    mElementT = std::move(elementT);
    mIsScrolling = startScrolling;
}

void AutoScrollToElement::OnBeginDrag(const PointerEvent& /*event*/)
{
    mIsDragging = true;
}

void AutoScrollToElement::OnEndDrag(const PointerEvent& /*event*/)
{
    mIsDragging = false;
    // Letting go starts the wait afresh, however long the element had been followed before.
    mIsScrolling = false;
    mWaitTimer = 0;
}

void AutoScrollToElement::OnUpdate()
{
    if (mIsDragging || !mScrollT || !mContentT || !mElementT)
        return;
    if (!mIsScrolling) {
        mWaitTimer += Time::Delta();
        mIsScrolling = mWaitTimer >= waitToScrollTime;
        return;
    }

    RectTransform& content = *mContentT->Get<RectTransform>();
    const Vec2 position = content.AnchoredPosition();
    const float target = DepthOf(*mElementT, *mContentT, *mScrollT) + yOffset;
    // With a scrollTime of 0.25, a distance of 100 shrinks to 75 and then 56.25; with 1 the
    // content jumps there at once. Scrolling stays on after arrival, so the content also follows
    // an element that moves.
    content.SetAnchoredPosition({position.x, Lerp(position.y, target, scrollTime)});
}
