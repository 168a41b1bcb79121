/*
 * Declares a hero that is simulated on the server and mirrored on clients. The server changes
 * health, state, animation and ability values, and records each kind of change as a bit in mDirty,
 * from which Synchronise builds its messages. Level and base statistics stay in the roster hero,
 * which must be bound by Init before most methods are of use. The hero index ties the object to
 * its spawn point, its ability button and its messages.
 */
#pragma once

#include "app/Prelude.h"
#include "battle/units/AbilityUnit.h"
#include "battle/units/UnitContent.h"
#include "battle/units/UnitData.h"
#include "battle/units/UnitStates.h"

namespace engine {
class SpriteRenderer;
}
namespace Quorvane::Audio {
class Music;
}
class RosterHero;
class ShotUnit;
class UIBar;
class Weapon;

/// A statistic bonus that a hero carries until a moment in game time.
struct TempStat {
    EffectRow mEffect;
    // A point in time and not a duration.
    float mEndTime = 0;
};

/// One of a player's heroes on the field. A default-made Hero is the unbound placeholder of an empty slot.
class Hero : public AbilityUnit {
public:
    using kState = HeroState;
    using AnimState = HeroAnimState;

    // Seconds between two steps of health regeneration.
    static constexpr float kHealthUpdateRate = 0.5f;
    // Least number of seconds between two batches of messages; 0.2 allows at most five a second.
    static constexpr float kNetUpdateRate = 0.2f;
    static constexpr float kLocalScale = 4.6f;
    // Share of maximum health below which the hero is tinted red.
    static constexpr float kLowHealthPercent = 0.45f;
    static constexpr unsigned kDirtyNone = 0;
    // Each flag is a single bit so that they combine: health and state together are 1 | 8 = 9. A
    // new flag needs the next free power of two and a branch in Synchronise.
    static constexpr unsigned kDirtyHealth = 1;
    static constexpr unsigned kDirtyAbility = 2;
    static constexpr unsigned kDirtyAbilityName = 4;
    static constexpr unsigned kDirtyState = 8;
    static constexpr unsigned kDirtyAnim = 16;
    static constexpr unsigned kDirtyLevel = 32;
    // Sets every bit, so flags added later are included without a change here.
    static constexpr unsigned kDirtyAll = ~0u;

    /// Null when the player's roster has no hero of that name.
    static std::shared_ptr<Hero> Spawn(const std::string& name, int heroIndex, Player& player);
    // Tells a bound hero from the placeholder of an empty slot; also false for null.
    static bool IsSpawned(const Hero* hero);
    static bool IsSpawned(const std::shared_ptr<Hero>& hero) { return IsSpawned(hero.get()); }
    /// The unit as a spawned hero, or null.
    static Hero* AsSpawned(Unit* unit);

    Hero();
    // Defined in the .cpp because UIBar and Weapon are only declared here, and unique_ptr needs
    // the complete types to delete them.
    ~Hero() override;

    // Life on the field (Hero.cpp).
    void Init(RosterHero& rosterHero, int heroIndex, Player& player);
    // The id is worked out from team and hero index at the time of the call and does not follow
    // later changes of either.
    void UpdateUnitId();
    void ServerFrameUpdate() override;
    void ClientFrameUpdate() override;
    void ResetPos() override;
    void Destruct() override;
    void SetColor(Color color) override;
    void SetHealth(double health) override;
    void SetMaxHealth(double maxHealth) override;
    double TempHealth() const override;
    Ref<Node> GetSpawnT() const override;
    // With force, entering the current state again resets its timer and repeats its effects.
    virtual void SetState(kState state, bool force = false);
    void PlayAnim(AnimState state, bool restart = false);

    void SetLevel(int level) { _SetLevel(level); }
    // Writes the level to the roster hero, so it outlives this unit. On the server the maximum
    // health follows; current health is not refilled.
    void _SetLevel(int level);
    int CharLevel() const;
    // A Dead hero returns to Idle only if its health has been raised above zero beforehand.
    void Refresh(bool setLevel, bool refreshAbilities, bool resetAbilities);
    void RefreshDatabase();
    void GearChanged();
    void ScalePower(double avgPower);
    // Leaves the maximum health as it was until the next recomputation; ScalePower does that
    // itself.
    void ResetPowerScale();

    // Adds bits and never clears any; Synchronise clears them all together after sending.
    void MarkDirty(unsigned flags) { mDirty |= flags; }
    void SyncHealth(double health, double healthMax, double tempHealth);
    void SyncAbility(bool isReady, float cooldownPercent);
    void UpdateDamageState(float healthPercent);
    void UpdateOrientation();
    // Plays the clip without touching state or health.
    void ShowDeath() { PlayAnim(AnimState::Die); }

    void ClientReset();
    void ServerReset();
    // Restores full health to any hero, whereas ReviveHero acts on dead ones alone and gives half.
    void Resurrect();
    void ReviveHero();
    void Pause();
    void UnPause(int newIndex);
    bool IsPaused() const { return mState == kState::Paused; }

    kState GetState() const { return mState; }
    bool IsLoaded() const { return mIsLoaded; }
    const std::string& HeroName() const { return mName; }
    int HeroIndex() const { return mHeroIndex; }
    // Stores the number only: position, orientation and unit id each have their own update method.
    void SetHeroIndex(int index) { mHeroIndex = index; }
    RosterHero* GetRosterHero() const;
    Weapon* GetWeapon() const { return mWeapon.get(); }
    const std::string& ActiveAbilityUIName() const { return mActiveAbilityUIName; }
    void SetActiveAbilityUIName(std::string name);

