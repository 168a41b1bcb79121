/*
 * Works out costs, bonuses, gear, teams and counters on a design held in memory, so that the
 * expected numbers can be followed by hand. The constructor fills the tables, loads the values
 * from them, makes a player and lets the queued operations run. A test then hands the roster its
 * heroes with Own, changes them through RosterHero, Roster or Inventory and reads the resulting
 * figures. The managers reached through self, the database connection and the clock are global,
 * not part of the fixture.
 */
#include "profile/Roster.h"
#include "app/OperationsManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/UnitData.h"
#include "content/design/ConstValues.h"
#include "content/design/GameValues.h"
#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Json.h"
#include "profile/Inventory.h"
#include "profile/ItemsManager.h"
#include "profile/RelicsManager.h"
#include "profile/UserData.h"
#include "screens/heroes/BarracksPanel.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

using kStat = RosterHero::kStat;
using kBonus = Roster::kBonus;

namespace {

/// A player over a design small enough to work out by hand. Hero 1 has two gearsets of the items 1 to 8, each of which
/// gives 10 points of tap damage; hero 2 has a gearset of one item and a trait that is no statistic.
class SmallRoster : public testing::Test {
protected:
    SmallRoster()
    {
        // The connection has to be in place before the values are loaded from it, and the values
        // before a player and its roster are set up. Whatever these steps queue takes effect when
        // the operations run at the end.
        FillDesign();
        const Ref<Node> values = Node::Create("Values");
        values->Add<ConstValues>()->Init();
        values->Add<HeroValues>()->Init();
        values->Add<ItemValues>()->Init();
        GameValues::self = values->Add<GameValues>();
        player = players.AddPlayer(-1);
        player->Init();
        RelicsManager::self->Init();
        RunOperations();
    }

    static void FillDesign()
    {
        const auto db =
            std::make_shared<platform::sqlite::Connection>(":memory:", platform::sqlite::OpenMode::ReadWriteCreate);
        const auto fill = [&db](const char* table, const char* columns, const char* rows) {
            db->Execute(Format("CREATE TABLE {0} ({1})", table, columns));
            db->Execute(Format("INSERT INTO {0} {1}", table, rows));
        };
        fill("game_constants", "hero_base_cost, hero_level_cost", "VALUES (10, 1.07)");
        fill("star_levels", "cost", "VALUES (5), (10), (20)");
        fill("heroes",
             "id, name, enabled, base_star_level, cost_modifier, passive_damage, tap_damage, health, "
             "health_regen, dodge_rating, trait_stat_id",
             "VALUES (1, 'A', 1, 1, 1.5, 0.1, 2.5, 10, 1, 2, 2), (2, 'B', 1, 2, 1, 1, 1, 1, 1, 1, 99), "
             "(3, 'C', 1, 9, 1, 1, 1, 1, 1, 1, 1)");
        fill("items", "id, rarity_id, pieces",
             "SELECT column1, 1, 3 FROM (VALUES (1), (2), (3), (4), (5), (6), (7), (8))");
        fill("item_stat", "item_id, stat_id, val", "SELECT id, 2, 10 FROM items UNION VALUES (1, 99, 10)");
        fill("gearsets", "id, hero_id, tier_id", "VALUES (1, 1, 1), (2, 1, 2), (3, 2, 1)");
        fill("gearset_item", "id, gearset_id, item_id",
             "SELECT g.id * 10 + i.id, g.id, i.id FROM gearsets g, items i WHERE g.id < 3 OR i.id = 1");
        fill("bosses", "id, relic_id", "VALUES (20, 1), (21, 2)");
        fill("relic_stat", "relic_id, stat_id", "VALUES (1, 2), (2, 13)");
        fill("trunks", "occasion_id, daily_max, occasion_max", "VALUES (1, 3, 4), (2, 3, 0)");
        SQLiteService::SetConnection(db);
    }

    static void RunOperations()
    {
        for (int frame = 0; frame < 20; ++frame)
            OperationsManager::self->Update(0);
    }

    /// Each entry is id, stars, level and tier.
    void Own(std::initializer_list<std::array<int, 4>> heroes, const Json& team = Json::array())
    {
        Json data;
        for (const auto& [id, stars, level, tier] : heroes) {
            data["heroes"]["data"].push_back(
                {{"id", id}, {"star_level", stars}, {"current_level", level}, {"highest_level", 0}, {"tier_id", tier}});
        }
        // The list holds one team, so index 7 points past it and the roster has to fall back to
        // team 0.
        data["teams"]["data"] = {{"current", 7}, {"teams", Json::array({team})}};
        ASSERT_TRUE(Heroes().SetData(data));
    }

