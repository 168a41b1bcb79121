// Questions about the heroes on the field, and the calls that reach them through their player.

#include "battle/flow/Player.h"

#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/units/Ability.h"
#include "battle/units/Hero.h"
#include "content/Locale.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetPlayer.h"
#include "platform/Preferences.h"
#include "profile/RosterHero.h"
#include "screens/battle/GamePanel.h"
#include "ui/effects/TextEffect.h"

namespace {

// Only presence and stealth count here; a dead hero still passes. The neighbour searches depend on
// that, while choosing a target goes through `IsTargetable`.
bool IsVisible(const Hero* hero, bool isEnemy)
{
    return hero && (!isEnemy || hero->Stealth() <= 0);
}

bool IsTargetable(const Hero* hero, bool isEnemy)
{
    // The order matters: `IsVisible` turns away null before the health is read.
    return IsVisible(hero, isEnemy) && hero->Health() > 0;
}

/// The living heroes that the chooser can see, in slot order.
std::vector<Hero*> Targetable(const Player::HeroSlots& slots, bool isEnemy)
{
    std::vector<Hero*> heroes;
    for (const auto& hero : slots) {
        if (IsTargetable(hero.get(), isEnemy))
            heroes.push_back(hero.get());
    }
    return heroes;
}

/// The earliest of the heroes with the lowest score.
template <class Score>
Hero* Lowest(const std::vector<Hero*>& heroes, Score score)
{
    // The empty case must be caught first, since `min_element` would return the end, which may not
    // be dereferenced. Among equal scores it returns the first, hence the lowest slot.
    return heroes.empty() ? nullptr : *std::ranges::min_element(heroes, {}, score);
}

/// On a game server, the way to the clients that show this player's heroes; null everywhere else.
NetPlayer* Relay(const Player& player)
{
    return ManagerClient::self ? player.GetNetPlayer() : nullptr;
}

} // namespace

// Passing false counts stealthed heroes as well; they hide from the enemy's choice, not from the
// team's own total.
double Player::TeamHealth() const
{
    double health = 0;
    for (const auto& hero : mHeroes) {
        if (IsTargetable(hero.get(), false))
            health += hero->Health();
    }
    return health;
}

// Leaves out the dead just as `TeamHealth` does, so the two can be compared. Five heroes with a
// maximum of 100 give 500, and 400 once one has died.
double Player::MaxTeamHealth() const
{
    double health = 0;
    for (const auto& hero : mHeroes) {
        if (IsTargetable(hero.get(), false))
            health += hero->MaxHealth();
    }
    return health;
}

Hero* Player::GetRandomHero(bool isEnemy) const
{
    const std::vector<Hero*> heroes = Targetable(mHeroes, isEnemy);
    // The upper bound must be exclusive for this to stay inside the list: three heroes need an
    // index from 0 to 2.
    return heroes.empty() ? nullptr : heroes[Random::Range(0, static_cast<int>(heroes.size()))];
}

Hero* Player::FindHeroWithMostHealth(bool isEnemy) const
{
    // The score is negated so that `Lowest` finds the highest health; on a tie the lower slot
    // still wins.
    return Lowest(Targetable(mHeroes, isEnemy), [](const Hero* hero) { return -hero->Health(); });
}

Hero* Player::FindHeroWithLeastHealth(bool isEnemy) const
{
    return Lowest(Targetable(mHeroes, isEnemy), &Hero::Health);
}

Hero* Player::FindHeroWithMinPercentHealth() const
{
    // Compares shares, not amounts: 30 of 100 is 0.3 and is chosen before 20 of 40, which is 0.5,
    // although 20 is the lower health.
    return Lowest(Targetable(mHeroes, false), [](const Hero* hero) { return hero->Health() / hero->MaxHealth(); });
}

// Walks outward from slot 2, then 1 and 3, then 0 and 4, and returns the first target it meets. At
// distance 0 both steps name slot 2, which is merely tested twice.
Hero* Player::FindHeroCenterToOutside(bool isEnemy) const
{
    constexpr int kCenter = kTeamSize / 2;
    for (int distance = 0; distance <= kCenter; ++distance) {
        // A fresh draw at each distance decides which side is tried first, so that neither flank
        // is favoured when both have a target.
        const int step = Random::Range(0, 2) == 1 ? distance : -distance;
        for (const int slot : {kCenter + step, kCenter - step}) {
            if (IsTargetable(GetHero(slot), isEnemy))
                return GetHero(slot);
        }
    }
    return nullptr;
}

