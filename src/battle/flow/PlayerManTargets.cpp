// Turning an ability's target bits into units, and choosing the teams that an enemy turns to.

#include "battle/flow/PlayerMan.h"

#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitData.h"

namespace {

using Targets = std::vector<AbilityUnit*>;

/// Gathers the targets of one use of an ability, team by team.
class TargetSearch {
public:
    // Enemy and Self are settled before any team is looked at, because the neighbour searches
    // start from whatever is already listed.
    TargetSearch(AbilityTargets flags, AbilityUnit* caster)
        : mFlags(flags), mCaster(caster), mIsEnemy(dynamic_cast<Enemy*>(caster) != nullptr)
    {
        if (Wants(AbilityTargets::Enemy))
            mTargets.push_back(Level::self->EnemyUnit());
        if (Wants(AbilityTargets::Self))
            mTargets.push_back(caster);
    }

    // Runs once per selected team, adding to one shared list. The neighbour searches must stay
    // last: they widen what the other bits have gathered, finds from earlier teams included.
    void LookAt(const Player& player)
    {
        // A taunting hero stands in for every single choice.
        Hero* const taunt = player.GetTaunt(mIsEnemy);
        const auto choose = [&](AbilityTargets flag, Hero* (Player::*find)(bool) const) {
            if (Wants(flag))
                mTargets.push_back(taunt ? taunt : (player.*find)(mIsEnemy));
        };

        if (Wants(AbilityTargets::Team))
            AddTeam(player);
        choose(AbilityTargets::HeroLeastHealth, &Player::FindHeroWithLeastHealth);
        choose(AbilityTargets::HeroMostHealth, &Player::FindHeroWithMostHealth);
        choose(AbilityTargets::HeroRandom, &Player::GetRandomHero);
        // A fallen team is represented by its hero 0 alone.
        if (Wants(AbilityTargets::PlayerDead) && player.IsTeamDead())
            mTargets.push_back(player.GetHero(0));
        // This choice yields a pair, so a taunting hero is entered twice.
        if (Wants(AbilityTargets::OutsideToCenter))
            Add(taunt ? Player::HeroPair{taunt, taunt} : player.FindHeroesOutsideToCenter(mIsEnemy));
        choose(AbilityTargets::CenterToOutside, &Player::FindHeroCenterToOutside);
        if (Wants(AbilityTargets::AdjacentDead))
            AddNeighbours(player, &Player::FindDeadHeroesAdjacentToHero);
        if (Wants(AbilityTargets::AdjacentTargets))
            AddNeighbours(player, &Player::FindHeroesAdjacentToHero);
    }

    Targets Take() { return std::move(mTargets); }

private:
    bool Wants(AbilityTargets flag) const { return Has(mFlags, flag); }
    void Add(const Player::HeroPair& heroes) { mTargets.insert(mTargets.end(), heroes.begin(), heroes.end()); }

    void AddTeam(const Player& player)
    {
        // Stealth hides a hero from an enemy caster only, and a taunt does not narrow this
        // team-wide choice.
        for (const auto& hero : player.SpawnedHeroes()) {
            if (hero.get() != mCaster && hero->Health() > 0 && (!mIsEnemy || hero->Stealth() <= 0))
                mTargets.push_back(hero.get());
        }
    }

    /// Those of the targets so far or, while there are none, of the caster.
    void AddNeighbours(const Player& player, Player::HeroPair (Player::*find)(const Hero*, bool) const)
    {
        // Loops over a copy, since Add inserts into mTargets and could invalidate its iterators.
        // Null entries and units that are not heroes fail the cast and are passed over. With just
        // the enemy listed, the list is not empty, so the caster is not used and no neighbours are
        // added.
        for (AbilityUnit* unit : mTargets.empty() ? Targets{mCaster} : Targets(mTargets)) {
            if (const auto* hero = dynamic_cast<Hero*>(unit))
                Add((player.*find)(hero, mIsEnemy));
        }
    }

    AbilityTargets mFlags;
    AbilityUnit* mCaster;
    bool mIsEnemy;
    Targets mTargets;
};

bool HasTraits(const AbilityUnit& unit, const TraitList& traits)
{
    // Blank traits are ignored, so an empty list accepts any unit, while a unit without data fails
    // at the first real trait.
    return std::ranges::all_of(traits, [data = unit.Data()](const Trait& trait) {
        return trait.empty() || (data && std::ranges::count(data->m_Traits, trait) > 0);
    });
}

} // namespace

Targets PlayerMan::GetTargets(const AbilityRow& ability, AbilityTargets targetFlags, AbilityUnit* selfUnit,
                              int facingFront) const
{
    TargetSearch search(targetFlags, selfUnit);
    for (const Player* player : GetTargetPlayersForEnemy(targetFlags, facingFront))
        search.LookAt(*player);

    Targets targets = search.Take();
    // Filtering follows the whole search, so a neighbour can stay when the unit it was found from
    // is dropped. Null entries survive it, and callers must expect them.
    if (ability.mTraitCondition == AbilityRow::TraitConditions::AffectsOnly)
        std::erase_if(targets, [&](const AbilityUnit* unit) { return unit && !HasTraits(*unit, ability.mTraits); });
    return targets;
}

// Bit 0 selects the team faced, bits 1 to 3 the slots after it. With facing 2 and bit 3 set, index
// 5 wraps to slot 1. Empty slots are skipped.
std::vector<Player*> PlayerMan::GetTargetPlayersForEnemy(AbilityTargets targetFlags, int facing) const
{
    std::vector<Player*> players;
    for (int direction = 0; direction < kTeamMax; ++direction) {
        Player* player = GetPlayerWithTeamIndex(facing + direction);
        if (player && Has(targetFlags, static_cast<AbilityTargets>(1 << direction)))
            players.push_back(player);
    }
    return players;
}

std::vector<NetPlayer*> PlayerMan::GetTargetNetPlayersForEnemy(AbilityTargets targetFlags, int facing) const
{
    std::vector<NetPlayer*> netPlayers;
    for (const Player* player : GetTargetPlayersForEnemy(targetFlags, facing))
        netPlayers.push_back(player->GetNetPlayer());
    return netPlayers;
}

int PlayerMan::FindRandomLivingTeamIndex() const
{
    std::vector<int> living;
    for (const auto& player : mPlayers) {
        if (player->TeamHealth() > 0)
            living.push_back(player->TeamIndex());
    }
    // 0 is also a real team index, so this result alone does not prove that a team is alive.
    return living.empty() ? 0 : living[Random::Range(0, static_cast<int>(living.size()))];
}

int PlayerMan::FindLivingTeamIndex(int startTeamIndex) const
{
    for (int step = 0; step < kTeamMax; ++step) {
        const Player* player = GetPlayerWithTeamIndex(startTeamIndex + step);
        // Returns the team's own index, as the sum may pass 3: from start 3 with only team 1
        // alive, the steps try 3, 4 and 5, and 5 wraps to slot 1.
        if (player && player->TeamHealth() > 0)
            return player->TeamIndex();
    }
    return -1;
}

Player* PlayerMan::FindPlayerWithMostHealth() const
{
    // On a tie the first in mPlayers wins, so equal healths of zero still give a player.
    return mPlayers.empty() ? nullptr : std::ranges::max_element(mPlayers, {}, &Player::TeamHealth)->get();
}
