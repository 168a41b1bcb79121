#pragma once

#include "app/Prelude.h"

#include "profile/RewardSource.h"
#include "profile/RosterHero.h"
#include "profile/RosterTeam.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WebRequest;

/// A player's heroes, owned or not, the three teams, and the bonuses that the whole collection earns.
///
/// The heroes and teams live exactly as long as the roster; whoever may outlive it holds them in a `Ref`.
class Roster : public Tracked {
public:
    using Hero = RosterHero;
    using Team = RosterTeam;

    /// The bonuses earned by total hero levels, in the order in which each cycle awards them.
    enum class kBonus {
        TapDamage,
        Health,
        OnlineExp,
        Dodge,
        PhysicalResist,
        MagicResist,
        AllExp,
        TeamDodge,
        PassiveDamage,
        OfflineExp,
        TeamPassive,
        TeamTap,
        HealthRegen,
        Stats,
    };
    static constexpr int kBonusCount = 14;
    static constexpr int kGearSlots = Hero::kGearSlots;
    static constexpr int kTeamCount = 3;
    static constexpr int kTeamHeroCount = 5;
    static constexpr int kLevelsPerBonus = 25;
    static constexpr int kLevelIncreasePerCycle = 5;
    static constexpr float kCycleBonus = 20.0f;

    static inline Event<Player&, int /*heroID*/, int /*current*/, int /*added*/, RewardSource> sOnReceiveSoulstones;
    static inline Event<Roster&> sOnTeamChange;
    static inline Event<Roster&, Hero&> sOnHeroStarLevel;
    static inline Event<Roster&, Hero&> sOnHeroLock;
    static inline Event<Roster&, Hero&> sOnHeroUnlock;
    Event<Hero&> TeachingMomentHeroUnlock;

    explicit Roster(Player& player);

    // Loading

    /// Whether every hero entry of the login data is whole, so that `SetData` will take it.
    static bool IsValidData(const Json& userData);
    /// Applies the heroes, soulstones and teams of the login data. False, with nothing changed, for a broken entry.
    bool SetData(const Json& userData);
    bool SetSoulStonesData(const Json& userData);
    bool SetTeamData(const Json& userData);
    void RefreshDatabase();
    /// Loads every hero's portrait and banner.
    void LoadData();
    void LoadPortrait(Hero* hero);

    // Heroes; a lookup that finds nothing gives null.

    Hero* GetHero(int heroID) const;
    Hero* FindHero(int id) const { return GetHero(id); }
    Hero* FindHero(const std::string& name) const;
    int HeroCount() const { return static_cast<int>(mHeroes.size()); }
    const std::vector<Hero*>& HeroList() const { return mHeroes; }
    std::vector<Hero*>& UnlockedHeroes() { return mUnlockedHeroes; }
    const std::vector<Hero*>& UnlockedHeroes() const { return mUnlockedHeroes; }
    int UnlockedHeroesCount() const { return static_cast<int>(mUnlockedHeroes.size()); }
    /// The heroes that are not in the selected team.
    std::vector<Hero*> RosterHeroList() const;

    // Soulstones, unlocking and prestige

    /// Applies the "soulstones" of a reward object; with `showUI`, each grant gets a reveal popup.
    bool SetSoulStonesRewardData(const Json& reward, bool showUI, RewardSource source, const std::string& chestID);
    /// Asks the server for the hero's next star, or for the hero itself while it is locked.
    void SpendSoulstones(Hero* hero);
    void _OnBuyBut(const std::string& name, Hero* hero);
    void UnlockHero(int id, bool isFromAdmin);
    void LockHero(int id, bool isFromAdmin);
    void OnUnlockHeroOperationCompleted(int heroId);
    void Prestige();

    // Totals and bonuses

    int CalcRosterTotalUnlockedHeroLevels() const;
    int CalcRosterHighestPowerLevel() const;
    /// 0 stands for the unlocked heroes' own total.
    void CalcTotalRosterBonuses(int totalHeroLevels = 0);
    bool HasTotalHeroLevelsBonuses() const { return mTotalHeroLevelsBonuses.has_value(); }
    double GetTotalHeroLevelsBonus(kBonus bonus) const;
    int LevelsPerBonus() const { return mLevelsPerBonus; }
    int THLNextLevelBonus() const { return mNextLevelBonus; }
    int THLBonusCount() const { return mTHLBonusCount; }
    static std::string GetBonusString(int index);
    /// Names and values in turn, with colour tags.
    std::vector<std::string> GetAllBonuses() const;
    /// Announces each bonus earned since the total was `oldPower`.
    void BonusLevelCheck(int oldPower) const;
    /// While one lives, the bonus announcements wait, and all that they would have said comes in one when it goes:
    /// purchases made together earn one toast.
    class BonusNoticeBatch {
    public:
        explicit BonusNoticeBatch(Roster& roster);
        ~BonusNoticeBatch();
        BonusNoticeBatch(const BonusNoticeBatch&) = delete;
        BonusNoticeBatch& operator=(const BonusNoticeBatch&) = delete;

    private:
        Roster& mRoster;
    };
    void CalcTalentBonuses();
    static int GetHighestQualifiedTalent(const Hero* hero);
    double GetTalentBonus(Hero::kStat stat) const;
    void CalcAllRosterCombatStats();

    // Teams

    Team* GetSelectedTeam() const { return GetTeam(mTeamSelectedIndex); }
    Team* GetTeam(int index) const;
    int TeamSelectedIndex() const { return mTeamSelectedIndex; }
    void ChangeToTeam(int teamNumber);
    void TeamChanged();
    bool IsHeroOnTeam(int teamIndex, int id) const;
    /// Whether the team has never been set up.
    bool IsTeamEmpty(int teamIndex) const;
    void CloneSelectedTeam(int teamIndex);
    double GetTeamPower() const;
    bool CanTeamLvlUp() const;
    bool CanHeroesUpgrade() const;
    void SetupTutTeam();
    void SetTeamHeroIndestructible(int index, bool indestructible);

private:
    using BonusTable = std::array<double, kBonusCount>;

    void _ApplyHeroEntry(const Json& entry);
    void _AddSoulstones(Hero& hero, int stoneCount, RewardSource source);
    void _OnPurchaseHeroWeb(const WebRequest& request, Hero& hero, bool isUnlocked);
    void _StarUp(Hero& hero, int remainingStones);
    void _UnlockPurchased(Hero& hero, int remainingStones);
    void _MarkUnlocked(Hero& hero);

    Player& mPlayer;
    std::map<int, Hero> mHeroDic;
    std::vector<Hero*> mHeroes;
    std::vector<Hero*> mUnlockedHeroes;
    std::array<std::unique_ptr<Team>, kTeamCount> mTeams;
    int mTeamSelectedIndex = 0;

    int mLevelsPerBonus = kLevelsPerBonus;
    int mNextLevelBonus = kLevelsPerBonus;
    int mTHLBonusCount = 1;
    std::optional<BonusTable> mTotalHeroLevelsBonuses;
    Hero::StatTable mTalentBonuses{};
    /// While a batch lives: whether one is open, and the lowest total that an announcement held back started from.
    bool mIsBatchingNotices = false;
    mutable std::optional<int> mHeldNoticePower;
};
