/*
 * Carries a hero from its roster entry to a unit on the field and runs it there until it is
 * destructed. Spawn binds the roster hero, LoadContent fetches the bundles, and OnSceneLoaded
 * builds nodes, animation and weapon before it registers the unit. From then on ServerFrameUpdate
 * advances health, state and computer decisions, while setters collect changes in mDirty for
 * Synchronise to send through the player. SyncHealth and SyncAbility take such values in on the
 * receiving side. State and animation lean on each other: an attack or ability state lasts as long
 * as its clip plays.
 */
#include "battle/units/Hero.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Field.h"
#include "battle/units/Numeric.h"
#include "battle/units/UnitMan.h"
#include "battle/units/Weapon.h"
#include "content/FileMan.h"
#include "content/design/HeroValues.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/NetPlayer.h"
#include "profile/Roster.h"
#include "screens/battle/GamePanel.h"
#include "ui/Gfx.h"
#include "ui/GfxSpriteAnim.h"
#include "ui/widgets/Bars.h"

namespace {

constexpr int kLocalTeamOrder = 21;
constexpr int kOtherTeamOrder = -10;
// Seconds of idling before an automatic attack at attack speed 1; UpdateState divides it by
// mAttackSpeed.
constexpr float kAttackInterval = 2;

} // namespace

std::shared_ptr<Hero> Hero::Spawn(const std::string& name, int heroIndex, Player& player)
{
    RosterHero* rosterHero = player.GetRoster()->FindHero(name);
    if (!rosterHero)
        return nullptr;
    // The hero must be owned by a shared_ptr before Init, because OnSceneLoaded registers it with
    // shared_from_this.
    auto hero = std::make_shared<Hero>();
    hero->Init(*rosterHero, heroIndex, player);
    rosterHero->ClearTempStats();
    return hero;
}

bool Hero::IsSpawned(const Hero* hero)
{
    return hero && hero->mRosterHero;
}

// Null, a unit of another class and the placeholder of an empty slot all give null, so callers
// need one check only.
Hero* Hero::AsSpawned(Unit* unit)
{
    auto* hero = dynamic_cast<Hero*>(unit);
    return IsSpawned(hero) ? hero : nullptr;
}

Hero::Hero() : AbilityUnit(nullptr, kType::Player) {}

Hero::~Hero() = default;

// The roster hero and player are set first because the steps below read them: ReadDesignRow takes
// the maximum health from the roster on the server, and SetHealth then fills up to it.
void Hero::Init(RosterHero& rosterHero, int heroIndex, Player& player)
{
    mRosterHero = &rosterHero;
    mHeroIndex = heroIndex;
    mPlayer = &player;
    ReadDesignRow(rosterHero.Values().Name, rosterHero.Id());
    SetHealth(MaxHealth());
    UpdateUnitId();
    // Marks everything, so that the first Synchronise sends the complete hero.
    if (Field::IsServer())
        MarkDirty(kDirtyAll);
    LoadContent();
}

void Hero::ReadDesignRow(const std::string& name, int id)
{
    mName = name;
    mBundleName = Format("Hero{0}", id);
    GearChanged();
}

// Ids count down from kFixedHeroBase, one block of kTeamSize per team: hero 2 of team 1 gets the
// base less kTeamSize less 2. Blocks stay apart as long as the hero index is below kTeamSize.
void Hero::UpdateUnitId()
{
    // Without a team the formula would wrap around into the ids of enemies and shots.
    if (mPlayer && mPlayer->TeamIndex() >= 0 && UnitMan::self)
        UnitMan::self->SetUnitId(*this,
                                 UnitMan::kFixedHeroBase - Player::kTeamSize * mPlayer->TeamIndex() - mHeroIndex);
}

