#pragma once

#include "content/design/Values.h"

namespace Quorvane::Text {
class BadWordFilter;
}

/// The logged-in player's session values, and the design queries about rewards, calendars and prices.
class GameValues : public Values {
public:
    /// The tuning of the battle camera.
    struct Camera {
        float m_DeadZone = 0.25f;
        float m_DigLookAhead = 0;
        float m_DigZoom = 5.5f;
        float m_BuildZoom = 3.5f;
        float m_CombatLookAhead = 2.5f;
        float m_CombatZoomMin = 5;
        float m_CombatZoomMax = 6;
        float m_ZoomSpeed = 2;
        float m_SeekPercent = 0.08f;
        float m_ShakeScale = 0.3f;
        Vec2 m_ShakeFreq{3.1f, 8};

        void Bind(Fields& f);
    };

    static inline Ref<GameValues> self;

    /// The round from which prestige is offered.
    int m_PrestigeRound = 0;
    bool m_MusicDisable = false;
    std::string m_DebugBoss;
    std::string m_APIToken;
    std::uint32_t m_Identifier = 0;
    DateTime m_RegistrationDate;
    std::uint32_t m_UserID = 0;
    std::uint32_t m_IconID = 0;
    DateTime m_LastCheckin;
    /// The real time since start-up before which no login is tried; 0 for no wait.
    float m_LoginWait = 0;
    bool m_IsBanned = false;
    std::string m_DeviceID;
    std::string m_Country;
    /// A player counts as under age until the age check says otherwise.
    bool m_IsCoppaRestricted = true;
    Camera m_Camera;

    void Init() override;
    void Bind(Fields& f) override;

    /// The user name with its offensive words masked.
    const std::string& Username() const { return mFilteredUsername; }
    void SetUsername(std::string name);

    std::optional<SQL::Chests> GetChest(int chestId) const;
    std::vector<SQL::Chests> GetEnabledChests() const;
    /// The chests offered at the player's highest prestige round.
    std::vector<SQL::Chests> GetCurrentChests() const;
    std::vector<SQL::ChestRewards> GetChestRewards(int chestId) const;
    std::vector<SQL::Chests> GetStepGachaChests() const;
    std::vector<SQL::BulkChests> GetBulkChests() const;
    std::vector<SQL::BulkChests> GetBulkChestIcon() const { return GetBulkChests(); }
    std::optional<SQL::BulkChestRewards> GetBulkChestReward(int bulkChestId) const;
    std::optional<SQL::PurchasableStepRewards> GetPurchasableReward(int id) const;

    std::optional<SQL::GuildChestCalendar> GetTodayGuildChestCalendarEvents() const;
    std::optional<SQL::GuildChests> GetTodayGuildChest() const;
    std::vector<SQL::GuildChestRewards> GetGuildChestRewards(int chest_id) const;
    /// The multiplayer bosses of today and the next six days; days without one are skipped.
    std::vector<SQL::MultiplayerBossSchedule> GetBossSchedule() const;
    /// The rewards of this month's login calendar, which turns over at 10:00 UTC on the first.
    std::vector<SQL::LoginIncentiveRewards> GetDailyRewardSchedule() const;

    /// At most one occasion: the first whose days include today, if it runs at this hour.
    std::vector<SQL::Occasions> GetRunningEvent() const;
    std::optional<SQL::Occasions> GetEvent(int id) const;
    std::vector<SQL::Trunks> GetEventTrunks(int occasionID) const;
    std::vector<SQL::TrunkFixedRewards> GetTrunkFixedRewards(int trunkID) const;

    std::vector<SQL::Powerups> GetPowerups(bool onlyGachas) const;
    std::optional<SQL::Powerups> GetPowerup(int id) const;
    /// A weighted random powerup of the ad fairy's tier or the ordinary one's; premium ones come only with an ad.
    std::optional<SQL::Powerups> GetFairyReward(bool ad, bool includePremium) const;

    std::vector<SQL::TierRewards> GetLadderRewards(int tierID) const;
    std::vector<SQL::Tiers> GetTiers() const;
    /// Element n is the price of the day's n-th ticket at the player's VIP level; element 0 is 0.
    std::vector<int> GetTicketPrices() const;
    std::vector<SQL::BossVipBonuses> GetBossVIPBonuses(int bossId, int clubVIPLevel) const;

    std::vector<SQL::Icons> GetAccountIcons() const;
    std::optional<SQL::Icons> GetDefaultIcon(bool isRandom) const;
    bool IsIconEnabled(std::uint64_t id) const;

    /// Element n holds the soulstones from star level n to n + 1, or in the totals from none to n + 1.
    const std::vector<int>& GetStarLevelCosts();
    const std::vector<int>& GetStarLevelTotalCosts();

private:
    std::optional<SQL::LoginIncentives> _GetCurrentDailyIncentive() const;
    void CacheStarLevelCosts();

    Quorvane::Text::BadWordFilter* mNameFilter = nullptr;
    std::string mUnfilteredUsername;
    std::string mFilteredUsername;
    std::vector<int> mStarLevelCosts;
    std::vector<int> mStarLevelTotalCosts;
};
