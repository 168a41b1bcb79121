/*
 * Shows, raises, scrolls and switches the controls of a screen from outside it. The free functions
 * keep no state and pass over a missing component, except Highlight, which adds what it needs;
 * HighlightOrders wraps that pair with a memory of each element's last order.
 */
#include "guided/tutorial/ScreenHooks.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ScrollView.h"
#include "ui/buttons/UIBut.h"
#include "ui/buttons/UIHoldBut.h"

#include <algorithm>

namespace ScreenHooks {

Ref<Node> Child(const Ref<Node>& element, std::string_view path)
{
    return !element || path.empty() ? element : element->TryFind(path);
}

void Show(const Ref<Node>& element, bool shown)
{
    if (element)
        element->SetActive(shown);
}

void SetVerticalScroll(const Ref<Node>& element, bool on)
{
    if (const auto view = On<ScrollView>(element))
        view->SetVertical(on);
}

void Highlight(const Ref<Node>& element, int order)
{
    if (!element)
        return;
    // The raycaster is needed beside the canvas: without one, controls under a canvas of their own
    // receive no touches.
    const Ref<Canvas> canvas = element->GetOrAdd<Canvas>();
    element->GetOrAdd<Raycaster>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayer(SortingLayer::UI);
    canvas->SetSortingOrder(order);
}

void UnHighlight(const Ref<Node>& element)
{
    // The added components stay; without the override the canvas sorts with its parent again.
    if (const auto canvas = On<Canvas>(element))
        canvas->SetOverrideSorting(false);
}

void SetStandardButtons(const Ref<Node>& element, bool on)
{
    for (const auto& button : Below<Button>(element, true))
        button->SetInteractable(on);
}

void SetUIButtons(const Ref<Node>& element, bool on)
{
    for (const auto& button : Below<UIBut>(element, true))
        button->SetEnabled(on);
}

void SetHoldButtons(const Ref<Node>& element, bool on)
{
    for (const auto& button : Below<UIHoldBut>(element, false))
        button->SetInteractable(on);
}

void SetDragButtons(const Ref<Node>& element, bool on)
{
    for (const auto& button : Below<UIHoldButDrag>(element, true))
        button->SetInteractable(on);
}

void HighlightOrders::Highlight(const Ref<Node>& element, int order)
{
    // Replaces the element's earlier entry, so raising it to 45 and then 50 remembers 50 alone,
    // and drops entries whose node is gone.
    std::erase_if(mOrders, [&element](const auto& entry) { return !entry.first || entry.first == element; });
    mOrders.emplace_back(element, order);
    ScreenHooks::Highlight(element, order);
}

void HighlightOrders::UnHighlight(const Ref<Node>& element) const
{
    const auto remembered =
        std::ranges::find_if(mOrders, [&element](const auto& entry) { return entry.first == element; });
    // Writes the remembered order back, in case the canvas was given another since; an element
    // never raised here has none.
    if (const auto canvas = On<Canvas>(element); canvas && remembered != mOrders.end())
        canvas->SetSortingOrder(remembered->second);
    ScreenHooks::UnHighlight(element);
}

} // namespace ScreenHooks
