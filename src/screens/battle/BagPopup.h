#pragma once

#include "content/design/SQL.h"

#include <span>
#include <string>
#include <vector>

class UIElement;
class UIPopup;

/// What the reward bags of one tier can hold. Each list is free of repeats.
struct BagContents {
    /// Set for soulstones of named heroes, and also for those of any hero of some star level.
    bool hasSoulstones = false;
    std::vector<int> heroIds;
    std::vector<int> itemIds;
    /// Ascending.
    std::vector<int> rarities;

    static int TierOf(int round);
    static BagContents OfTier(int tier);
    static BagContents From(std::span<const SQL::BagRewards> rewards);
};

/// Fills the details popup of the bag at a round: a summary, and behind a button every hero and item.
void SetupBagPopup(UIPopup& popup, int round);
/// The bag popup's buttons: "DetBut" switches between the summary and the full list.
void FairyPopupCallback(const std::string& name, UIPopup& popup, const UIElement& condensed, const UIElement& detailed);
