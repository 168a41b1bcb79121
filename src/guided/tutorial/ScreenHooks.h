#pragma once

#include "app/Prelude.h"

#include <string_view>
#include <utility>
#include <vector>

/// What the hooks of the guided screens have in common. Every operation passes over an empty element.
namespace ScreenHooks {

inline constexpr std::string_view kHandPointer = "HandPointerContainer";

/// The node at a path under an element, which need not exist.
Ref<Node> Child(const Ref<Node>& element, std::string_view path);
template <class T>
Ref<T> On(const Ref<Node>& element)
{
    return element ? element->Get<T>() : nullptr;
}

/// The components on an element and all below it.
template <class T>
std::vector<Ref<T>> Below(const Ref<Node>& element, bool includeInactive)
{
    return element ? element->GetAllInChildren<T>(includeInactive) : std::vector<Ref<T>>();
}

inline std::vector<Node*> Children(const Ref<Node>& element)
{
    return element ? element->Children() : std::vector<Node*>();
}

void Show(const Ref<Node>& element, bool shown);
void SetVerticalScroll(const Ref<Node>& element, bool on);

/// Gives the element a canvas of its own, so that it is drawn and touched above a blocker.
void Highlight(const Ref<Node>& element, int order);
void UnHighlight(const Ref<Node>& element);

// One kind of button on an element and all below it. Hold buttons are reached only on active nodes.
void SetStandardButtons(const Ref<Node>& element, bool on);
void SetUIButtons(const Ref<Node>& element, bool on);
void SetHoldButtons(const Ref<Node>& element, bool on);
void SetDragButtons(const Ref<Node>& element, bool on);

/// Highlights that leave each element's canvas at the order it was last raised to.
class HighlightOrders {
public:
    void Highlight(const Ref<Node>& element, int order);
    void UnHighlight(const Ref<Node>& element) const;

private:
    std::vector<std::pair<Ref<Node>, int>> mOrders;
};

} // namespace ScreenHooks
