#pragma once

/// Where a grant came from. Known to the rest of the game as `UserData::kRewardSource`.
enum class RewardSource {
    Prestige,
    Achievement,
    Quest,
    Chest,
    AuctionChest,
    AuctionCreate,
    Moment,
    Multiplayer,
    Ladder,
    Purchase,
    Fairy,
    Tutorial,
    TeachingMoment,
    Admin,
    ClubCreate,
    DailyLogin,
};

/// A switch that the server sets per account. Known to the rest of the game as `UserData::kFeatures`.
enum class AccountFeature {
    None,
    EnableLocalConsole,
    EnableRemoteLogging,
    EnableSubscriptionPurchases,
    EnableEditorPurchases,
    Unused5,
    Unused6,
    Unused7,
    Unused8,
    Unused9,
    Unused10,
    TripleAdRewards,
};
