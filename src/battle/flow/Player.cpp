// A player's life and frame, and its taps.

#include "battle/flow/Player.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitMan.h"
#include "content/design/GameValues.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetPlayer.h"
#include "online/LoginOperation.h"
#include "online/MessageClient.h"
#include "profile/Inventory.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "store/ads/AdsManager.h"

namespace {

constexpr int kQuickRoundsClubRank = 10;
constexpr float kQuickRoundsFactor = 0.9f;
constexpr float kPingInterval = 1;
constexpr float kAIActionInterval = 0.2f;
constexpr float kAICritChance = 0.2f;
constexpr double kNormalTapShare = 0.15f;
constexpr double kTapsPerSecond = 5;

} // namespace

Player::Player(bool isLocal) : mIsLocal(isLocal)
{
    // Both look at this player, and the roster at the account, while they are being made.
    mUserData = std::make_shared<UserData>(*this);
    mRoster = std::make_unique<Roster>(*this);
    // Only the local player owns a camera; for the others the pointer stays null, which
    // WorldLoaded tests for.
    if (isLocal)
        mCamera = std::make_unique<GameCamera>();
    LOG_INFO(Player, "Team Index: {0} Hero slots: {1} Unit Slots: {1} SpawnID: {2}\n", mTeamIndex, kTeamSize, mSpawnID);
}

// Defined here because a unique_ptr needs the complete type to delete what it owns, and this file
// includes the roster, inventory and camera headers.
Player::~Player() = default;

void Player::Init()
{
    mInventory = std::make_unique<Inventory>(*this);
    mPowerups.clear();
    if (mIsLocal) {
        AdsManager::sOnAdStarted.Add(this, &Player::OnAdStarted);
        AdsManager::sOnAdFinished.Add(this, &Player::OnAdFinished);
    }
}

// Undoes the subscriptions made by Init, so that the static ad events don't call a player that has
// gone. For a player that isn't local there is nothing of Init's to remove.
void Player::Finish()
{
    AdsManager::sOnAdStarted.RemoveAll(this);
    AdsManager::sOnAdFinished.RemoveAll(this);
}

void Player::ClearUserData()
{
    // Data kept by the tutorial manager takes precedence, and is shared rather than copied.
    if (const auto& kept = TutorialManager::self->OldUserData()) {
        mUserData = kept;
        return;
    }
    mUserData = std::make_shared<UserData>(*this);
    if (!LoginOperation::sFirstLogin)
        TutorialManager::self->SetOldUserData(mUserData);
}

void Player::WorldLoaded()
{
    LOG_INFO(Player, "Team Index: {0}\n", mTeamIndex);
    if (mCamera)
        mCamera->WorldLoaded();
    // The exchange returns the old flag. On the first load the team is loaded; if the world loads
    // again without an unload between, the heroes exist already and are only put back in place.
    if (std::exchange(mIsWorldLoaded, true)) {
        for (const auto& hero : SpawnedHeroes()) {
            if (hero->IsLoaded())
                hero->ResetPos();
        }
    } else if (!IsAI() || !IsInMatch()) {
        LoadTeam(true, true);
    }
}

void Player::WorldUnloaded()
{
    // Clearing the flag stops FrameUpdate and makes the next WorldLoaded load the team afresh.
    mIsWorldLoaded = false;
    DestroyUnits();
}

// Does nothing until the world is in. The local client's work comes first; then an AI player acts,
// or a human one is pinged where the battle is hosted but not shown.
void Player::FrameUpdate()
{
    if (!mIsWorldLoaded)
        return;
    if (mNetPlayer && mNetPlayer->IsLocalPlayer())
        _ClientFrameUpdate();
    if (IsAI())
        UpdateAI();
    else if (HostsBattle() && !ShowsBattle())
        UpdatePing();
}

void Player::_ClientFrameUpdate()
{
    UpdatePowerups();
    mCamera->FrameUpdate();
    mUserData->ClientFrameUpdate();
}

void Player::UpdatePing()
{
    const auto now = static_cast<float>(Time::UnscaledNow());
    // Pings start only after the first sync and come at most once a second. Unscaled time keeps
    // them going when the game clock is slowed or paused.
    if (mNetPlayer && mNetPlayer->InitialSync() && now > mNextPingTime) {
        mNetPlayer->Ping();
        mNextPingTime = now + kPingInterval;
    }
}

void Player::UpdateAI()
{
    mAITapTimer -= Time::Delta();
    if (mAITapTimer > 0)
        return;
    // The timer is set rather than added to, so a long frame leads to one action and not a burst.
    // At 0.2 s that is at most five actions a second.
    mAITapTimer = kAIActionInterval;
    // Using a shot takes the place of the tap. Otherwise about one tap in five is a critical one.
    if (!InteractWithShot() && Level::self->EnemyUnit())
        Tap(Random::Value() < kAICritChance);
}