Player::HeroPair Player::FindHeroesOutsideToCenter(bool isEnemy) const
{
    const std::vector<Hero*> heroes = Targetable(mHeroes, isEnemy);
    // With a single target left, both entries point to the same hero, so a caller that strikes
    // both must expect a repeat.
    return heroes.empty() ? HeroPair{} : HeroPair{heroes.front(), heroes.back()};
}

Player::HeroPair Player::FindHeroesAdjacentToHero(const Hero* hero, bool isEnemy) const
{
    // Slots -1 and 5 come up beside the ends of the team; `GetHero` answers null for them, so no
    // range check is needed.
    const auto visibleAt = [&](int slot) { return IsVisible(GetHero(slot), isEnemy) ? GetHero(slot) : nullptr; };
    // Without the test of `hero`, a null argument would match the first empty slot and return that
    // slot's neighbours.
    for (int slot = 0; slot < kTeamSize && hero; ++slot) {
        if (GetHero(slot) == hero)
            return {visibleAt(slot - 1), visibleAt(slot + 1)};
    }
    return {};
}

Player::HeroPair Player::FindDeadHeroesAdjacentToHero(const Hero* hero, bool isEnemy) const
{
    // Relies on the search above returning dead neighbours too. Living ones are then blanked in
    // place, so the first entry remains the left neighbour and the second the right.
    HeroPair neighbours = FindHeroesAdjacentToHero(hero, isEnemy);
    std::ranges::replace_if(
        neighbours, [](const Hero* neighbour) { return neighbour && neighbour->Health() > 0; }, nullptr);
    return neighbours;
}

void Player::AddTaunt(Hero* hero)
{
    // The list is kept in the order the taunts began and may hold a hero more than once.
    mTauntingHeroes.emplace_back(hero);
}

void Player::RemoveTaunt(Hero* hero)
{
    // Removes one entry only, so a hero with two overlapping taunts goes on taunting until the
    // second is removed as well. A hero that is not listed is ignored.
    if (const auto found = std::ranges::find(mTauntingHeroes, Ref(hero)); found != mTauntingHeroes.end())
        mTauntingHeroes.erase(found);
}

// Taunts bind only the enemy, so the hero's own side gets null. The search runs from the back: the
// latest taunt whose hero is visible and still on the field wins, and an older one takes over when
// it drops out.
Hero* Player::GetTaunt(bool isEnemy) const
{
    if (!isEnemy)
        return nullptr;
    // A hero that left the field in mid-taunt is still listed.
    const auto taunting = std::find_if(mTauntingHeroes.rbegin(), mTauntingHeroes.rend(), [this](const Ref<Hero>& hero) {
        return IsVisible(hero.Get(), true) && FindHero(hero->GetRosterHero()) == hero.Get();
    });
    return taunting == mTauntingHeroes.rend() ? nullptr : taunting->Get();
}

std::string Player::GetUnitString() const
{
    std::string text;
    // The bar depends on the slot, not on whether another hero follows: A at level 5 in slot 0 and
    // B at level 7 in slot 2 give "A^5|B^7|". Only slot 4 goes without it.
    for (int slot = 0; slot < kTeamSize; ++slot) {
        if (const Hero* hero = GetHero(slot))
            text += Format("{0}^{1}{2}", hero->HeroName(), hero->CharLevel(), slot < kTeamSize - 1 ? "|" : "");
    }
    return text;
}

std::string Player::GetPlayerStatLog() const
{
    std::string text;
    for (const auto& hero : SpawnedHeroes())
        text += hero->GetStatsLog() + '\n';
    return text;
}

void Player::TriggerAllAbilities(AbilityTrigger type)
{
    // Walks a copy of the team that also holds the heroes, so an ability that changes the slots
    // cannot upset the loop. The false flag treats each hero as the one the trigger concerns.
    for (const auto& hero : SpawnedHeroes())
        hero->_TriggerAbilities(type, false);
}

void Player::TriggerTeamAbilities(const Hero* hero, AbilityTrigger type)
{
    // The flag is false for `hero` itself and true for its teammates, so an ability can tell its
    // own event from another's.
    for (const auto& member : SpawnedHeroes())
        member->_TriggerAbilities(type, member.get() != hero);
}

