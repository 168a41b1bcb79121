/*
 * Turns pointer clicks into events, and keeps a toggle's mark in step with its value. A click must
 * first pass the canvas groups, then the control's own flag decides between Clicked and
 * onRefusedClick. A toggle updates its value and mark before its listeners hear of the change.
 */
#include "engine/widgets/Button.h"

#include "engine/scene/Fields.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"

namespace engine {

REGISTER_COMPONENT(Button, RectTransform, Image);
REGISTER_COMPONENT(Toggle, RectTransform, Image);

namespace {

bool GroupsAllow(const Node& start)
{
    // The walk starts at the control's own node. One enabled group that is not interactable is
    // enough to refuse, and groups nearer the control cannot overrule it.
    for (const Node* node = &start; node; node = node->ParentNode()) {
        const auto* group = node->Peek<CanvasGroup>();
        if (group && group->IsEnabled() && !group->interactable)
            return false;
    }
    return true;
}

} // namespace

bool Control::Responds() const
{
    return mInteractable && GroupsAllow(GetNode());
}

void Control::OnPointerClick(const PointerEvent&)
{
    if (!IsActiveAndEnabled() || !GroupsAllow(GetNode()))
        return;
    if (mInteractable)
        Clicked();
    else
        onRefusedClick.Raise();
}

void Control::Bind(Fields& f)
{
    f("interactable", mInteractable);
    f("greysOut", mGreysOut);
}

void Toggle::SetIsOn(bool on)
{
    // An unchanged value raises nothing, so a listener may set the same value again without an
    // endless loop.
    if (on == mIsOn)
        return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    mIsOn = on;
    ShowMark();
}

Graphic* Toggle::GetGraphic() const
{
    return GetNode().TryFind<Graphic>(mMark).Get();
}

void Toggle::ShowMark() const
{
    if (const Ref<Node> mark = GetNode().TryFind(mMark))
        mark->SetActive(mIsOn);
}

void Toggle::Clicked()
{
    if (mFlips)
        SetIsOn(!mIsOn);
}

void Toggle::Bind(Fields& f)
{
    Control::Bind(f);
    f("on", mIsOn);
    f("mark", mMark);
    f("flips", mFlips);
}

} // namespace engine
