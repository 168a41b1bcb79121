/*
 * Slides a screen vertically towards mTargetY, one step per Update; an empty target means that it
 * is at rest.
 */
#include "screens/PanelSlide.h"

#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

namespace {

constexpr float kBelowDisplay = -Canvas::kSize.y;

} // namespace

void PanelSlide::In(Ref<Node> root)
{
    mRoot = std::move(root);
    mRoot->Get<RectTransform>()->SetAnchoredPosition({0, kBelowDisplay});
    mTargetY = 0.0f;
}

void PanelSlide::Out()
{
    mTargetY = kBelowDisplay;
}

bool PanelSlide::Update()
{
    if (!mTargetY || !mRoot)
        return false;

    const auto rect = mRoot->Get<RectTransform>();
    float y = MoveTowards(rect->AnchoredPosition().y, *mTargetY, Time::Delta() * kMoveSpeed);
    // Ending exactly on the target is what lets the return below compare floats with ==.
    if (std::abs(y - *mTargetY) < 1) {
        y = *mTargetY;
        mTargetY.reset();
    }
    rect->SetAnchoredPosition({0, y});
    return !mTargetY && y == kBelowDisplay;
}
