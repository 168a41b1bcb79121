#pragma once

#include "app/Prelude.h"
#include "battle/flow/Powerup.h"
#include "battle/units/AbilityTypes.h"
#include "battle/units/UnitStates.h"
#include "content/design/SQL.h"
#include "profile/RewardSource.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GameCamera;
class Hero;
class Inventory;
class NetPlayer;
class Roster;
class RosterHero;
class UILinkText;
class UIPopup;
class UserData;
class WebRequest;
struct TargetData;

namespace engine {
class Text;
}
namespace Quorvane::Ads {
class IAdService;
}

/// One participant of the battle, local, remote or played by the computer: an account and five hero slots.
class Player : public Tracked, public std::enable_shared_from_this<Player> {
public:
    enum class kPowerupSource { Inventory, BossAd, Fairy, PrestigeAd };
    /// Bits: the reasons for which all sound is muted.
    enum class kAudioPause : std::uint32_t { None = 0, Ad = 1, Coin = 2 };

    static constexpr int kTeamSize = 5;
    static constexpr float kInteractAIChance = 0.1f;
    static constexpr int kMaxDailyFairyGems = 50;
    static constexpr float kAdChance = 0.3f;

    /// The team on the field, by slot; an empty slot is null.
    using HeroSlots = std::array<std::shared_ptr<Hero>, kTeamSize>;
    /// Either entry may be null.
    using HeroPair = std::array<Hero*, 2>;

    /// The player, the round of the prestige and how far it beats the earlier record.
    using OnPrestige = Event<Player*, int, int>;
    /// The player and the id of a powerup that was started (not extended).
    using OnPowerup = Event<Player*, int, kPowerupSource>;
    using OnHeroLeveledUp = Event<RosterHero*>;
    using OnTeamLoadedHandler = Event<>;
    using OnPrestigeReviewPopop_Created = Event<UIPopup*>;

    static inline OnPrestige sOnPrestige;
    static inline OnPowerup sOnPowerup;

    OnPrestige Prestiged;
    OnHeroLeveledUp HeroLeveledUp;
    OnTeamLoadedHandler TeamLoadedEvent;
    OnPrestigeReviewPopop_Created PrestigeReviewPopup_Created;

    /// A player is always owned by a `shared_ptr`; `PlayerMan::AddPlayer` makes them.
    explicit Player(bool isLocal);
    ~Player();

    void Init();
    void Finish();
    void ClearUserData();
    void WorldLoaded();
    void WorldUnloaded();
    void DestroyUnits();
    void FrameUpdate();
    void RefreshDatabase();
    void RefreshFeatures(const std::set<AccountFeature>& features);
    void ConvertToAI();
    void PrepareForMultiplayer();
    void ReturnToSinglePlayer();

    UserData* GetUserData() const { return mUserData.get(); }
    const std::shared_ptr<UserData>& SharedUserData() const { return mUserData; }
    Roster* GetRoster() const { return mRoster.get(); }
    Inventory* GetInventory() const { return mInventory.get(); }
    NetPlayer* GetNetPlayer() const;
    void SetNetPlayer(NetPlayer* netPlayer);
    bool IsLocal() const { return mIsLocal; }
    bool IsLoaded() const { return mIsLoaded; }
    bool IsAI() const;
    int TeamIndex() const { return mTeamIndex; }
    void SetTeamIndex(int teamIndex);
    /// The team's place, 0 to 3, as seen from the local player.
    int GetLocalTeamIndex() const;
    int NetId() const { return mNetId; }
    void SetNetId(int netId) { mNetId = netId; }
    /// Whether the player wants to fight the next boss.
    bool IsReady() const;
    void SetIsReady(bool ready);
    bool IsTeamDead() const { return mIsTeamDead; }
    void SetIsTeamDead(bool dead) { mIsTeamDead = dead; }
    float RoundDelayFactor() const;
    void SetRoundDelayFactor(float factor) { mRoundDelayFactor = factor; }
    float CooldownModifier() const { return mCooldownModifier; }
    void SetCooldownModifier(float factor) { mCooldownModifier = factor; }
    float PassiveModifier() const { return mPassiveModifier; }
    void SetPassiveModifier(float factor);

    // The team on the field.

