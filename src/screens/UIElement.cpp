/*
 * Forwards screen operations to the node an element wraps, or to a widget on that node. The widget
 * is looked up anew on every call and nothing is cached, so a node that lacks it is passed over in
 * the same way as an empty element. The methods are const because they change the node, not the
 * handle to it.
 */
#include "screens/UIElement.h"

#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

UIElement UIElement::Copy(std::string name, const UIElement& parent) const
{
    if (!mNode)
        return {};
    // Without a parent the clone goes under the original's own parent, which is how lists grow
    // from a template row.
    const Ref<Node> copy = mNode->Clone(parent ? parent.mNode : mNode->Parent());
    copy->SetName(std::move(name));
    // Switched on explicitly, so that copying a hidden template still gives a visible row.
    copy->SetActive(true);
    return copy;
}

void UIElement::DestroySiblings() const
{
    if (!Parent())
        return;
    for (Node* sibling : Parent()->Children()) {
        if (sibling != mNode.Get())
            sibling->Destroy();
    }
}

void UIElement::Destroy() const
{
    if (mNode)
        mNode->Destroy();
}

void UIElement::Show(bool shown) const
{
    if (mNode)
        mNode->SetActive(shown);
}

void UIElement::SetText(std::string text) const
{
    if (const auto label = Get<Text>())
        label->SetText(std::move(text));
}

void UIElement::SetSprite(SpritePtr sprite) const
{
    if (const auto image = Get<Image>())
        image->SetSprite(std::move(sprite));
}

void UIElement::SetFill(float amount) const
{
    if (const auto image = Get<Image>())
        image->SetFillAmount(amount);
}

void UIElement::Tint(Color color) const
{
    if (const auto graphic = Get<Graphic>())
        graphic->SetColor(color);
}

void UIElement::SetAlpha(float alpha) const
{
    if (const auto graphic = Get<Graphic>())
        graphic->SetAlpha(alpha);
}

void UIElement::SetGrey(bool grey) const
{
    // Turning grey off sets the default material, not the one the graphic had before.
    if (const auto graphic = Get<Graphic>())
        graphic->SetMaterial(grey ? Material::Grey : Material::Default);
}

void UIElement::SetDrawn(bool drawn) const
{
    if (const auto graphic = Get<Graphic>())
        graphic->SetEnabled(drawn);
}

void UIElement::OnClick(std::function<void()> action) const
{
    if (const auto button = Get<Button>()) {
        // Clearing first keeps repeated set-ups of one button from stacking actions that would all
        // run on a single click.
        button->onClick.Clear();
        button->onClick.Add(std::move(action));
    }
}

void UIElement::OnRefusedClick(std::function<void()> action) const
{
    if (const auto button = Get<Button>()) {
        button->onRefusedClick.Clear();
        button->onRefusedClick.Add(std::move(action));
    }
}

void UIElement::SetInteractable(bool interactable) const
{
    if (const auto button = Get<Button>())
        button->SetInteractable(interactable);
}

void UIElement::Animate(bool running) const
{
    if (const auto animator = Get<Animator>())
        animator->SetEnabled(running);
}