// Own shots are tried before enemy shots. Each shot this player's net player can see gets its own
// roll, and the first success ends the search, so one call uses at most one shot.
bool Player::InteractWithShot()
{
    for (const Unit::kType type : {Unit::kType::Shot, Unit::kType::EnemyShot}) {
        for (const auto& shot : UnitMan::self->UnitsOf<ShotUnit>(type)) {
            const bool watched = std::ranges::count(shot->ClientNetPlayers(), mNetPlayer) > 0;
            if (watched && Random::Value() < kInteractAIChance) {
                shot->Interacted(1, true);
                return true;
            }
        }
    }
    return false;
}

void Player::RefreshDatabase()
{
    mRoster->RefreshDatabase();
    for (const auto& hero : SpawnedHeroes())
        hero->RefreshDatabase();
}

// The set is taken as the whole truth: a feature missing from it is switched off, not left as it
// was.
void Player::RefreshFeatures(const std::set<AccountFeature>& features)
{
    LOG_INFO(Player, "Resetting features");
    const bool localConsole = features.contains(AccountFeature::EnableLocalConsole);
    const bool remoteLogging = features.contains(AccountFeature::EnableRemoteLogging);
    if (localConsole)
        LOG_INFO(Player, "Enabling local console");
    if (remoteLogging)
        LOG_INFO(Player, "Enabling remote console");
    if (features.contains(AccountFeature::EnableSubscriptionPurchases))
        LOG_INFO(Player, "Subscription purchases enabled");

    if (localConsole)
        Game::self->EnableConsole();
    else
        Game::self->DisableConsole();
    // Remote logging needs both the feature and an account without the COPPA restriction.
    MessageClient::self->SetRemoteLogging(remoteLogging && !GameValues::self->m_IsCoppaRestricted);
}

// Needs a net player to be set, since the AI mark lives there and IsAI reads it back.
void Player::ConvertToAI()
{
    mNetPlayer->SetIsAI(true);
    PlayerMan::self->SetIsAIAdded(true);
}

// Paired with ReturnToSinglePlayer, which must resume the powerups with the same flag that
// suspends them here.
void Player::PrepareForMultiplayer()
{
    SuspendPowerups(Powerup::kSuspendFlags::Multiplayer);
    for (const auto& hero : SpawnedHeroes())
        hero->GetRosterHero()->PrepareForMultiplayer();
}

void Player::ReturnToSinglePlayer()
{
    ResumePowerups(Powerup::kSuspendFlags::Multiplayer);
    for (const auto& hero : SpawnedHeroes()) {
        hero->GetRosterHero()->ReturnToSinglePlayer();
        // The panel is told after the roster hero has changed back, so it shows the single-player
        // figures.
        if (GamePanel::self)
            GamePanel::self->_TeamUpdateHero(hero->GetRosterHero(), hero->HeroIndex());
    }
}

NetPlayer* Player::GetNetPlayer() const
{
    return mNetPlayer.Get();
}

void Player::SetNetPlayer(NetPlayer* netPlayer)
{
    mNetPlayer = netPlayer;
    // IsAI reads the pointer just stored, so it answers for the new net player. Passing null is
    // fine, as IsAI is then false.
    if (IsAI())
        mNetPlayer->SetInitialSync(true);
}

bool Player::IsAI() const
{
    return mNetPlayer && mNetPlayer->IsAI();
}

void Player::SetTeamIndex(int teamIndex)
{
    mTeamIndex = teamIndex;
    LOG_INFO(Player, "Team Index: {0}", teamIndex);
    // The heroes renew their ids after the new index is stored.
    for (const auto& hero : SpawnedHeroes())
        hero->UpdateUnitId();
}

int Player::GetLocalTeamIndex() const
{
    // Gives the place relative to the local player, who is at 0. The mask wraps negative
    // differences, which works only while kTeamMax is a power of two: with 4, team 1 seen from
    // team 3 is -2 & 3, or 2.
    return (mTeamIndex - ThePlayer().TeamIndex()) & (PlayerMan::kTeamMax - 1);
}

bool Player::IsReady() const
{
    // An AI player never presses the boss button, so it always counts as ready.
    return mIsReadyForBoss || IsAI();
}

void Player::SetIsReady(bool ready)
{
    mIsReadyForBoss = ready;
    if (mIsLocal && GamePanel::self)
        GamePanel::self->RefreshFightBossBut();
}