    const HeroSlots& Units() const { return mHeroes; }
    /// The occupied slots in order. It is a copy, so the team may change while it is walked.
    std::vector<std::shared_ptr<Hero>> SpawnedHeroes() const;
    /// Null for an empty slot and for an index that names no slot.
    Hero* GetHero(int index) const;
    Hero* FindHero(const RosterHero* rosterHero) const;
    void LoadTeam(bool refreshAbilities, bool resetAbilities);
    /// A null hero empties the slot.
    void LoadHero(RosterHero* rosterHero, int index);
    void TeamChanged(bool refreshAbilities, bool resetAbilities);
    void GearChanged();
    void Refresh(bool setLevel, bool refreshAbilities, bool resetAbilities);
    void ClearPassives();
    void ResetTeam();
    void OnHeroesSwapped(int index, int swapIndex);
    void LockHero(int id);
    void RemoveHero(int id);
    void RemoveHeroAtIndex(int index);
    void ToggleHeroObj(int index, bool active);
    void UpdateAfterLockHero();

    // Team queries. `isEnemy` says that the enemy is choosing, from whom stealthed heroes hide.

    double TeamHealth() const;
    double MaxTeamHealth() const;
    Hero* GetRandomHero(bool isEnemy) const;
    Hero* FindHeroWithMostHealth(bool isEnemy) const;
    Hero* FindHeroWithLeastHealth(bool isEnemy) const;
    Hero* FindHeroWithMinPercentHealth() const;
    Hero* FindHeroCenterToOutside(bool isEnemy) const;
    HeroPair FindHeroesOutsideToCenter(bool isEnemy) const;
    HeroPair FindHeroesAdjacentToHero(const Hero* hero, bool isEnemy) const;
    HeroPair FindDeadHeroesAdjacentToHero(const Hero* hero, bool isEnemy) const;
    void AddTaunt(Hero* hero);
    void RemoveTaunt(Hero* hero);
    Hero* GetTaunt(bool isEnemy) const;
    std::string GetUnitString() const;
    std::string GetPlayerStatLog() const;

    // Abilities.

    void TriggerAllAbilities(AbilityTrigger type);
    void TriggerTeamAbilities(const Hero* hero, AbilityTrigger type);
    void TriggerTeamAbilities(const Hero* hero, AbilityTrigger type, float health);
    void UseActiveHeroAbility(int heroIndex);
    void UpdateActiveAbilityTimers(float displacement);

    // Relays of a hero's state to the side that shows it. Each ignores a slot without a hero.

    void UpdateHeroState(int index, HeroState state);
    void UpdateHeroAnim(int index, HeroAnimState state);
    void UpdateHeroLevel(int index, int level);
    void HeroDamage(int index, double damage, const TargetData* td);
    void HeroHealthSync(int index, double health, double healthMax, double healthTemp);
    void HeroAbilitySync(int index, bool isReady, float cooldown);
    void HeroAbilityNameSync(int index, const std::string& name);
    void HeroDodge(int index);
    void FlushHeroData();

    // Taps and damage figures.

    void Tap(bool isCrit);
    /// The host's side of a tap.
    void PerformTap(bool isCrit);
    double TapDamage() const { return _CalcTeamTapDamage(); }
    double CalcTapDamage(bool isCrit) const;
    double CalcTeamPassiveDamage() const;
    double CalcActiveDPS() const;
    /// The gold of `time` seconds of farming the grunts of a round.
    double GoldFarm(double time, int rnd, bool includeTapDamage) const;
    double GetTeamPowerLevel() const;
    void GetMPAvgHeroStats(int& avgLevel, double& avgPower);
    void ScaleRoster(const Player* owner, int level, double power);

    // Gold, gems and hero levels.

    double Gold() const;
    /// Throws the gold as coins; each reaches the account through `AddClientGold`.
    void AddGold(double gold, Vec3 startPos, int coinCount, bool addBonus);
    /// Returns the amount after the offline bonuses.
    double AddOfflineGold(double gold, Vec3 startPos, int coinCount);
    void AddClientGold(double gold);
    void OnFairyGems(int gems, Vec3 pos);
    void AddClientGems(int gems, RewardSource source);
    /// How many of the next `levelUpCount` levels the gold buys, and what they cost together.
    int CalcLevelUps(const RosterHero* hero, int levelUpCount, double& goldCost) const;
    void BuyLevels(int heroId, int count);

    // Prestige and rewards.

    /// Opens the review popup, which asks the server.
    void Prestige();
    void PerformPrestige(const Json& data);
    /// A null JSON value leaves its section out.
    void PopulateRewardPopup(const Json& rewardsData, const Json& bonusData, const Json& rankData,
                             const std::string& templateName);
    void GiveFairyReward(Ref<Node> rewardAnchor);

