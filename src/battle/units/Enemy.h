#pragma once

#include "app/LogCaller.h"
#include "app/Prelude.h"
#include "battle/units/AbilityUnit.h"
#include "battle/units/UnitContent.h"
#include "battle/units/UnitStates.h"
#include "content/FileMan.h"

#include <optional>

namespace engine {
class SpriteRenderer;
}
class IndicatorSystem;
class NetEnemy;
class ShotUnit;
class Weapon;
struct EffectRow;

/// The round's opponent, a grunt or a boss. Its networked twin makes it and owns the values that clients see.
class Enemy : public AbilityUnit {
public:
    using kState = EnemyState;

    static constexpr int BOSS_TIMER_TOTAL_SECONDS = 45;

    Enemy();
    ~Enemy() override;

    // Loading and assembly (EnemyAssembly.cpp).
    virtual void Init(Node& objT, NetEnemy& netEnemy);
    /// Readies the standing enemy for another round.
    virtual void InitSameEnemy();
    bool IsLoaded() const;

    // State and display (Enemy.cpp).
    void ServerFrameUpdate() override;
    void ClientFrameUpdate() override;
    void ResetPos() override;
    void OnFSMStateEnter(const std::string& stateName) override;
    GfxSpriteAnim* GetGfxSpriteAnim() const override { return mAnim.get(); }
    void SetColor(Color color) override;
    double Health() const override;
    void SetHealth(double health) override;
    double MaxHealth() const override;
    void SetMaxHealth(double maxHealth) override;
    Ref<Node> GetSpawnT() const override;
    bool IsFinished() const override { return mState == kState::Finish; }
    int NetUnitId() const override { return -1; }
    TempHealthNode AddTempHealth(double amount) override;
    void RemoveTempHealth(TempHealthNode node) override;
    double DamageTempHealth(double amount) override;
    virtual void SetState(kState state);

    kState GetState() const { return mState; }
    bool IsBoss() const { return mIsBoss; }
    bool IsMultiplayerBoss() const { return mIsMultiplayerBoss; }
    int DBId() const { return mId; }
    double GoldReward() const { return mGoldReward; }
    float DodgePenetration() const { return mDodgePenetration; }

    /// The index of the team that the enemy faces.
    int Facing() const;
    void SetFacing(int teamIndex);
    void UpdateFacing();
    std::string FindFacingAnim(const std::string& animName, bool& flip) const;
    void PlayClientAnim(const std::string& animName, bool isLoop, float scaleFPS);
    void SetPlayerTaunt(Player& player);
    void RemovePlayerTaunt(const Player& player);

    void AddActiveWeaknessIndicator(Vec3 pos, float duration);
    /// True while a tap is critical.
    bool CheckWeaknessIndicators(Vec3 pos) const;

    // Combat (EnemyCombat.cpp).
    double AdjustDamage(double damage, kDamageType type, const TargetData* td) override;
    double Damage(double damage, const TargetData* td = nullptr, bool ignoreScale = false) override;
    void SetInvulnerable(float value) override;
    void OnAnimAction(const std::string& animName, bool isLoop, float scaleFPS) override;
    void OnAbilityAction(ActiveAbility* ability, AbilityTargets facingTargetOverride) override;

    /// A boss's base attack damage at a round, and at the current one (0 unless the opponent is a boss).
    static double CalcDamage(int round, float monsterAttack, bool isMultiplayer);
    double CalcDamage() const;
    double GetBossDamage();
    float GetAttackControl(int num) const;
    void ApplyPassiveStat(const EffectRow& effect, bool isDone);
    ShotUnit* ClientFire(AbilityUnit& unit, const std::string& shotName, Vec3 pos, int targetTeam, bool useSpawnPoint);
    void SetShotOffset(Vec3 pos);
    void SetShotPos(Vec3 pos);
    void FreezeTime();
    /// A tap leaves no mark on the enemy itself.
    void PlayHit(bool /*isCrit*/) {}

private:
    class SpawnOperation;

    void LoadContent();
    bool OnBundle(FileMan::Bundle& bundle);
    void OnSceneLoaded();
    bool ReInit(FileMan::Bundle& bundle);
    bool ReInit();
    Ref<Node> FindPart(UnitPart part) const;
    // Shares of the assembly and of its re-use; `caller` is the "Class::Method" that their errors name.
    Ref<Node> ClonePart(UnitPart part, std::string_view label, LogCaller caller);
    bool CreateData(LogCaller caller);
    bool CreateGraph(LogCaller caller);
    bool CreateBody(LogCaller caller);
    void ReadBossRow(LogCaller caller);
    void ResetForRound(LogCaller caller);
    void CreateAnimation();

    void OnDeath();
    bool IsDeadOrFinished() const { return mState == kState::Dead || mState == kState::Finish; }
    void SuspendGraph(bool suspend);
    void TurnFromDeadTeam();
    int RelativeFacing() const;
    void PlayFacingAnim(const std::string& animName, bool isLoop, float scaleFPS);
    void PublishTempHealth();

    void _OnAnimTriggered();
    /// `caller` is the "Class::Method" that its warnings name.
    void ShowDamage(double damage, kDamageType type, LogCaller caller) const;
    TargetData Aim(AbilityUnit& unit, int targetTeam, bool useSpawnT);
    bool UseOnTarget(ActiveAbility& ability, AbilityUnit& unit, AbilityTargets flags);
    ShotUnit* _Fire(AbilityUnit& unit, const std::string& shotName, Ability& ability, int targetTeam);

    std::string mDataName; // "Boss12" or "Grunt3": the content folder and the bundle.
    Ref<NetEnemy> mNetEnemy;
    float mBossHealthScale = 1;
    float mDodgePenetration = 0;
    float mPhysicalResist = 0;
    float mMagicResist = 0;
    float mPhysicalPenetration = 0;
    float mMagicPenetration = 0;
    double mGoldReward = 0;
    Ref<Node> mBodyT;
    std::optional<Color> mSpriteColor; // A tint asked for before there was a sprite.
    Ref<engine::SpriteRenderer> mSpriteRenderer;
    std::unique_ptr<GfxSpriteAnim> mAnim;
    Vec3 mAnimShotOffset{};
    std::unique_ptr<Weapon> mWeapon;
    Vec3 mShotOffset{};
    std::unique_ptr<IndicatorSystem> mIndicatorSystem;
    float mFacingTime = 0;
    int mAnimFacing = -1;
    float mClientAnimPercent = 0;
    bool mIsTurning = false;
    std::string mClientAnimName;
    bool mClientAnimIsLoop = false;
    float mClientAnimScaleFPS = 1;
    float mPhysicalResistRating = 0;
    float mMagicResistRating = 0;
    std::array<float, 4> mAttackControl{1, 1, 1, 1};
    float mEnrageTimer = 0;
    float mEnrageBonus = 1;
    double mBossDamage = 0;
    UnitContent mContent;
    int mId = 0;
    bool mIsBoss = false;
    bool mIsMultiplayerBoss = false;
    bool mIsAssembled = false;
    kState mState = kState::None;
    Ref<Player> mTauntingPlayer;
};
