/*
 * Locks a close button during the collect-achievement lesson, and raises or lowers the canvas of
 * the lifted element in step with its pointing hand.
 */
#include "screens/meta/CloseLock.h"

#include "engine/widgets/Canvas.h"
#include "guided/tutorial/TutorialManager.h"

namespace CloseLock {
namespace {

constexpr int kLiftedOrder = 26;

void Sort(const UIElement& lifted, bool above)
{
    if (const auto canvas = lifted.Get<Canvas>()) {
        canvas->SetOverrideSorting(above);
        canvas->SetSortingLayer(above ? SortingLayer::UI : SortingLayer::Default);
        canvas->SetSortingOrder(above ? kLiftedOrder : 1);
    }
}

} // namespace

void SetLocked(const UIElement& closeBut, bool locked)
{
    // Outside the lesson neither value touches the button.
    if (TutorialManager::self->CollectAchievement())
        closeBut.SetInteractable(!locked);
}

void ShowHand(const UIElement& lifted, const UIElement& hand)
{
    // The hand's own visibility is the state: a repeated call returns here, before the canvas is
    // sorted again.
    if (!hand || hand.IsShown())
        return;
    Sort(lifted, true);
    hand.Show();
}

void HideHand(const UIElement& lifted, const UIElement& hand)
{
    if (!hand || !hand.IsShown())
        return;
    Sort(lifted, false);
    hand.Hide();
}

} // namespace CloseLock