    // Powerups.

    void AddStartupPowerup(int id, int duration);
    void ResumePowerup(int id, float duration);
    /// Asks the server to spend owned powerups. False when nothing was sent.
    bool RequestActivatePowerups(const std::vector<int>& ids);
    void ActivatePowerup(int id, kPowerupSource source, Ref<Node> rewardAnchor = {});
    void ActivatePowerup(const SQL::Powerups& values, kPowerupSource source, Ref<Node> rewardAnchor = {});
    /// Suspended powerups count too.
    Powerup* FindActivePowerupOfType(int typeId) const;
    void DeactivatePowerup(Powerup* powerup);
    void SuspendPowerups(Powerup::kSuspendFlags flag);
    void ResumePowerups(Powerup::kSuspendFlags flag);
    void TogglePowerupSuspension();
    void PauseAudio(kAudioPause flag);
    void UnpauseAudio(kAudioPause flag);

private:
    void _ClientFrameUpdate();
    void UpdatePing();
    void UpdateAI();
    bool InteractWithShot();

    Routine _LoadTeam(bool refreshAbilities, bool resetAbilities);
    Routine _LoadHero(Ref<RosterHero> rosterHero, int index);
    Ref<Node> SlotSpawnT(int index) const;
    void BenchHero(int index);
    void EmptySlot(int index);
    std::shared_ptr<Hero> SummonHero(RosterHero& rosterHero, int index, Vec3 pos);
    void ShowHeroControls(Hero& hero, int index) const;
    void MoveToSlot(Hero* hero, int index);
    void LogSlots(const char* when) const;

    double _CalcTeamTapDamage() const;
    void ThrowGold(double amount, Vec3 startPos, int coinCount);

    void _SetupPrestigePopup(UIPopup& popup) const;
    void _OnPrestigeButton(const std::string& name);
    void _OnPrestigeWeb(const WebRequest& request);
    static void _OnPrestigeLink(UILinkText& linkText, Text& t);
    void ResetProgress();
    void LockPrestige();
    void RecordPrestige(int round);
    void _RewardsData(UIPopup& popup, const Json& rewards) const;
    static void _BonusData(UIPopup& popup, const Json& bonus);
    static void _RankData(UIPopup& popup, const Json& rank);

    void OfferFairyAd(Ref<Node> rewardAnchor);
    void FairyPopupCallback(const std::string& name, Ref<Node> rewardAnchor);
    void OnFairyAdVerify(const std::vector<std::uint32_t>& errors, Ref<Node> rewardAnchor);

    /// A copy, so that a powerup may end while it is walked.
    std::vector<std::shared_ptr<Powerup>> Powerups() const;
    void UpdatePowerups();
    void SuspendIfBusy(Powerup& powerup);
    void SpendOwnedPowerup(int id);
    void OnActivatePowerupsCallback(const WebRequest& request);
    void OnAdStarted(Quorvane::Ads::IAdService& sender);
    void OnAdFinished(Quorvane::Ads::IAdService& sender, bool rewardPlayer);

    static inline int sNextSpawnID = 0;

    const bool mIsLocal;
    const int mSpawnID = sNextSpawnID++;
    int mTeamIndex = -1;
    int mNetId = -1;
    bool mIsReadyForBoss = false;
    bool mIsLoaded = false;
    bool mIsWorldLoaded = false;
    bool mIsTeamDead = false;
    float mAITapTimer = 0;
    float mNextPingTime = 0;
    float mRoundDelayFactor = 1;
    float mCooldownModifier = 1;
    float mPassiveModifier = 1;
    std::uint32_t mAudioPause = 0;

    Ref<NetPlayer> mNetPlayer;
    std::shared_ptr<UserData> mUserData;
    std::unique_ptr<Roster> mRoster;
    std::unique_ptr<Inventory> mInventory;
    std::unique_ptr<GameCamera> mCamera;

    HeroSlots mHeroes;
    std::map<int, std::shared_ptr<Hero>> mHeroCache; ///< Every living hero of this player, benched ones too, by id.
    std::vector<Ref<Hero>> mTauntingHeroes;
    int mFieldGeneration = 0; ///< Counts `DestroyUnits`, so that a load begun before it gives up.

    OrderedMap<int, std::shared_ptr<Powerup>> mPowerups;
    std::optional<std::vector<int>> mQueuedPowerups; ///< The ids of the activation request in flight.
    std::vector<StartupPowerup> mStartupPowerups;
    std::optional<SQL::Powerups> mPendingAdReward;
};