    static EffectRow Effect(EffectType type, kStat stat, std::string amount)
    {
        EffectRow effect;
        effect.m_EffectType = type;
        effect.m_EffectStat = static_cast<EffectStat>(stat);
        effect.m_Params = std::move(amount);
        return effect;
    }

    Roster& Heroes() { return *player->GetRoster(); }
    RosterHero& HeroNo(int id) { return *Heroes().GetHero(id); }

    PlayerMan players;
    Player* player = nullptr;
};

} // namespace

// The next level costs base cost times modifier times level cost to the power of the level: 10 *
// 1.5 * 1.07^10 for hero 1 at level 10. With 1.07 as a double that would be 29.50727, too far off
// for the tolerance.
TEST_F(SmallRoster, CostsAndBaseValuesKeepTheirFloatSteps)
{
    Own({{1, 1, 3, 1}});
    // 1.07 as a float is 1.07000005245..., and 0.1f * 3 rounds to the float 0.300000011920929.
    EXPECT_NEAR(HeroNo(1).CalcNextLevelCost(10), 29.507284824, 1e-8);
    EXPECT_EQ(HeroNo(1).AutoDPS(), 0.300000011920928955078125);
    EXPECT_EQ(HeroNo(1).TapDamage(), 7.5);
    EXPECT_DOUBLE_EQ(HeroNo(1).GetPower(), 6 + 3 * 40 + 0.300000011920929 * 2 + 75 + 30);
}

TEST_F(SmallRoster, EveryBonusMultipliesAStatistic)
{
    // The base tap damage is 2.5 * 24 = 60. The closing factor of 1.2 below comes from the total
    // level: 24 + 1 = 25 earns the first bonus.
    Own({{1, 1, 24, 5}, {2, 2, 1, 1}}, {1, 2});
    // Relics are keyed by their boss: 20 stands for relic 1 and gives 20%, 21 stands for relic 2
    // and gives 60 / 12 = 5%.
    player->GetInventory()->SetData(Json::parse(R"({"relics": {"20": 20, "21": 60}})"));
    HeroNo(1).ApplyPassiveStat(Effect(EffectType::Stat, kStat::TapDamage, "30"));
    HeroNo(1).ApplyPassiveStat(Effect(EffectType::TemporaryStat, kStat::TapDamage, "20"));
    HeroNo(1).ApplyPassiveStat(Effect(EffectType::Stat, static_cast<kStat>(40), "20"));
    const EffectRow rally = Effect(EffectType::TemporaryStat, kStat::TeamTap, "100");
    HeroNo(2).ApplyPassiveStat(rally);

    // Abilities 1.5, sixteen items 2.6, relics 1 + (20 + 60 / 12)%, talent 1 on the trait and on all: 1.8.
    const double own = 1.5 * 2.6 * 1.25 * 1.8;
    // Each team mate has 1.05 from the relic and 1.4 from the talent; the rally doubles one of them.
    const double team = 1 + (1.47 - 1) + (2.94 - 1);
    EXPECT_NEAR(HeroNo(1).TapDamage(), 60 * own * team * 1.2, 1e-9);
    HeroNo(2).RemovePassiveStat(rally);
    EXPECT_NEAR(HeroNo(1).TapDamage(), 60 * own * 1.94 * 1.2, 1e-9);
    EXPECT_EQ(HeroNo(1).GetStatBonus(kStat::Count), 1);
}

TEST_F(SmallRoster, APassiveStatIsLoggedUnderTheMethodThatChangedIt)
{
    Own({{1, 1, 1, 1}});
    LogManager::self->EnableLogType(LogTypes::Roster);
    const LogCapture log;
    const EffectRow tap = Effect(EffectType::Stat, kStat::TapDamage, "30");
    HeroNo(1).ApplyPassiveStat(tap);
    HeroNo(1).RemovePassiveStat(tap);
    LogManager::self->DisableLogType(LogTypes::Roster);
    EXPECT_EQ(log.Count("RosterHero::ApplyPassiveStat\nA: "), 1);
    EXPECT_EQ(log.Count("RosterHero::RemovePassiveStat\nA: "), 1);
    EXPECT_EQ(log.Count("_ChangePassiveStat"), 0);
}

TEST_F(SmallRoster, TheHeroesScreenOrdersNamesByLetterBeforeAccent)
{
    const auto named = [this](int id, const char* name) {
        SQL::Heroes row = HeroNo(id).Values();
        row.Name = name;
        return RosterHero(row, Heroes(), *player);
    };
    const RosterHero zed = named(1, "Zed");
    // In UTF-8 the accented letter starts with byte 0xC3, above that of Z, so a comparison of
    // bytes would put Zed first.
    const RosterHero elan = named(2, "\u00c9lan");
    EXPECT_TRUE(BarracksPanel::RosterOrder(elan, zed));
    EXPECT_FALSE(BarracksPanel::RosterOrder(zed, elan));
}