// Packaged content goes straight to placing. Otherwise the animation bundle is loaded first and
// the hero's own bundle after it, so that both have reported before OnSceneLoaded looks for
// templates.
void Hero::LoadContent()
{
    mContent = UnitContent::OfHero(mBundleName);
    mAnimContent = UnitContent::OfHeroAnimations(mBundleName);
    const auto place = [this] { Field::WhenSceneLoaded(this, [this] { OnSceneLoaded(); }); };
    if (mContent.IsPackaged())
        return place();

    // The hero may have died or lost its player or connection during the download; it is then not
    // placed. The lambda holds copies of its captures because it runs after LoadContent has
    // returned.
    const auto onBundle = Guard(this, [this, place](FileMan::Bundle& bundle) {
        if (IsDead() || !mPlayer || !mPlayer->GetNetPlayer())
            return;
        mContent.SetBundle(bundle.mAssetBundle);
        place();
    });
    FileMan::self->LoadBundle(mBundleName + "_anim", Guard(this, [this, onBundle](FileMan::Bundle& bundle) {
                                  mAnimContent.SetBundle(bundle.mAssetBundle);
                                  FileMan::self->LoadBundle(mBundleName, onBundle);
                              }));
}

void Hero::OnSceneLoaded()
{
    // Asked again here, since waiting for the scene gives the hero time to die or lose its player.
    if (IsDead() || !mPlayer)
        return;
    const Ref<Node> data = mContent.Find("Data");
    const Ref<Node> obj = mContent.Find("Obj");
    // Leaving here keeps mIsLoaded false, so ServerFrameUpdate goes on ignoring the hero.
    if (!data || !obj)
        return LOG_ERROR(Hero, "Missing template {0}{1}", mContent.Path(), data ? "Obj" : "Data");

    SetT(obj->Clone());
    SetName(mBundleName);
    const Ref<Node> dataObj = data->Clone(mT);
    dataObj->SetName(data->Name());
    mData = dataObj->Get<UnitData>();
    mMusic = mContent.Find<Music>("Music");
    ListMusic(true);

    StandOnSpawnPoint();
    CreateBody();
    if (mPlayer->IsLocal()) {
        mUIT = Gfx::Load("UI/Game/Hero");
        mHealthBar = std::make_unique<UIBar>();
        mHealthBar->Init(mUIT, "HeroHealthBar");
    }
    if (Field::IsServer()) {
        mRosterHero->ClearPassiveStats();
        _RefreshAbilities();
        _ResetAbilitiesCooldowns();
    }
    // On the server this recomputes the maximum health, so the refill has to follow it.
    SetLevel(mRosterHero->Level());
    SetHealth(MaxHealth());
    mWeapon = std::make_unique<Weapon>(kType::Shot, Data());
    UnitMan::self->Add(shared_from_this());

    // A hero can be benched while its bundles are still on their way.
    const bool isBenched = IsPaused();
    // Forced, because Refresh may have set Idle before there was an mAnim to play it. The call
    // also overwrites Paused, which is why the benched flag is read before it and Pause is
    // repeated after it; that second Pause also hides the nodes just made.
    SetState(kState::Idle, true);
    mIsLoaded = true;
    if (isBenched)
        Pause();
}

// Uses the team index as seen by the local player, so the same hero can stand at different spawn
// points on different machines. Null without a world, a player or a spawn point.
Ref<Node> Hero::SlotSpawnT() const
{
    return World::self && mPlayer ? World::self->GetTeamSpawnTOrNull(mPlayer->GetLocalTeamIndex(), mHeroIndex)
                                  : nullptr;
}

void Hero::StandOnSpawnPoint()
{
    const Ref<Node> spawnT = SlotSpawnT();
    // The hero becomes a sibling of its spawn point, or a child of the unit root when there is
    // none.
    mT->SetParent(spawnT ? spawnT->Parent() : UnitMan::self->RootT(), Keep::Local);
    if (spawnT)
        mT->SetPosition(spawnT->Position());
    SetRot(0);
    SetScale(Vec3(kLocalScale));
    Gfx::Load("Units/Heroes/Shadow", mT);
}

void Hero::CreateBody()
{
    mSpriteRenderer = mT->GetInChildren<SpriteRenderer>();
    mSpriteRenderer->SetSortingOrder(mPlayer->GetLocalTeamIndex() == 0 ? kLocalTeamOrder : kOtherTeamOrder);
    mAnim = std::make_unique<GfxSpriteAnim>(mSpriteRenderer);
    // Has to come after mAnim is made, as it does nothing without one.
    UpdateOrientation();
    if (const Ref<Node> anims = FindAnimations())
        mAnim->SetAnimGroup(anims);
    else if (mAnimContent.IsAvailable())
        Log::Error("Anim load failed: " + mContent.Path());
    mAnim->SetTriggerFunc([this] { _OnAnimTriggered(); });
}