void Player::TriggerTeamAbilities(const Hero* hero, AbilityTrigger type, float health)
{
    for (const auto& member : SpawnedHeroes())
        member->_TriggerAbilities(type, health, member.get() != hero);
}

void Player::UseActiveHeroAbility(int heroIndex)
{
    // Asks for readiness again here, so a press on an empty slot or during the cooldown does
    // nothing.
    if (Hero* hero = GetHero(heroIndex); hero && hero->IsAbilityReady())
        hero->SetState(HeroState::Ability1);
}

void Player::UpdateActiveAbilityTimers(float displacement)
{
    // Only the process that hosts the battle shifts the cooldowns; elsewhere the call has no
    // effect.
    if (!HostsBattle())
        return;
    for (const auto& hero : SpawnedHeroes()) {
        if (ActiveAbility* ability = hero->GetActiveAbility()) {
            Log::Info(Format("{0}, displacing ability cooldown by {1}", HERE, displacement));
            ability->DisplaceTimer(displacement);
        }
    }
}

void Player::UpdateHeroState(int index, HeroState state)
{
    // On a game server the change is passed on and the method ends, leaving the hero here as it
    // is. Without a networked player, or off the server, it falls through to the local hero. The
    // relays below follow the same pattern.
    if (NetPlayer* relay = Relay(*this))
        return relay->CallTargetUpdateHeroState(index, state);
    if (Hero* hero = GetHero(index))
        hero->SetState(state, true);
}

void Player::UpdateHeroAnim(int index, HeroAnimState state)
{
    if (NetPlayer* relay = Relay(*this))
        return relay->CallRpcUpdateHeroAnim(index, state);
    if (Hero* hero = GetHero(index))
        hero->PlayAnim(state, true);
}

// Not relayed: a client that took over its heroes' scaled levels could save them as its own.
void Player::UpdateHeroLevel(int index, int level)
{
    // The level is written to the roster's hero, not just to the figure on the field. The panel
    // shows the local team alone, so it is updated only for the local player.
    const Hero* hero = GetHero(index);
    if (!hero)
        return;
    hero->GetRosterHero()->SetLevel(level);
    if (mIsLocal && GamePanel::self)
        GamePanel::self->_TeamUpdateHero(hero->GetRosterHero(), index);
}

void Player::HeroDamage(int index, double damage, const TargetData* td)
{
    // `td` does not travel: the relay carries the slot and the amount only, so the target details
    // serve a hero shown in this process.
    if (NetPlayer* relay = Relay(*this))
        return relay->CallTargetHeroDamage(index, damage);
    if (Hero* hero = GetHero(index))
        hero->DisplayDamage(damage, td);
}

void Player::HeroHealthSync(int index, double health, double healthMax, double healthTemp)
{
    if (NetPlayer* relay = Relay(*this))
        return relay->CallTargetHeroHealthSync(index, health, healthMax, healthTemp);
    if (Hero* hero = GetHero(index))
        hero->SyncHealth(health, healthMax, healthTemp);
}

void Player::HeroAbilitySync(int index, bool isReady, float cooldown)
{
    if (NetPlayer* relay = Relay(*this))
        return relay->CallTargetHeroAbilitySync(index, isReady, cooldown);
    if (Hero* hero = GetHero(index))
        hero->SyncAbility(isReady, cooldown);
}

void Player::HeroAbilityNameSync(int index, const std::string& name)
{
    if (NetPlayer* relay = Relay(*this))
        return relay->CallTargetHeroAbilityNameSync(index, name);
    if (Hero* hero = GetHero(index))
        hero->SetActiveAbilityUIName(name);
}

void Player::HeroDodge(int index)
{
    if (NetPlayer* relay = Relay(*this))
        return relay->CallTargetHeroDodge(index);
    // The setting is read after the relay, so the device that shows the text decides, not the
    // server. It defaults to 1, which shows the text until the player turns it off.
    const Hero* hero = GetHero(index);
    if (!hero || !hero->GetAimT() || platform::Preferences::GetInt("TeamText", 1) == 0)
        return;
    const std::string text = Locale::self->GetString(LocaleIds::kStrings::Hero_Dodged);
    TextEffect::Spawn(text, hero->GetAimT()->Position(), 2, Color::White(), 1, false)->StayOnTop(true);
}

void Player::FlushHeroData()
{
    for (const auto& hero : SpawnedHeroes())
        hero->MarkDirty(Hero::kDirtyAll);
}