TEST_F(SmallRoster, TotalLevelsEarnBonusesInCycles)
{
    // Bonuses come every 25 levels up to 350, then every 30: 400 has 14 + 1 = 15 of them and waits
    // for 350 + 60 = 410. A bonus multiplies its kind by 1.2, so a second one gives 1.44. The
    // fourteenth raises all three kinds shown, the fifteenth tap damage alone.
    const struct {
        int total, count, next;
        double tap, health, gold;
    } cases[] = {
        {24, 0, 25, 1, 1, 1},
        {25, 1, 50, 1.2, 1, 1},
        {349, 13, 350, 1.2, 1.2, 1.44},
        {350, 14, 380, 1.44, 1.44, 1.728},
        {400, 15, 410, 1.728, 1.44, 1.728},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.total);
        Heroes().CalcTotalRosterBonuses(expected.total);
        EXPECT_EQ(Heroes().THLBonusCount(), expected.count);
        EXPECT_EQ(Heroes().THLNextLevelBonus(), expected.next);
        EXPECT_DOUBLE_EQ(Heroes().GetTotalHeroLevelsBonus(kBonus::TapDamage), expected.tap);
        EXPECT_DOUBLE_EQ(Heroes().GetTotalHeroLevelsBonus(kBonus::Health), expected.health);
        EXPECT_DOUBLE_EQ(HeroNo(1).GetFinalStat(kStat::GoldFromIdle), expected.gold);
    }
}

TEST_F(SmallRoster, TalentsNeedStarsAndGear)
{
    Own({{1, 3, 1, 6}, {2, 5, 1, 9}, {3, 5, 1, 4}});
    // Hero 3 has five stars but is at tier 4, and so has no talent: stars alone do not suffice.
    EXPECT_EQ(HeroNo(1).HighestTalent(), 2);
    EXPECT_EQ(HeroNo(3).HighestTalent(), 0);
    EXPECT_DOUBLE_EQ(Heroes().GetTalentBonus(kStat::TapDamage), 1.2);
    EXPECT_DOUBLE_EQ(Heroes().GetTalentBonus(kStat::AllStats), 1.2 + 12.4);
}

TEST_F(SmallRoster, SoulstoneCostsFollowStarsAndOwnership)
{
    Own({{1, 1, 1, 1}});
    // An owned hero pays for the next star, 10 for the second. A hero not yet owned pays for the
    // stars it starts with, 5 + 10 = 15 for hero 2. Past the last row of the table the cost is
    // 1000, and a star level of -1 gives -1.
    EXPECT_EQ(HeroNo(1).CalcSoulstonesNeeded(), 10);
    EXPECT_EQ(HeroNo(2).CalcSoulstonesNeeded(), 15);
    HeroNo(1).SetStarLevel(3);
    EXPECT_EQ(HeroNo(1).CalcSoulstonesNeeded(), 1000);
    HeroNo(1).SetStarLevel(-1);
    EXPECT_EQ(HeroNo(1).CalcSoulstonesNeeded(), -1);
    HeroNo(3).SetSoulStones(500);
    EXPECT_FALSE(HeroNo(3).CanUpgrade());
}

TEST_F(SmallRoster, GearIsBuiltFromFragmentsAndCountsOnce)
{
    Own({{1, 1, 1, 1}, {2, 2, 1, 1}});
    Inventory& inventory = *player->GetInventory();
    // An item takes 3 pieces, so 4 fragments build it once and leave 1. At level 1 its 10 points
    // lift the tap damage from 2.5 to 2.5 * 1.1 = 2.75.
    inventory.SetRewardData(Json::parse(R"({"fragments": {"1": 4}})"), false, RewardSource::Admin, "");
    EXPECT_TRUE(HeroNo(1).CanBuildItem());
    inventory.BuyGear(&HeroNo(1), 0);
    EXPECT_EQ(inventory.GetGearFragment(1)->Count(), 1);
    EXPECT_FALSE(HeroNo(1).CanBuildItem());
    EXPECT_DOUBLE_EQ(HeroNo(1).TapDamage(), 2.75);

    for (int tier = 1; tier <= 2; ++tier) {
        // Slot 0 is already filled in the first round and must not count twice. The eighth item
        // completes the gearset and moves the hero to tier 2 with empty slots; a full tier 2 has
        // no successor and stays. The bonus is 1.8 after eight items and 2.6 after sixteen.
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ(HeroNo(1).AddGear(slot, false), tier == 1 && slot == 7);
        EXPECT_EQ(HeroNo(1).GearsetTier(), 2);
        EXPECT_EQ(HeroNo(1).HasGear(7), tier == 2);
        EXPECT_DOUBLE_EQ(HeroNo(1).GetStatBonus(kStat::TapDamage), 1 + 0.8 * tier);
    }
    // A gearset of one item has no slot 5, so the call must change nothing.
    HeroNo(2).AddGear(5, false);
    EXPECT_EQ(HeroNo(2).GetStatBonus(kStat::TapDamage), 1);
    EXPECT_FALSE(HeroNo(2).HasGear(8));
}

