#pragma once

/// Shows the player's way through an occasion with three goals: two currencies to gather and a hero to raise.
/// An occasion without trunks has no such popup.
void ShowEventPopup(int occasionId);