// Players see their own heroes from behind and the others from the front.
Ref<Node> Hero::FindAnimations() const
{
    // When there is no "AnimsF" group, other players' heroes fall back to "Anims".
    const Ref<Node> front = mPlayer->IsLocal() ? nullptr : mAnimContent.Find("AnimsF");
    return front ? front : mAnimContent.Find("Anims");
}

// Adding does not look for an existing entry, so calls with true and false must alternate. The
// IsPaused checks in Pause, UnPause and Destruct keep them in step.
void Hero::ListMusic(bool listed) const
{
    const auto group = mMusic ? AudioManager::self->GetMusicGroup("GruntMusic") : nullptr;
    if (!group)
        return;
    if (listed)
        group->m_Music.push_back(mMusic);
    else if (const auto found = std::ranges::find(group->m_Music, mMusic); found != group->m_Music.end())
        group->m_Music.erase(found);
}

RosterHero* Hero::GetRosterHero() const
{
    return mRosterHero.Get();
}

int Hero::CharLevel() const
{
    return mRosterHero->Level();
}

void Hero::_SetLevel(int level)
{
    mRosterHero->SetLevel(level);
    GearChanged();
}

// Clients do not compute the maximum themselves; it reaches them through SyncHealth.
void Hero::GearChanged()
{
    if (Field::IsServer())
        ResetMaxHealth();
}

// Changes the maximum and the regeneration but leaves current health as it is.
void Hero::ResetMaxHealth()
{
    SetMaxHealth(mRosterHero->Health());
    mHealthRegenSec = mRosterHero->HealthRegen();
}

void Hero::Refresh(bool setLevel, bool refreshAbilities, bool resetAbilities)
{
    if (refreshAbilities)
        _RefreshAbilities();
    if (resetAbilities)
        _ResetAbilitiesCooldowns();
    // Both branches lead to a new maximum on the server, the first by way of GearChanged.
    if (setLevel)
        SetLevel(mRosterHero->Level());
    else
        ResetMaxHealth();
    // A fallen hero would get up only to stand there dead.
    if (mState != kState::Dead || Health() > 0)
        SetState(kState::Idle);
}

void Hero::RefreshDatabase()
{
    if (const auto row = HeroValues::self->Get(mName))
        ReadDesignRow(row->Name, row->Id);
}

// Brings the hero's power to the given average: with an average of 900 and a power of 600 the
// factor becomes 1.5. The factor goes back to 1 first, so that GetPower is not read under an
// earlier scale.
void Hero::ScalePower(double avgPower)
{
    ResetPowerScale();
    mRosterHero->SetScaleFactor(avgPower / mRosterHero->GetPower());
    ResetMaxHealth();
}

void Hero::ResetPowerScale()
{
    mRosterHero->SetScaleFactor(1);
}

// Setting the current state again does nothing unless forced, so callers may repeat a state every
// frame without restarting its timer or animation.
void Hero::SetState(kState state, bool force)
{
    if (state == mState && !force)
        return;
    mState = state;
    mStateTime = 0;
    if (Field::IsClient())
        EnableAbilityButton(state != kState::Dead);
    else
        MarkDirty(kDirtyState);

    // Dead, Stunned and Hit start no animation here; the death clip is played by ShowDeath.
    if (Field::IsServer()) {
        if (state == kState::Idle)
            PlayAnim(AnimState::Idle);
        else if (state == kState::AttackAuto)
            PlayAnim(AnimState::AttackAuto);
        else if (state == kState::Ability1)
            PlayAnim(AnimState::Ability1);
    }
    if (state == kState::Ability1 && Field::IsClient() && mPlayer->IsLocal())
        ShowAbilityBanner();
}