TEST_F(SmallRoster, LockingClosesTheGapInEveryTeam)
{
    Own({{1, 1, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1}}, {1, 2, 3});
    EXPECT_EQ(Heroes().TeamSelectedIndex(), 0);
    EXPECT_TRUE(Heroes().IsTeamEmpty(1));
    Heroes().CloneSelectedTeam(1);
    // Hero 3 trades places with the hero in front: 1,2,3 becomes 3,2,1 in the copy, while team 0
    // keeps its order. Locking hero 2 then leaves 3,1 here and 1,3 there.
    Heroes().GetTeam(1)->SwapHeroes(0, &HeroNo(3));

    Heroes().LockHero(2, false);
    Heroes().LockHero(777, false);
    Heroes().UnlockHero(777, false);
    Heroes().UnlockHero(1, false);
    Heroes().SetTeamHeroIndestructible(4, true);
    EXPECT_EQ(Heroes().GetTeam(0)->GetHero(1), &HeroNo(3));
    EXPECT_EQ(Heroes().GetTeam(1)->GetSave(), "3,1");
    EXPECT_EQ(Heroes().GetTeam(2)->GetSave(), "");
    EXPECT_EQ(Heroes().UnlockedHeroesCount(), 2);
}

TEST_F(SmallRoster, TheItemCatalogueIsReplacedByEachLoad)
{
    ItemsManager::self->Init();
    RunOperations();
    ItemsManager::self->Init();
    // Two loads are queued before either runs, on top of one that has finished. Appending would
    // multiply the 2 stats of item 1 and the 8 items of the gearset.
    ItemsManager::self->Init();
    RunOperations();
    EXPECT_EQ(ItemsManager::self->GetItemStats(1)->size(), 2U);
    EXPECT_EQ(ItemsManager::self->GetGearsetItems(1, 2)->size(), 8U);
    EXPECT_EQ(ItemsManager::self->GetGearsetItems(1, 3), nullptr);
}

TEST_F(SmallRoster, AccountLevelsCapsAndDailyCounters)
{
    UserData& account = *player->GetUserData();
    // 37499 falls just short of level 11 and lies 22499 above 15000, where level 10 starts; 37501
    // is 1 past 37500, the start of level 11.
    for (const auto& [points, level, beyond, cap] :
         {std::array{49, 0, 49, 2}, {50, 1, 0, 2}, {300, 3, 0, 3}, {37499, 10, 22499, 7}, {37501, 11, 1, 8}}) {
        account.SetPoints(points);
        EXPECT_EQ((std::array{account.AccountVIP(), account.AccountVipPointsToNextVip(), account.TicketCap()}),
                  (std::array{level, beyond, cap}));
    }

    // Five are asked of each trunk, with a daily_max of 3. Trunk 1 stops at a total of 3, under
    // its occasion_max of 4. Trunk 2, whose occasion_max is 0, stops at 3 for the day while its
    // total goes on to 5.
    for (const int amount : {2, 2, 1})
        account.IncrementEvent(1, amount);
    account.IncrementEvent(2, 5);
    EXPECT_EQ(account.GetUserTrunkData(1).mTotal, 3);
    EXPECT_EQ(account.GetUserTrunkData(2).mDay, 3);
    EXPECT_EQ(account.GetUserTrunkData(2).mTotal, 5);

    // The one ticket is a marker: a reset shows by its return to 0. The calls below build on one
    // another, since a check depends on the day of the reset before it, so their order matters.
    const auto isResetAt = [&account](DateTime now) {
        account.SetDailyTickets(1);
        Time::SetUtcNow(now);
        account.CheckDailyReset();
        return account.DailyTickets() == 0;
    };
    EXPECT_TRUE(isResetAt(DateTime::From(2024, 3, 5, 1)));
    EXPECT_FALSE(isResetAt(DateTime::From(2024, 3, 5, 23, 59)));
    EXPECT_TRUE(isResetAt(DateTime::From(2024, 3, 6)));
    // The day of the month is the same as in the call before, so comparing that number alone would
    // miss this reset.
    EXPECT_TRUE(isResetAt(DateTime::From(2024, 4, 6)));
}
