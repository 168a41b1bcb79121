// Bringing a player's heroes onto the field, moving them between slots, and taking them off again.

#include "battle/flow/Player.h"

#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/World.h"
#include "battle/units/Ability.h"
#include "battle/units/Hero.h"
#include "content/FileMan.h"
#include "guided/tutorial/TutorialManager.h"
#include "profile/Roster.h"
#include "screens/battle/GamePanel.h"
#include "ui/effects/ParticleEffect.h"

namespace {

// Valid slots run from 0 to kTeamSize - 1. Methods taking an index from outside check it here
// before subscripting mHeroes.
bool IsSlot(int index)
{
    return index >= 0 && index < Player::kTeamSize;
}

void PlaceAt(const Hero& hero, const Ref<Node>& spawnT)
{
    if (hero.Transform() && spawnT)
        hero.Transform()->SetPosition(spawnT->Position());
}

} // namespace

// The list owns its heroes, so a loop over it stays valid when a call inside the loop changes
// mHeroes. Empty slots are left out, so a position in the list is not a slot index.
std::vector<std::shared_ptr<Hero>> Player::SpawnedHeroes() const
{
    std::vector<std::shared_ptr<Hero>> heroes;
    heroes.reserve(kTeamSize);
    for (const auto& hero : mHeroes) {
        if (Hero::IsSpawned(hero))
            heroes.push_back(hero);
    }
    return heroes;
}

Hero* Player::GetHero(int index) const
{
    return IsSlot(index) ? mHeroes[index].get() : nullptr;
}

// Compares roster records by address and looks only at the slots, so a hero that is merely cached
// is not found.
Hero* Player::FindHero(const RosterHero* rosterHero) const
{
    for (const auto& hero : mHeroes) {
        if (hero && hero->GetRosterHero() == rosterHero)
            return hero.get();
    }
    return nullptr;
}

// Raising the generation makes loads that are still waiting give up when they next resume, because
// each compares the value it copied at its start. Without it, a late load could put a hero on the
// cleared field.
void Player::DestroyUnits()
{
    ++mFieldGeneration;
    mHeroes = {};
    mTauntingHeroes.clear();
    // The cache is emptied before the first hero is destructed, so code reached from Destruct
    // finds neither slots nor cache entries.
    for (const auto& entry : std::exchange(mHeroCache, {}))
        entry.second->Destruct();
}

// The routine can go on over many frames, so the end of loading is told by TeamLoadedEvent and
// mIsLoaded, not by the return of this call.
void Player::LoadTeam(bool refreshAbilities, bool resetAbilities)
{
    FileMan::RunRoutine(_LoadTeam(refreshAbilities, resetAbilities));
}

void Player::LoadHero(RosterHero* rosterHero, int index)
{
    if (IsSlot(index))
        FileMan::RunRoutine(_LoadHero(rosterHero, index));
}

void Player::TeamChanged(bool refreshAbilities, bool resetAbilities)
{
    mRoster->TeamChanged();
    LoadTeam(refreshAbilities, resetAbilities);
}

// Loads the slots one after another, waiting for each hero. If it gives up halfway, mIsLoaded
// stays false and the event is not raised.
Routine Player::_LoadTeam(bool refreshAbilities, bool resetAbilities)
{
    // Keeps the player alive while the routine is suspended; the coroutine itself holds only a
    // plain this pointer.
    const auto held = shared_from_this();
    const int generation = mFieldGeneration;
    mIsLoaded = false;

    const RosterTeam* team = mRoster->GetSelectedTeam();
    for (int slot = 0; slot < std::min(team->HeroCount(), kTeamSize); ++slot) {
        if (RosterHero* hero = team->GetHero(slot))
            co_await _LoadHero(hero, slot);
        // Both checks follow each wait, since the field may have been cleared or another team
        // selected while the hero was loading.
        if (generation != mFieldGeneration)
            co_return;
        if (team != mRoster->GetSelectedTeam())
            co_return; // Another team has been chosen meanwhile, and is being loaded in this one's place.
    }

    mIsLoaded = true;
    // Refresh walks the slots, so it has to come after the last hero is in place, and before
    // listeners hear of the loaded team.
    Refresh(true, refreshAbilities, resetAbilities);
    if (!IsInMatch() && !IsAI())
        mRoster->CalcTotalRosterBonuses();
    TeamLoadedEvent.Raise();
}