// Remembers the last animation started and ignores a repeat unless restart is set. Before
// CreateBody there is no mAnim and the call leaves mAnimState untouched.
void Hero::PlayAnim(AnimState state, bool restart)
{
    if (!mAnim || (state == mAnimState && !restart))
        return;
    mAnimState = state;
    if (!Field::IsClient())
        MarkDirty(kDirtyAnim);

    switch (state) {
    case AnimState::Idle: mAnim->PlayAnim("Idle", true); break;
    case AnimState::AttackAuto:
        // The clip runs faster or slower with the attack speed, but is scaled only if it really
        // started.
        if (mAnim->PlayAnim(Random::Range(0, 2) == 0 ? "Attack1" : "Attack2", false))
            mAnim->ScaleFPS(mAttackSpeed);
        break;
    case AnimState::Ability1:
        SetStealth(0);
        if (mAnim->AnimGroup() && mAnim->AnimGroup()->Find("Ability1")) {
            mAnim->PlayAnim("Ability1", false);
        } else {
            // The state ends with its animation, so the idle loop must not run on.
            mAnim->SetIsLoop(false);
            // No clip will reach its trigger here, so the trigger's handler is called by hand.
            _OnAnimTriggered();
        }
        break;
    case AnimState::Die:
        mAnim->PlayAnim("Die", false);
        // A dead hero's button is shown as dead with its cooldown at the full share.
        if (mPlayer->IsLocal() && GamePanel::self)
            GamePanel::self->SetAbilityCooldown(true, mHeroIndex, 1, 1);
        break;
    case AnimState::None: break;
    }
}

void Hero::ServerFrameUpdate()
{
    // mAnim is used below without a check; mIsLoaded, set at the end of OnSceneLoaded, guarantees
    // that it exists.
    if (!mIsLoaded || !mPlayer || !mRosterHero)
        return;
    // While the field is suspended the animation moves on but no timer, state or message does.
    if (Field::IsSuspended())
        return mAnim->FrameUpdate();
    if (IsPaused())
        return;

    AbilityUnit::ServerFrameUpdate();
    _TriggerAbilities(AbilityTrigger::Timed, false);
    UpdateVitals(Time::Delta());
    mStateTime += Time::Delta();
    UpdateState();
    // Runs after UpdateState, so a newly chosen clip starts in the same frame.
    mAnim->FrameUpdate();
    if (mPlayer->IsAI())
        UpdateAI();
    // Follows the computer's decisions, so that what they change can go out in this frame.
    Synchronise();
    ExpireTempStats();
}

void Hero::UpdateVitals(float dt)
{
    // Death is noticed here by polling. Once the state is Dead, repeating the call has no effect.
    if (Health() <= 0)
        return SetState(kState::Dead);
    mHeathUpdateTime += dt;
    // Health grows in steps, using the time that really passed: 10 per second after 0.52 seconds
    // adds 5.2. The exchange starts the next step from zero.
    if (mHeathUpdateTime >= kHealthUpdateRate)
        SetHealth(Health() + mHealthRegenSec * std::exchange(mHeathUpdateTime, 0.0f));
    // Time banks faster with a higher attack speed, 2 seconds at speed 1.5 giving 3, and not at
    // all during a stun.
    if (mState != kState::Stunned)
        mAttackAccumulation += dt * mAttackSpeed;
}

void Hero::UpdateState()
{
    const bool isHeldBack = TutorialManager::self->DisableHeroAttacks();
    if (isHeldBack)
        SetState(kState::Idle);

    if (mState == kState::Idle) {
        // At attack speed 1.25 the hero waits 2 / 1.25 = 1.6 seconds. Disarm, stealth or the
        // tutorial can hold the attack back longer, and it starts as soon as they end.
        if (mStateTime >= kAttackInterval / mAttackSpeed && Disarm() <= 0 && Stealth() <= 0 && !isHeldBack)
            SetState(kState::AttackAuto);
        else if (!mAnim->IsPlay())
            PlayAnim(AnimState::Idle, true);
    } else if (mState == kState::AttackAuto || mState == kState::Ability1) {
        // The end of the clip is what ends these states, so a looping clip would never let the
        // hero go.
        if (!mAnim->IsPlay())
            SetState(kState::Idle);
    } else if (mState == kState::Hit) {
        // Hit lasts only until the next update.
        SetState(kState::Idle);
    }
}

void Hero::ClientFrameUpdate()
{
    AbilityUnit::ClientFrameUpdate();
    // A server already advances the animation in ServerFrameUpdate; without this check it would
    // run at double speed where both updates are called.
    if (mAnim && !IsPaused() && !Field::IsServer())
        mAnim->FrameUpdate();
}