    // Combat (HeroCombat.cpp).
    void Attack() override;
    void UseAbility(ActiveAbility& ability) override;
    double AdjustDamage(double damage, kDamageType type, const TargetData* td) override;
    double Damage(double damage, const TargetData* td = nullptr, bool ignoreScale = false) override;
    TempHealthNode AddTempHealth(double amount) override;
    void RemoveTempHealth(TempHealthNode node) override;
    double DamageTempHealth(double amount) override;

    /// The ability that is used by hand: the first of the list, or null.
    ActiveAbility* GetActiveAbility() const;
    // The flag may still be set when the hero falls, so health is asked as well.
    bool IsAbilityReady() const { return mIsAbilityReady && Health() > 0; }
    void SetIsAbilityReady(bool ready);
    void UpdateCooldown(float normalized, float totalTime);
    void UseActiveAbility();
    void _TriggerAbilities(AbilityTrigger type, bool fromTeam);
    void _TriggerAbilities(AbilityTrigger type, float health, bool fromTeam);
    void FireWeapon(Vec3 pos, const TargetData& td, const std::string& shotName);
    ShotUnit* ClientFire(AbilityUnit& target, int targetTeam, const std::string& shotName, Vec3 pos, bool useSpawnT);
    void ShowAbilityBanner();
    AbilityUnit* FindTargetWithMinPercentHealth(const Ability& ability, float maxPer);

    void DisplayDamage(double damage, const TargetData* td);
    void OnDamagedHeal() { HealShare(mDamagedHeal); }
    float DodgeChance(float penetration) const;
    bool TryDodge(float penetration);
    void AddTempStat(const EffectRow& effect);
    void Tap(bool isCrit);
    /// Heroes are offered every touch but have no use for one.
    void CheckTap(Vec3 /*screenPos*/) {}
    double TapDamage() const;
    std::string GetStatsLog() const;

    using OnLowHealth = Event<>;
    /// Raised by every hit or heal that leaves the hero alive but low.
    OnLowHealth LowHealth;

private:
    void ReadDesignRow(const std::string& name, int id);
    void LoadContent();
    void OnSceneLoaded();
    void StandOnSpawnPoint();
    Ref<Node> SlotSpawnT() const;
    Ref<Node> FindAnimations() const;
    void Show(bool shown);
    void CreateBody();
    void ResetMaxHealth();
    void UpdateVitals(float dt);
    void UpdateState();
    void Synchronise();
    void EnableAbilityButton(bool enable) const;
    bool HasAbilityButton() const;
    void ShowAbilityState(float cooldownPercent) const;
    void ListMusic(bool listed) const;

    void _RefreshAbilities();
    void _ResetAbilitiesCooldowns();
    void _OnAnimTriggered();
    void FireAbility(ActiveAbility& ability);
    void UseOnTargets(Ability& ability);
    std::vector<AbilityUnit*> TargetsOf(const Ability& ability);
    void HealShare(float share);
    void ReportHealth(float fraction);
    void ExpireTempStats();

    // The decisions of a computer-controlled player (HeroAI.cpp).
    void UpdateAI();
    bool WantsAbility(ActiveAbility& ability, EffectType type);

    // Null marks the unbound placeholder; IsSpawned tests exactly this.
    Ref<RosterHero> mRosterHero;
    // Key of the design row, by which RefreshDatabase finds it again.
    std::string mName;
    // Made from the design id, for example "Hero7"; the animation bundle adds "_anim".
    std::string mBundleName;
    std::string mActiveAbilityUIName;
    int mHeroIndex = 0;
    unsigned mDirty = kDirtyNone;
    float mLastNetUpdate = 0;
    // Set at the end of OnSceneLoaded. Until then the server's frame update skips the hero.
    bool mIsLoaded = false;
    bool mIsAbilityReady = false;
    // Readiness at the last ability message, kept to detect the moment it turns true.
    bool mWasAbilityReady = false;
    double mClientTempHealth = 0;
    kState mState = kState::None;
    // Valid while mState is Paused; UnPause puts it back.
    kState mStateBeforePaused = kState::None;
    // Seconds in the current state; stands still while the hero is paused.
    float mStateTime = 0;
    std::unique_ptr<UIBar> mHealthBar;
    float mCooldownPercent = 0;
    float mCooldown = 0;
    // Seconds gathered towards the next regeneration step.
    float mHeathUpdateTime = 0;
    double mHealthRegenSec = 0;
    int mHealthCategory = 0;
    float mAttackAccumulation = 0; // Seconds banked since the last attack, weighted by attack speed.
    std::unique_ptr<Weapon> mWeapon;
    // The last animation started, used to ignore repeats and sent to the other players.
    AnimState mAnimState = AnimState::None;
    UnitContent mContent;
    UnitContent mAnimContent;
    // Kept so that ListMusic can find and remove the very entry it added.
    std::shared_ptr<Quorvane::Audio::Music> mMusic;
    Ref<engine::SpriteRenderer> mSpriteRenderer;
    std::unique_ptr<GfxSpriteAnim> mAnim;
    float mAITimer = 0;
    std::list<TempStat> mTempStats; // Earliest end first.
};
