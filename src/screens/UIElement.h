#pragma once

#include "app/Prelude.h"

#include <functional>
#include <string>
#include <string_view>

/// A node of a screen, with the few things that screens do to their widgets. An empty element passes over all of
/// them, so a screen works on with what its template has, and with nothing once it is closed.
class UIElement {
public:
    UIElement() = default;
    UIElement(Ref<Node> node) : mNode(std::move(node)) {}

    explicit operator bool() const { return static_cast<bool>(mNode); }
    operator const Ref<Node>&() const { return mNode; }
    const Ref<Node>& GetNode() const { return mNode; }
    Node* operator->() const { return mNode.operator->(); }

    /// The descendant at a path. A miss is recorded as a fault of the template, except by `Optional`.
    UIElement operator[](std::string_view path) const { return mNode ? mNode->Find(path) : nullptr; }
    UIElement operator[](int name) const { return (*this)[std::to_string(name)]; }
    UIElement Optional(std::string_view path) const { return mNode ? mNode->TryFind(path) : nullptr; }
    UIElement Parent() const { return mNode ? mNode->Parent() : nullptr; }

    template <class T>
    Ref<T> Get() const
    {
        return mNode ? mNode->Get<T>() : nullptr;
    }

    /// A shown copy of this element, placed last under `parent` or, without one, beside the original.
    UIElement Copy(std::string name, const UIElement& parent = {}) const;
    /// Removes all of the element's siblings, as a list does with the rows made from its template row.
    void DestroySiblings() const;
    void Destroy() const;

    bool IsShown() const { return mNode && mNode->IsActiveSelf(); }
    void Show(bool shown = true) const;
    void Hide() const { Show(false); }

    void SetText(std::string text) const;
    void SetSprite(SpritePtr sprite) const;
    void SetFill(float amount) const;
    // These work on the node's image or text.
    void Tint(Color color) const;
    void SetAlpha(float alpha) const;
    void SetGrey(bool grey) const;
    /// Draws the node's own graphic or not; its children stay.
    void SetDrawn(bool drawn) const;

    /// Makes this the only thing that the element's button does.
    void OnClick(std::function<void()> action) const;
    /// Makes this the only thing that a click does while the element's button is not interactable.
    void OnRefusedClick(std::function<void()> action) const;
    void SetInteractable(bool interactable) const;
    /// Switches the element's animator on or off.
    void Animate(bool running = true) const;

private:
    Ref<Node> mNode;
};
