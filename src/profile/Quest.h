#pragma once

#include <string>

/// A task that the server has set the player, and the progress made on it.
struct Quest {
    /// Values of `mTypeID` that the profile itself advances or describes in a way of their own.
    enum Type {
        kBidOnAuctions = 2,
        kLevelUpHero = 7,
        kUseHeroAbility = 8,
        kEarnGold = 9,
        kCollectSoulstones = 10,
        kDefeatBoss = 11,
        kPrestigeAtStage = 12,
    };

    Quest(int id, std::string name, double quantity, double questQuantity, int typeID, int resourceID,
          std::string parameters, bool checkedIn);

    int mID;
    std::string mDBName;
    double mQuantity;      ///< Progress.
    double mQuestQuantity; ///< Target.
    int mTypeID;
    int mResourceID; ///< The hero or boss that the quest is about.
    std::string mParams;
    bool mCheckedInAsRedeemable;
    std::string mDescription;
};
