/*
 * Checks which heroes and opponents an ability's target flags select in a running battle. One test
 * walks a table of flag combinations over a team with a hidden, a dead and two equally strong
 * heroes, each with and without a taunt. The other swaps, removes and reloads a hero and checks
 * that neither target lists nor taunts hold on to it. Both compare short texts built from the
 * returned list, so order and empty entries count as well.
 */
#include "battle/units/UnitData.h"
#include "tests/play/BattleTest.h"

namespace {

using enum AbilityTargets;

class TargetsTest : public BattleTest {
protected:
    /// A hero as its slot, the opponent as "E" and an empty entry as "-".
    static std::string Targets(AbilityUnit* caster, AbilityTargets flags, const AbilityRow& ability = {})
    {
        // Keeps the order of the list: "1-2" is slot 1, an entry without a unit, then slot 2.
        std::string text;
        for (AbilityUnit* unit : PlayerMan::self->GetTargets(ability, flags, caster, 0)) {
            const Hero* hero = Hero::AsSpawned(unit);
            text += hero ? std::to_string(hero->HeroIndex()) : unit ? "E" : "-";
        }
        return text;
    }
};

TEST_F(TargetsTest, EachSelectionFindsItsHeroes)
{
    Start({.round = 303});
    WaitForOpponent();
    Player& player = ThePlayer();
    // Slot 0 hides and is the weakest, slot 2 is dead, and slots 1 and 3 tie as the strongest.
    const double healths[] = {1, 5, 0, 5, 2};
    // Health and stealth must be set before the table runs, since its expected texts rest on them.
    for (int slot = 0; slot < Player::kTeamSize; ++slot)
        player.GetHero(slot)->SetHealth(healths[slot]);
    player.GetHero(0)->SetStealth(1);
    AbilityUnit* const foe = Opponent();
    AbilityUnit* const ally = player.GetHero(1);

    // The caster's side matters: for Front and Team, the ally in slot 1 gets "034", without itself
    // and the dead slot 2, while the foe gets "134", because it cannot see slot 0. A taunt from
    // slot 4 redirects only the foe's picks of single heroes: the strongest with its neighbours
    // changes from "1-2" to "43-", as slot 4 has no neighbour on its far side.
    const struct {
        AbilityUnit* caster;
        AbilityTargets flags;
        const char* plain;
        const char* whileSlot4Taunts;
    } cases[] = {
        {ally, AbilityTargets::Enemy | Self, "E1", "E1"},
        {ally, Front | Team, "034", "034"},
        {foe, Front | Team, "134", "134"},
        {foe, Right | Back | Left | Team | HeroRandom, "", ""},
        {ally, Front | HeroLeastHealth, "0", "0"},
        {foe, Front | HeroLeastHealth, "4", "4"},
        {foe, Front | HeroMostHealth, "1", "4"},
        {foe, Front | OutsideToCenter, "14", "44"},
        {ally, Front | AdjacentTargets, "02", "02"},
        {ally, Front | AdjacentDead, "-2", "-2"},
        {ally, Front | AbilityTargets::Enemy | AdjacentTargets, "E", "E"},
        {foe, Front | HeroMostHealth | AdjacentTargets, "1-2", "43-"},
        {foe, Front | PlayerDead, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUnderlying(c.flags));
        EXPECT_EQ(Targets(c.caster, c.flags), c.plain);
        // Added and removed within each pass, so no case inherits the taunt of the one before.
        player.AddTaunt(player.GetHero(4));
        EXPECT_EQ(Targets(c.caster, c.flags), c.whileSlot4Taunts);
        player.RemoveTaunt(player.GetHero(4));
    }
    EXPECT_THAT(Targets(foe, Front | CenterToOutside), testing::AnyOf("1", "3"));

    // The trait filter applies to both sides: of the team and the opponent, only slot 3 has the
    // trait and remains.
    AbilityRow picky;
    picky.mTraitCondition = AbilityRow::TraitConditions::AffectsOnly;
    picky.mTraits = {"", "Left-handed"};
    player.GetHero(3)->Data()->m_Traits.emplace_back("Left-handed");
    EXPECT_EQ(Targets(ally, Front | Team | AbilityTargets::Enemy, picky), "3");
}

TEST_F(TargetsTest, AHeroThatLeftTheFieldIsNoTargetAndComesBackAsItself)
{
    Start({.round = 303, .edit = [](backend::Account& account) { account.heroes[15] = {}; }});
    WaitForOpponent();
    Player& player = ThePlayer();
    RosterTeam& team = *player.GetRoster()->GetSelectedTeam();
    // Holds a reference so that the hero outlives its place in the team and can be compared with
    // the one that returns.
    const Ref<Hero> benched = player.GetHero(4);

    player.AddTaunt(benched.Get());
    team.SetHero(4, player.GetRoster()->FindHero(15));
    // The slot must hold another hero that has finished loading before the old one's taunt is
    // checked.
    game->WaitUntil([&] { return player.GetHero(4) != benched.Get() && player.GetHero(4)->IsLoaded(); }, 10);
    EXPECT_EQ(player.GetTaunt(true), nullptr);
    team.SetHero(4, benched->GetRosterHero());
    EXPECT_EQ(player.GetHero(4), benched.Get());

    // Read while the hero is still in the team; removal and reloading both go by this id.
    const int id = benched->GetRosterHero()->Id();
    player.RemoveHero(id);
    game->Run(0.2);
    // Slot 2 is alive and slot 4 is empty, so neither neighbour counts as dead and both entries
    // are empty.
    EXPECT_EQ(Targets(player.GetHero(3), Front | AdjacentDead), "--");
    // Slot 4 has no hero now, and -1 is no slot at all. No result is compared; the game just has
    // to carry on.
    player.UseActiveHeroAbility(4);
    player.UseActiveHeroAbility(-1);
    player.HeroHealthSync(5, 1, 1, 0);

    player.LoadHero(player.GetRoster()->FindHero(id), 4);
    // The slot stays empty until the hero arrives, hence the test for null before asking whether
    // it is loaded.
    game->WaitUntil([&] { return player.GetHero(4) && player.GetHero(4)->IsLoaded(); }, 10);
}

} // namespace
