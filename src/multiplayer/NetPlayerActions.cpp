// What each of a participant's calls does where it arrives. Indices and ids come from the network and are not trusted.

#include "multiplayer/NetPlayer.h"

#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitMan.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetState.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/BarracksPanel.h"

namespace {

/// The mirrored unit of that id, if it is a T.
template <class T>
T* FindMirrored(std::uint32_t id)
{
    return UnitMan::self ? dynamic_cast<T*>(UnitMan::self->FindClientUnit(id)) : nullptr;
}

} // namespace

// The participant's actions

void NetPlayer::Tap(bool isCrit)
{
    if (mIsAI)
        CmdTap(isCrit);
    else
        CallCmdTap(isCrit);
}

void NetPlayer::UseActiveAbility(int heroIndex)
{
    if (mIsAI)
        return CmdUseActiveAbility(heroIndex);
    PlayerUsedAbility.Raise(heroIndex);
    CallCmdUseActiveAbility(heroIndex);
}

void NetPlayer::CmdTap(bool isCrit)
{
    if (mPlayer)
        mPlayer->PerformTap(isCrit);
}

void NetPlayer::CmdUseActiveAbility(int heroIndex)
{
    if (mPlayer)
        mPlayer->UseActiveHeroAbility(heroIndex);
}

void NetPlayer::CmdInitialSync()
{
    if (std::exchange(mInitialSync, true) && mPlayer)
        mPlayer->FlushHeroData();
}

void NetPlayer::CmdRequestHeroStats()
{
    CallRpcSendHeroStats(PlayerMan::self->GetPlayersStatLog());
}

void NetPlayer::RpcSendHeroStats(const std::string& data)
{
    Log::Warning(data);
}

void NetPlayer::TargetReconnected(int round)
{
    if (NetState::self)
        NetState::self->Reconnected(round);
}

// Teams and heroes

void NetPlayer::RpcSetHeroes(const std::vector<int>& heroes)
{
    if (PlayerMan::self)
        PlayerMan::self->StoreNetHeroes(this, heroes);
}

void NetPlayer::ForceHeroes(const std::vector<int>& heroes)
{
    if (!mPlayer)
        return;
    const Roster& roster = *mPlayer->GetRoster();
    RosterTeam& team = *roster.GetSelectedTeam();
    team.Clear();
    for (const int id : std::span(heroes).first(std::min<std::size_t>(heroes.size(), Player::kTeamSize)))
        team.AddHero(roster.FindHero(id));
    mPlayer->LoadTeam(true, true);
}

void NetPlayer::RpcUpdateHero(int heroIndex, kNetHeroMsg message)
{
    // The first news seats the ally with its portraits, so it must not come before the team.
    if (mPlayer && GamePanel::self && mPlayer->GetHero(heroIndex))
        GamePanel::self->UpdateHero(mPlayer->NetId(), heroIndex, message);
}

void NetPlayer::RpcUpdateHeroHealth(int heroIndex, float healthPercent)
{
    if (Hero* hero = mPlayer && !IsLocalPlayer() ? mPlayer->GetHero(heroIndex) : nullptr)
        hero->UpdateDamageState(healthPercent);
}

void NetPlayer::RpcUpdateHeroAnim(int index, HeroAnimState state)
{
    if (mPlayer)
        mPlayer->UpdateHeroAnim(index, state);
}

void NetPlayer::RpcUpdateHeroLevel(int index, int level)
{
    if (mPlayer)
        mPlayer->UpdateHeroLevel(index, level);
}

void NetPlayer::TargetUpdateHeroState(int index, HeroState state)
{
    if (mPlayer)
        mPlayer->UpdateHeroState(index, state);
}

void NetPlayer::TargetHeroDamage(int index, double damage)
{
    if (mPlayer)
        mPlayer->HeroDamage(index, damage, nullptr);
}

void NetPlayer::TargetHeroHealthSync(int index, double health, double healthMax, double healthTemp)
{
    if (mPlayer)
        mPlayer->HeroHealthSync(index, health, healthMax, healthTemp);
}

void NetPlayer::TargetHeroAbilitySync(int index, bool isReady, float cooldown)
{
    if (mPlayer)
        mPlayer->HeroAbilitySync(index, isReady, cooldown);
}

void NetPlayer::TargetHeroAbilityNameSync(int index, const std::string& name)
{
    if (mPlayer)
        mPlayer->HeroAbilityNameSync(index, name);
}

void NetPlayer::TargetHeroDodge(int index)
{
    if (mPlayer)
        mPlayer->HeroDodge(index);
}

void NetPlayer::TargetHeroLevelUp(int heroId, int count, double goldCost)
{
    RosterHero* record = mPlayer ? mPlayer->GetRoster()->FindHero(heroId) : nullptr;
    if (!record)
        return;
    // A host has made the purchase itself.
    if (!HostsBattle()) {
        record->SetLevel(ToInt(static_cast<double>(record->Level()) + count));
        mPlayer->GetUserData()->SetGold(mPlayer->Gold() - goldCost);
        SessionMetrics().mXpSpent += goldCost;
    }

    if (Hero* hero = mPlayer->FindHero(record))
        hero->SetLevel(record->Level());
    if (GamePanel::self)
        GamePanel::self->RefreshGold();
    mPlayer->GetRoster()->CalcTotalRosterBonuses();
    if (const Ref<BarracksPanel> barracks = BarracksPanel::Shown())
        barracks->BuyLevelsDone(heroId, count);
    if (GamePanel::self)
        GamePanel::self->RefreshHeroUI(heroId);
}

