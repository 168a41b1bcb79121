#pragma once

#include "app/Prelude.h"
#include "screens/UIElement.h"

#include <vector>

/// One reward line of a quest or of an achievement's degree, as its row shows it.
struct ListedReward {
    ListedReward(int rewardTypeID, int resourceID, int quantity)
        : mRewardTypeID(rewardTypeID), mQuantity(quantity), mResourceID(resourceID)
    {
    }

    int mRewardTypeID;
    int mQuantity;
    int mResourceID; ///< The hero, for soulstones.
};

/// Shows the rewards in the children of `parent` that are named by their reward type; the rest are hidden.
void ShowRewardIcons(const UIElement& parent, const std::vector<ListedReward>& rewards);
