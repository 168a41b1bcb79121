#pragma once

#include "app/LogCaller.h"
#include "app/Prelude.h"

#include "content/LocaleIds.h"
#include "content/design/SQL.h"

#include <array>
#include <optional>
#include <string>

class Player;
class Roster;
struct EffectRow;

/// The player's record of one hero, owned or not, and the combat statistics that follow from it (`Roster::Hero`).
class RosterHero : public Tracked {
public:
    /// Item statistics, ability effects and the heroes' traits use the same numbers.
    enum class kStat {
        None,
        PassiveDamage,
        TapDamage,
        Health,
        HealthRegen,
        GoldFromIdle,
        PhysicalResistRating,
        MagicResistRating,
        DodgeRating,
        ActiveGoldDrop,
        TeamPassiveDamage,
        TeamTap,
        TeamDodge,
        AllStats,
        Count,
    };
    static constexpr int kStatCount = static_cast<int>(kStat::Count);
    static constexpr int kGearSlots = 8;
    /// What `CalcSoulstonesNeeded` answers for a hero with the top star.
    static constexpr int kTopStarCost = 1000;

    /// One value per statistic.
    using StatTable = std::array<double, kStatCount>;
    static constexpr bool IsStat(int id) { return id >= 0 && id < kStatCount; }

    static inline Event<RosterHero&, int /*index*/, float /*percentComplete*/> sOnGearsetPurchase;

    RosterHero(SQL::Heroes hero, Roster& roster, Player& player);

    const SQL::Heroes& Values() const { return mDBHero; }
    int Id() const { return mDBHero.Id; }
    /// The hero's name in the player's language.
    std::string DisplayName() const;
    void RefreshDatabase();

    int Level() const { return mLevel; }
    void SetLevel(int level);
    int CombatLevel() const { return mCombatLevel; }
    int HighestLevel() const { return mHighestLevel; }
    void SetHighestLevel(int level) { mHighestLevel = level; }
    double LevelCost() const { return CalcNextLevelCost(mLevel); }
    double CalcNextLevelCost(int currentLevel) const;

    bool IsUnlocked() const { return mIsUnlocked; }
    void SetIsUnlocked(bool unlocked) { mIsUnlocked = unlocked; }
    int StarLevel() const { return mStarLevel; }
    void SetStarLevel(int starLevel);
    int SoulStones() const { return mSoulStones; }
    void SetSoulStones(int soulStones);
    /// The cost of the next star, or of the unlock; -1 when the design gives none.
    int CalcSoulstonesNeeded() const;
    bool CanUpgrade() const { return mCanUpgrade; }
    void SetCanUpgrade(bool can) { mCanUpgrade = can; }
    /// Works `CanUpgrade` out again, and lights the menu's dot when it holds.
    void CheckUpgrade();
    int HighestTalent() const;

    double AutoDPS() const { return mAutoDPS; }
    double TapDamage() const { return mTapDamage; }
    double Health() const { return mHealth; }
    double HealthRegen() const { return mHealthRegen; }
    double DodgeRating() const { return mDodge; }
    double ScaleFactor() const { return mScaleFactor; }
    void SetScaleFactor(double factor);
    double GetFinalStat(kStat stat) const;
    /// The multiplier that abilities, gear, relics and talents give a statistic.
    double GetStatBonus(kStat stat) const;
    double GetRelicBonus(int statId) const;
    double GetRelicAllStatsBonus() const;
    double GetPower();
    void _CalcCombatStats();
    static LocaleIds::kStrings GetStatName(int id);

    int GearsetTier() const { return mGearsetTier; }
    /// Leaves every slot of the new tier unbuilt.
    void SetGearsetTier(int tier);
    bool HasGear(int index) const;
    /// Builds a slot of the current tier. True when that completed the tier and moved on to the next.
    bool AddGear(int index, bool purchased);
    bool CanBuildItem() const { return mCanBuildItem; }
    void SetCanBuildItem(bool can);
    void CheckItems() { SetCanBuildItem(_CanCreateGear()); }

    void ApplyPassiveStat(const EffectRow& effect);
    void RemovePassiveStat(const EffectRow& effect);
    void ClearPassiveStats() { mPassiveStats = {}; }
    void ClearTempStats() { mTempStats = {}; }

    void PrepareForMultiplayer();
    void ReturnToSinglePlayer();

    SpritePtr GetPortrait() const { return mPortraitSprite; }
    void SetPortrait(SpritePtr sprite) { mPortraitSprite = std::move(sprite); }
    SpritePtr GetBanner() const { return mBannerSprite ? mBannerSprite : mPortraitSprite; }
    void SetBanner(SpritePtr sprite) { mBannerSprite = std::move(sprite); }
    Ref<Node> GetBannerParticle() const { return mBannerSprite ? mBannerParticle : Ref<Node>(); }
    void SetParticle(Ref<Node> particle) { mBannerParticle = std::move(particle); }
    bool IsPortraitPulseActive() const { return mIsPortraitPulseActive; }
    void SetIsPortraitPulseActive(bool active) { mIsPortraitPulseActive = active; }

private:
    bool _CanCreateGear() const;
    void _ApplyGear(const SQL::Items& item);
    /// `caller` is the "Class::Method" that the log line names.
    void _ChangePassiveStat(const EffectRow& effect, double sign, LogCaller caller);

    Roster& mRoster;
    Player& mPlayer;
    SQL::Heroes mDBHero;

    int mLevel = 1;
    int mHighestLevel = 0;
    int mCombatLevel = 1;
    std::optional<int> mSavedLevel; ///< The real level, while a match scales the hero.
    int mStarLevel;
    int mSoulStones = 0;
    int mGearsetTier = 1;
    std::array<bool, kGearSlots> mTierGear{};
    bool mIsUnlocked = false;
    bool mCanUpgrade = false;
    bool mCanBuildItem = false;
    bool mIsPortraitPulseActive = false;

    double mHealth = 0;
    double mHealthRegen = 0;
    double mDodge = 0;
    double mAutoDPS = 0;
    double mTapDamage = 0;
    double mScaleFactor = 1;
    // Percentage points.
    StatTable mGearStats{};
    StatTable mPassiveStats{};
    StatTable mTempStats{};

    SpritePtr mPortraitSprite;
    SpritePtr mBannerSprite;
    Ref<Node> mBannerParticle;
};