// Shots and effects

void NetPlayer::CmdShotInteracted(std::uint32_t id, float interactLength)
{
    ShotUnit* shot = FindMirrored<ShotUnit>(id);
    // The length comes from a client: one that is not a real, non-negative number would spoil the shot for all.
    if (!shot || !std::isfinite(interactLength) || interactLength < 0)
        return;
    shot->Interacted(interactLength, false);
    for (const Ref<NetPlayer>& watcher : shot->ClientNetPlayers()) {
        if (watcher && watcher.Get() != this && !watcher->IsAI())
            watcher->CallTargetUpdateShotInteract(id, interactLength);
    }
}

void NetPlayer::CmdShotHitClient(std::uint32_t id, bool shotHit)
{
    ShotUnit* shot = FindMirrored<ShotUnit>(id);
    if (!shot || !mPlayer || shot->GetTargetTeam() != mPlayer->TeamIndex())
        return;
    if (shot->ClientNetPlayers().size() > 1)
        return Log::Warning(
            Format("Client tried to kill shot {0} which is attached to more than 1 client", shot->Name()));
    if (shotHit)
        shot->SetDamageOnDeath();
    shot->SetState(ShotState::Dead);
}

void NetPlayer::TargetUpdateShotInteract(std::uint32_t id, float interactLength)
{
    if (ShotUnit* shot = FindMirrored<ShotUnit>(id))
        shot->Interacted(interactLength, false);
}

void NetPlayer::TargetUpdateShotState(std::uint32_t id, ShotState state)
{
    if (ShotUnit* shot = FindMirrored<ShotUnit>(id))
        shot->SetState(state);
}

void NetPlayer::TargetShotInteractDie(std::uint32_t id)
{
    if (ShotUnit* shot = FindMirrored<ShotUnit>(id))
        shot->SetInteractDie();
}

void NetPlayer::TargetDestroyClientUnit(std::uint32_t id)
{
    if (UnitMan::self)
        UnitMan::self->DestroyClientUnit(id);
}

void NetPlayer::TargetEnemyFire(int teamIndex, int heroIndex, const std::string& shotName, std::uint32_t clientId,
                                Vec3 pos, bool useSpawnT)
{
    Enemy* enemy = mPlayer && Level::self ? Level::self->EnemyUnit() : nullptr;
    if (!enemy)
        return;
    AbilityUnit* target = enemy;
    if (heroIndex != -1) {
        const Player* team = PlayerMan::self->GetPlayerWithTeamIndex(teamIndex);
        target = team ? team->GetHero(heroIndex) : nullptr;
    }
    if (!target)
        return;
    if (!UnitMan::self)
        LOG_ERROR(Weapons, "No Unit Manager");
    else if (ShotUnit* shot = enemy->ClientFire(*target, shotName, pos, teamIndex, useSpawnT))
        UnitMan::self->SetClientUnitId(*shot, clientId);
}

void NetPlayer::TargetHeroFire(std::uint32_t casterClientID, std::uint32_t targetClientID, int targetTeam,
                               const std::string& shotName, std::uint32_t shotClientId, Vec3 pos, bool useSpawnT)
{
    Hero* caster = FindMirrored<Hero>(casterClientID);
    AbilityUnit* target = FindMirrored<AbilityUnit>(targetClientID);
    if (!mPlayer || !caster || !target)
        return;
    if (ShotUnit* shot = caster->ClientFire(*target, targetTeam, shotName, pos, useSpawnT))
        UnitMan::self->SetClientUnitId(*shot, shotClientId);
}

void NetPlayer::TargetSpawnAbilityEffect(int effectId, std::uint32_t casterId, std::uint32_t targetId, int targetTeam,
                                         bool targetSpawnT)
{
    if (!UnitMan::self)
        return;
    AbilityUnit* caster = FindMirrored<AbilityUnit>(casterId);
    AbilityUnit* target = FindMirrored<AbilityUnit>(targetId);
    if (!caster)
        return Log::Warning(Format("No caster unit: {0}, Team: {1}", casterId, targetTeam));
    if (!target)
        return Log::Warning(Format("No target unit, Caster: {0}, Target: {1}", caster->Name(), targetId));

    const std::string parties =
        Format("Caster: {0}, Target: {1}, Effect: {2}", caster->Name(), target->Name(), effectId);
    if (!caster->Data())
        return Log::Warning("No caster UnitData, " + parties);
    const EffectRow* effect = caster->Data()->GetEffectWithId(effectId);
    if (!effect)
        return Log::Warning("No effect, " + parties);
    AbilityEffect::Spawn(effect, TargetData::Aim(*caster, *target, targetTeam, targetSpawnT));
}