// Fills one slot, or empties it when there is no record. After each wait the state is checked
// again, because other loads, swaps and removals can run in between.
Routine Player::_LoadHero(Ref<RosterHero> rosterHero, int index)
{
    const auto held = shared_from_this();
    const int generation = mFieldGeneration;

    // The frame's delay gives a load for another slot the chance to place this slot's hero there
    // first. EmptySlot then sees that it has moved and does not destroy it.
    if (!rosterHero)
        co_await NextFrame();
    // World::LoadScene removes the spawn points and SceneLoaded brings new ones, so this can last
    // for a whole change of scene. Clearing the field ends it too.
    while (generation == mFieldGeneration && !SlotSpawnT(index))
        co_await NextFrame();
    if (generation != mFieldGeneration)
        co_return;

    if (!rosterHero) {
        EmptySlot(index);
        if (mIsLocal && GamePanel::self)
            GamePanel::self->ClearAbilityButton(index);
        co_return;
    }

    BenchHero(index);
    const std::shared_ptr<Hero> hero = SummonHero(*rosterHero, index, SlotSpawnT(index)->Position());
    mHeroes[index] = hero;
    // The wait also ends when the slot gets another hero or none. DestroyUnits empties the slots,
    // so the generation need not be compared again here.
    while (hero && mHeroes[index] == hero && !hero->IsLoaded())
        co_await NextFrame();
    if (!hero || mHeroes[index] != hero)
        co_return;

    // The position passed to SummonHero serves only the spawn effect. The hero itself is placed
    // here, at the spawn point as it is after loading.
    MoveToSlot(hero.get(), index);
    if (!mIsLocal && ShowsBattle())
        hero->PlayAnim(HeroAnimState::Idle);
}

Ref<Node> Player::SlotSpawnT(int index) const
{
    return World::self ? World::self->GetTeamSpawnT(GetLocalTeamIndex(), index) : nullptr;
}

// A hero that only moves to another slot stays in sight.
void Player::BenchHero(int index)
{
    // The hero leaves the slot but stays in mHeroCache, so SummonHero can bring it back without
    // spawning a new one. It is paused only if the selected team no longer includes it.
    const std::shared_ptr<Hero> hero = std::exchange(mHeroes[index], nullptr);
    if (hero && !hero->IsPaused() && !mRoster->IsHeroOnTeam(mRoster->TeamSelectedIndex(), hero->GetRosterHero()->Id()))
        hero->Pause();
}

void Player::EmptySlot(int index)
{
    // The slot is cleared before FindHero runs; otherwise the search would find the hero in this
    // very slot and take it for moved.
    const std::shared_ptr<Hero> hero = std::exchange(mHeroes[index], nullptr);
    if (!hero || FindHero(hero->GetRosterHero()))
        return; // It has moved up into another slot.
    // Matches by hero and not by id, so a newer hero cached under the same id would keep its
    // entry.
    std::erase_if(mHeroCache, [&hero](const auto& entry) { return entry.second == hero; });
    hero->Destruct();
}

// Reuses the cached hero of this id unless it is dead; otherwise spawns one, which replaces the
// old cache entry. Returns null, with the cache unchanged, when spawning fails.
std::shared_ptr<Hero> Player::SummonHero(RosterHero& rosterHero, int index, Vec3 pos)
{
    if (!TutorialManager::self->IsRunning() || TutorialManager::self->ShowHeroSpawnPoof())
        ParticleEffect::Spawn("HeroSpawnEffect", pos);

    if (const auto* cached = FindValue(mHeroCache, rosterHero.Id()); cached && !(*cached)->IsDead()) {
        Hero& hero = **cached;
        if (hero.IsPaused())
            hero.UnPause(index);
        hero.SetHeroIndex(index);
        return *cached;
    }
    std::shared_ptr<Hero> hero = Hero::Spawn(rosterHero.Values().Name, index, *this);
    if (hero)
        mHeroCache[rosterHero.Id()] = hero;
    return hero;
}

// Accepts null, so that OnHeroesSwapped can pass an empty slot through the same path.
void Player::MoveToSlot(Hero* hero, int index)
{
    if (!hero)
        return;
    hero->SetHeroIndex(index);
    hero->UpdateOrientation();
    PlaceAt(*hero, SlotSpawnT(index));
    if (mIsLocal && GamePanel::self)
        ShowHeroControls(*hero, index);
}

// Needs GamePanel::self to be set; MoveToSlot checks that before calling.
void Player::ShowHeroControls(Hero& hero, int index) const
{
    GamePanel::self->SetHeroUI(&hero, index);
    if (const ActiveAbility* ability = hero.GetActiveAbility())
        GamePanel::self->SetAbilityCooldown(hero.Health() <= 0, index, ability->Timer(), ability->Cooldown());
    GamePanel::self->SetAbilityButtonReady(index, hero.IsAbilityReady());
}