float Player::RoundDelayFactor() const
{
    // From rank 10 the delay is a tenth shorter: a factor of 2 becomes 1.8.
    return mUserData->GuildVIPRank() >= kQuickRoundsClubRank ? mRoundDelayFactor * kQuickRoundsFactor
                                                             : mRoundDelayFactor;
}

void Player::SetPassiveModifier(float factor)
{
    mPassiveModifier = factor;
    // Run after the factor is stored, so the combat stats are worked out anew whenever it changes.
    mRoster->CalcAllRosterCombatStats();
}

// Deals no damage itself but passes the tap to the net player; without one the tap is dropped. The
// damage is done in PerformTap.
void Player::Tap(bool isCrit)
{
    if (mNetPlayer)
        mNetPlayer->Tap(isCrit);
}

void Player::PerformTap(bool isCrit)
{
    Enemy* enemy = Level::self ? Level::self->EnemyUnit() : nullptr;
    if (!enemy || !enemy->IsLoaded())
        return;
    TargetData hit;
    hit.mDamage = CalcTapDamage(isCrit);
    hit.mDamageType = kDamageType::Physical;
    // The hit may kill the opponent and make the level drop its pointer. This reference keeps the
    // object alive until TryDamage has returned.
    const auto held = enemy->shared_from_this();
    enemy->TryDamage(hit);
    for (const auto& hero : SpawnedHeroes())
        hero->Tap(isCrit);
}

double Player::_CalcTeamTapDamage() const
{
    // The base lets a team without heroes do some damage. Heroes worth 10 and 20 give 35 in single
    // play and 31 in a match.
    double damage = IsInMatch() ? 1 : 5;
    for (const auto& hero : SpawnedHeroes())
        damage += hero->TapDamage();
    return damage;
}

double Player::CalcTapDamage(bool isCrit) const
{
    // TapDamage is the critical figure and an ordinary tap is a share of it: 200 on a critical tap
    // means about 30 on a normal one.
    return isCrit ? TapDamage() : TapDamage() * kNormalTapShare;
}

double Player::CalcTeamPassiveDamage() const
{
    double damage = 0;
    for (const auto& hero : SpawnedHeroes())
        damage += hero->GetRosterHero()->AutoDPS();
    return damage;
}

double Player::CalcActiveDPS() const
{
    // Assumes five taps a second at the full critical figure. With 100 tap damage and 50 passive,
    // that is 550.
    return kTapsPerSecond * TapDamage() + CalcTeamPassiveDamage();
}

double Player::GoldFarm(double time, int rnd, bool includeTapDamage) const
{
    const double dps = includeTapDamage ? CalcActiveDPS() : CalcTeamPassiveDamage();
    // At least one second is reckoned per grunt, however strong the team. With 90 health and 10
    // damage a second it comes to 10 seconds, so 60 seconds of farming pay six rewards.
    const int secondsPerGrunt = std::max(1, ToInt(Level::self->CalcHealth(rnd, false) / dps + 1));
    return Level::self->GruntGoldReward() * (time / secondsPerGrunt);
}

double Player::GetTeamPowerLevel() const
{
    double power = 0;
    // A team slot may be empty and hold null, which adds nothing.
    for (RosterHero* hero : mRoster->GetSelectedTeam()->HeroList())
        power += hero ? hero->GetPower() : 0;
    return power;
}

// Besides returning averages, this changes the heroes: passives are cleared and each is raised to
// its highest level with its power scale reset. That must come before GetPower is read, or the
// average would reflect the old state.
void Player::GetMPAvgHeroStats(int& avgLevel, double& avgPower)
{
    ClearPassives();
    mRoster->CalcTotalRosterBonuses(ManagerClient::self ? ManagerClient::self->TotalHeroLevels() : 0);

    int levels = 0;
    double power = 0;
    for (const auto& hero : SpawnedHeroes()) {
        RosterHero& record = *hero->GetRosterHero();
        record.SetLevel(record.HighestLevel());
        hero->ResetPowerScale();
        hero->ServerReset();
        power += record.GetPower();
        levels += std::max(record.HighestLevel(), 1);
    }
    // Divides by the team size and not by the heroes spawned, so empty slots lower both averages.
    // The level is a whole number, and its fraction is cut off.
    avgLevel = levels / kTeamSize;
    avgPower = power / kTeamSize;
    Log::Warning(Format("Average: lvl {0} pwr {1}", avgLevel, avgPower));
}

// Brings the heroes to a common level and power, such as the averages from GetMPAvgHeroStats. The
// owner loses its passives like the others but keeps its own levels and power.
void Player::ScaleRoster(const Player* owner, int level, double power)
{
    ClearPassives();
    if (owner == this)
        return;
    for (const auto& hero : SpawnedHeroes()) {
        hero->GetRosterHero()->SetLevel(level);
        hero->ScalePower(power);
    }
}
