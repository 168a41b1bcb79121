#pragma once

#include "app/Prelude.h"
#include "screens/UIElement.h"

/// The close button of a screen that the collect-achievement lesson passes through: locked while the lesson runs,
/// with a pointing hand that lifts it above the lesson's overlay.
namespace CloseLock {

void SetLocked(const UIElement& closeBut, bool locked);
/// `hand` lies under `lifted`, which is drawn above the overlay while the hand shows.
void ShowHand(const UIElement& lifted, const UIElement& hand);
void HideHand(const UIElement& lifted, const UIElement& hand);

} // namespace CloseLock