// With A in slot 0 and B in slot 2, the roster already lists B at 0 and A at 2. The first loop
// collects {B, A}, the second writes B to slot 0 and A to slot 2. If a listed hero is not on the
// field, nothing is moved.
void Player::OnHeroesSwapped(int index, int swapIndex)
{
    LogManager::InfoFormat(LogTypes::HeroSwapping, "{0}, Swapping {1} for {2}", HERE, index, swapIndex);
    const RosterTeam* team = mRoster->GetSelectedTeam();
    if (!team || !IsSlot(index) || !IsSlot(swapIndex))
        return;

    // The roster's team has been swapped already; the field follows it.
    const std::array slots{index, swapIndex};
    std::array<std::shared_ptr<Hero>, 2> heroes;
    // Both heroes are looked up before either slot is written. Writing B into slot 0 first would
    // drop A from the slots, and FindHero would then miss it.
    for (std::size_t side = 0; side < slots.size(); ++side) {
        const RosterHero* record = team->GetHero(slots[side]);
        if (record && !FindHero(record))
            return;
        heroes[side] = record ? mHeroCache.at(record->Id()) : nullptr;
    }

    LogSlots("before");
    for (std::size_t side = 0; side < slots.size(); ++side) {
        if (heroes[side]) {
            LogManager::InfoFormat(LogTypes::HeroSwapping, "{0}, Hero at index {1}: {2} ({3})", HERE, slots[side],
                                   heroes[side]->Name(), heroes[side]->HeroName());
        }
        mHeroes[slots[side]] = heroes[side];
        MoveToSlot(heroes[side].get(), slots[side]);
    }
    LogSlots("after");
}

void Player::LogSlots(const char* when) const
{
    for (const auto& hero : SpawnedHeroes()) {
        LogManager::InfoFormat(LogTypes::HeroSwapping,
                               "Player::OnHeroesSwapped, Hero at index {0} {1} swapping: {2} ({3})", hero->HeroIndex(),
                               when, hero->Name(), hero->HeroName());
    }
}

void Player::LockHero(int id)
{
    RemoveHero(id);
}

// Works for benched heroes as well, which are in the cache but in no slot. An unknown id changes
// nothing.
void Player::RemoveHero(int id)
{
    // The extracted entry owns the hero until the method returns, so it outlives the clearing of
    // its slot and can still be destructed and asked for its node.
    const auto entry = mHeroCache.extract(id);
    if (!entry)
        return;
    std::ranges::replace(mHeroes, entry.mapped(), nullptr);
    entry.mapped()->Destruct();
    if (const Ref<Node> obj = entry.mapped()->Obj())
        obj->Destroy();
}

void Player::RemoveHeroAtIndex(int index)
{
    if (!Hero::IsSpawned(GetHero(index)))
        return;
    // Has to precede the clearing of the slot, because ToggleHeroObj finds the hero through it.
    ToggleHeroObj(index, false);
    // The cache keeps the hero; a destructed one is never taken from it again.
    std::exchange(mHeroes[index], nullptr)->Destruct();
}

void Player::ToggleHeroObj(int index, bool active)
{
    if (const Hero* hero = GetHero(index); hero && hero->Obj())
        hero->Obj()->SetActive(active);
}

void Player::UpdateAfterLockHero()
{
    for (int slot = 0; slot < kTeamSize && GamePanel::self; ++slot) {
        if (!mHeroes[slot])
            GamePanel::self->ClearAbilityButton(slot);
    }
}

void Player::GearChanged()
{
    for (const auto& hero : SpawnedHeroes())
        hero->GearChanged();
}

// The whole team's passive stats are cleared before the first hero refreshes. In a single loop,
// anything one refresh gave to a later hero would be wiped again.
void Player::Refresh(bool setLevel, bool refreshAbilities, bool resetAbilities)
{
    ClearPassives();
    for (const auto& hero : SpawnedHeroes())
        hero->Refresh(setLevel, refreshAbilities, resetAbilities);
}

void Player::ClearPassives()
{
    for (const auto& hero : SpawnedHeroes())
        hero->GetRosterHero()->ClearPassiveStats();
}

// A process may both host and show the battle; each hero then gets both resets, the server's
// first.
void Player::ResetTeam()
{
    for (const auto& hero : SpawnedHeroes()) {
        if (HostsBattle())
            hero->ServerReset();
        if (ShowsBattle())
            hero->ClientReset();
    }
    mIsTeamDead = false;
}