// Sends at most one batch per kNetUpdateRate. Flags stay set when it returns early, so a change is
// delayed and not lost.
void Hero::Synchronise()
{
    NetPlayer* netPlayer = mPlayer->GetNetPlayer();
    const auto now = static_cast<float>(Time::Now());
    if (!netPlayer || !netPlayer->InitialSync() || mDirty == kDirtyNone || now - mLastNetUpdate < kNetUpdateRate)
        return;

    if (mDirty & kDirtyAbilityName)
        mPlayer->HeroAbilityNameSync(mHeroIndex, mActiveAbilityUIName);
    if (mDirty & kDirtyHealth)
        mPlayer->HeroHealthSync(mHeroIndex, Health(), MaxHealth(), TempHealth());
    if (mDirty & kDirtyAbility) {
        const bool isReady = IsAbilityReady();
        mPlayer->HeroAbilitySync(mHeroIndex, isReady, mCooldownPercent);
        // Fires on the change from not ready to ready: the sequence false, true, true sends one
        // SkillReady.
        if (!std::exchange(mWasAbilityReady, isReady) && isReady)
            netPlayer->CallRpcUpdateHero(mHeroIndex, kNetHeroMsg::SkillReady);
    }
    if (mDirty & kDirtyState)
        mPlayer->UpdateHeroState(mHeroIndex, mState);
    if (mDirty & kDirtyAnim)
        mPlayer->UpdateHeroAnim(mHeroIndex, mAnimState);
    if (mDirty & kDirtyLevel)
        mPlayer->UpdateHeroLevel(mHeroIndex, CharLevel());
    mDirty = kDirtyNone;
    mLastNetUpdate = now;
}

// Compares the value that the base class has stored, not the one asked for, so a call that ends up
// changing nothing causes no message.
void Hero::SetHealth(double health)
{
    const double before = mHealth;
    AbilityUnit::SetHealth(health);
    if (Field::IsServer() && std::abs(mHealth - before) > kHealthEpsilon)
        MarkDirty(kDirtyHealth);
}

void Hero::SetMaxHealth(double maxHealth)
{
    // Must compare before the new value is stored. Maximum and current health share one flag
    // because HeroHealthSync carries both.
    if (Field::IsServer() && std::abs(maxHealth - mHealthMax) > kHealthEpsilon)
        MarkDirty(kDirtyHealth);
    mHealthMax = maxHealth;
}

// Off the server this is the amount last received by SyncHealth.
double Hero::TempHealth() const
{
    return Field::IsServer() ? AbilityUnit::TempHealth() : mClientTempHealth;
}

void Hero::SetActiveAbilityUIName(std::string name)
{
    mActiveAbilityUIName = std::move(name);
    if (Field::IsServer())
        MarkDirty(kDirtyAbilityName);
}

void Hero::SyncHealth(double health, double healthMax, double tempHealth)
{
    // The maximum goes first, so that SetHealth already works against the new one. The share below
    // needs a maximum other than zero.
    SetMaxHealth(healthMax);
    SetHealth(health);
    mClientTempHealth = tempHealth;
    const auto percent = static_cast<float>(health / healthMax);
    if (mHealthBar)
        mHealthBar->Set(percent, Numeric::Format(health));
    UpdateDamageState(percent);
}

// Zero or less is grey, 0.44 is red, and 0.45 is already white since the comparison is strict.
void Hero::UpdateDamageState(float healthPercent)
{
    if (healthPercent <= 0)
        SetColor({0.3f, 0.3f, 0.3f});
    else
        SetColor(healthPercent < kLowHealthPercent ? Color{1, 0.2f, 0.2f} : Color::White());
}

void Hero::SyncAbility(bool isReady, float cooldownPercent)
{
    // The tutorial can keep an ability locked even though the server calls it ready.
    mIsAbilityReady = isReady && !TutorialManager::self->DisableHeroAbilities();
    ShowAbilityState(cooldownPercent);
}

// The battle screen has buttons for the local team only.
bool Hero::HasAbilityButton() const
{
    return GamePanel::self && mPlayer && mPlayer->IsLocal() && !mPlayer->IsAI();
}

