#include "engine/widgets/Button.h"

#include "engine/scene/Fields.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"

namespace engine {

REGISTER_COMPONENT(Button, RectTransform, Image);
REGISTER_COMPONENT(Toggle, RectTransform, Image);

bool Control::Responds() const
{
    for (const Node* node = &GetNode(); node; node = node->ParentNode()) {
        const auto* group = node->Peek<CanvasGroup>();
        if (group && group->IsEnabled() && !group->interactable)
            return false;
    }
    return mInteractable;
}

void Control::OnPointerClick(const PointerEvent&)
{
    if (IsActiveAndEnabled() && Responds())
        Clicked();
}

void Control::Bind(Fields& f)
{
    f("interactable", mInteractable);
    f("greysOut", mGreysOut);
}

void Toggle::SetIsOn(bool on)
{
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