void Hero::ShowAbilityState(float cooldownPercent) const
{
    if (!HasAbilityButton())
        return;
    GamePanel::self->SetAbilityCooldown(Health() <= 0, mHeroIndex, cooldownPercent, mCooldown);
    GamePanel::self->SetAbilityButtonReady(mHeroIndex, IsAbilityReady());
}

void Hero::EnableAbilityButton(bool enable) const
{
    if (!HasAbilityButton())
        return;
    if (enable)
        GamePanel::self->EnableAbilityButton(mHeroIndex);
    else
        GamePanel::self->DisableAbilityButton(mHeroIndex);
}

void Hero::SetColor(Color color)
{
    if (mSpriteRenderer)
        mSpriteRenderer->SetColor(color);
}

void Hero::UpdateOrientation()
{
    // Indices 0 to 2 face one way and 3 upwards the other.
    if (mAnim)
        mAnim->SetFlip(mHeroIndex > 2);
}

void Hero::ServerReset()
{
    Resurrect();
    mAttackAccumulation = 0;
}

// Living heroes are healed to full as well; only dead ones change state. Health is restored first
// because ShowAbilityState reads it to tell whether the hero is dead.
void Hero::Resurrect()
{
    SetHealth(MaxHealth());
    if (mState != kState::Dead)
        return;
    ShowAbilityState(mCooldownPercent);
    SetState(kState::Idle);
}

void Hero::ReviveHero()
{
    if (mState != kState::Dead)
        return;
    // Comes back at half strength: a maximum of 1000 gives 500.
    SetHealth(MaxHealth() / 2);
    mAttackAccumulation = 0;
    SetState(kState::Idle);
    // SetState starts the idle clip on the server only; this restarts it on any side and replaces
    // the death clip.
    PlayAnim(AnimState::Idle, true);
    ShowAbilityState(mCooldownPercent);
}

void Hero::ClientReset()
{
    if (!mPlayer)
        LOG_WARNING(Hero, "mPlayer is NULL");
    else if (!Game::self)
        LOG_WARNING(Hero, " Game.self is NULL");
    else
        EnableAbilityButton(true);
    // Runs even when one of the warnings above was logged.
    AbilityEffect::RemoveAllNegative(*this);
}

void Hero::Pause()
{
    if (IsPaused())
        return;
    Show(false);
    // Writes mState directly and not through SetState, so benching sends no state change, starts
    // no clip and leaves mStateTime alone for UnPause to resume.
    mStateBeforePaused = std::exchange(mState, kState::Paused);
}

void Hero::UnPause(int newIndex)
{
    // The new slot is taken over even if the hero was not paused.
    mHeroIndex = newIndex;
    if (!IsPaused())
        return;
    Show(true);
    mState = mStateBeforePaused;
}

// Each piece is checked on its own, since a hero can be benched before its nodes exist and other
// players' heroes have no mUIT.
void Hero::Show(bool shown)
{
    if (mSpriteRenderer)
        mSpriteRenderer->SetEnabled(shown);
    if (const Ref<Node> shadow = mT ? mT->TryFind("Shadow") : nullptr)
        shadow->SetActive(shown);
    if (mUIT)
        mUIT->SetActive(shown);
    ListMusic(shown);
}

// Falls back to the hero's own node, which is itself null until the content is placed.
Ref<Node> Hero::GetSpawnT() const
{
    const Ref<Node> spawnT = SlotSpawnT();
    return spawnT ? spawnT : mT;
}

void Hero::ResetPos()
{
    if (!mT)
        LOG_ERROR(Hero, "mT is NULL");
    else if (!World::self)
        LOG_ERROR(Hero, "World is NULL");
    else if (const Ref<Node> spawnT = SlotSpawnT())
        mT->SetPosition(spawnT->Position());
    else
        LOG_ERROR(Hero, "spawnT is NULL");
}

void Hero::Destruct()
{
    AbilityUnit::Destruct();
    // The bar is moved out first, so mHealthBar is already empty while the bar is being
    // destructed.
    if (const auto bar = std::move(mHealthBar))
        bar->Destruct();
    // A paused hero was taken off the list by Pause. The removal needs mMusic, so the reset comes
    // after it.
    if (!IsPaused())
        ListMusic(false);
    mMusic.reset();
}
