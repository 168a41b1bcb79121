/*
 * Checks the components that answer questions about the game's design from SQL tables. Each test
 * gets its own database in memory, fills in the few rows it needs, sets the clock where dates
 * matter and compares the answers. The connection is handed to SQLiteService, through which the
 * components reach the rows. Some values are kept once read, so a test that changes their rows has
 * to call Init again.
 */
#include "content/design/ConstValues.h"
#include "content/design/GameValues.h"
#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "content/design/ZoneValues.h"
#include "engine/scene/Frame.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The value components over an empty design database.
class ValuesTest : public testing::Test {
protected:
    ValuesTest()
    {
        Resources::Mount(Resources::ContentFolder() / "packaged.zip");
        // The tuple is needed just for the types of its elements: one table is created for each.
        // The tables and the connection have to be in place before Init.
        std::apply([this](auto... row) { (db->CreateTable<decltype(row)>(), ...); }, SQL::DesignTables());
        SQLiteService::SetConnection(db);
        game->Init();
    }
    ~ValuesTest() override { Frame::DestroyScene(); }

    /// Adds a row that is blank except for what `edit` sets.
    template <class Row>
    void Add(const std::function<void(Row&)>& edit)
    {
        Row row;
        edit(row);
        db->Insert(row);
    }

    static void SetNow(std::string_view time) { Time::SetUtcNow(DateTime::Parse(time).value()); }

    template <class Row>
    static std::vector<int> Ids(const std::vector<Row>& rows)
    {
        std::vector<int> ids;
        std::ranges::transform(rows, std::back_inserter(ids), &Row::Id);
        return ids;
    }

    // An SQLite database in memory lives as long as its connection, so nothing passes from one
    // test to the next. The members below depend on their order, as game is added to node.
    SQLiteService::ConnectionPtr db =
        std::make_shared<platform::sqlite::Connection>(":memory:", platform::sqlite::OpenMode::ReadWriteCreate);
    Ref<Node> node = Node::Create("Values");
    Ref<GameValues> game = node->Add<GameValues>();
};

TEST_F(ValuesTest, TheLoginCalendarAndOccasionsTurnOverAtTen)
{
    db->Execute("INSERT INTO login_incentives VALUES (1, '', '2029-12-01'), (2, '', '2030-01-01');");
    // The reward ids run against the order of the months, so 12 can come only from December's
    // calendar and 1 only from January's.
    db->Execute(
        "INSERT INTO login_incentive_rewards (id, login_incentive_id, reward_type_id) VALUES (12, 1, 7), (1, 2, 7);");
    db->Execute("INSERT INTO occasions VALUES (5, '', '2030-01-01', '2030-01-03');");

    // A second before ten still belongs to 31 December.
    SetNow("2030-01-01 09:59:59");
    EXPECT_THAT(Ids(game->GetDailyRewardSchedule()), ElementsAre(12));
    SetNow("2030-01-01 10:00");
    EXPECT_THAT(Ids(game->GetDailyRewardSchedule()), ElementsAre(1));

    // The occasion runs from ten o'clock on its first date up to ten on its last, 48 hours in all.
    // Three in the morning of the 2nd lies within the game day of the 1st.
    for (const auto& [now, runs] : {std::pair{"2030-01-01 09:59", false},
                                    {"2030-01-01 10:00", true},
                                    {"2030-01-02 03:00", true},
                                    {"2030-01-03 09:59", true},
                                    {"2030-01-03 10:00", false}}) {
        SetNow(now);
        EXPECT_EQ(!game->GetRunningEvent().empty(), runs) << now;
    }
}

TEST_F(ValuesTest, TheBossScheduleCoversAWeekAndSkipsEmptyDays)
{
    db->Execute("INSERT INTO multiplayer_boss_schedule VALUES (1, 9, '2030-01-30'), (2, 9, '2030-02-06'), "
                "(3, 9, '2030-01-31'), (4, 9, '2030-02-07');");
    // This schedule goes by the calendar date and not by the turn at ten. The week is 31 January
    // to 6 February, which leaves out rows 1 and 4; counted from the 30th it would hold row 1 and
    // not row 2. Days without a boss give no entry, so two rows come back, in order of date.
    SetNow("2030-01-31 00:30");
    EXPECT_THAT(Ids(game->GetBossSchedule()), ElementsAre(3, 2));
}

TEST_F(ValuesTest, FairiesBringOnlyEnabledPowerupsAndPremiumOnlyWithAnAd)
{
    struct Powerup {
        int id, tier, premium, enabled;
    };
    for (const Powerup p :
         {Powerup{1, 1, 0, 1}, {2, 1, 1, 1}, {3, 1, 0, 0}, {4, 2, 0, 1}, {5, 2, 1, 1}, {6, 2, 0, 0}}) {
        Add<SQL::Powerups>([&](auto& row) {
            std::tie(row.Id, row.FairyTier, row.Premium, row.Enabled) = std::tie(p.id, p.tier, p.premium, p.enabled);
            // Equal weights make it practically impossible for a hundred draws to miss one of two
            // candidates.
            row.FairyWeight = 1;
        });
    }
    const auto draws = [&](bool ad, bool premium) {
        std::set<int> seen;
        for (int i = 0; i < 100; ++i)
            seen.insert(game->GetFairyReward(ad, premium).value().Id);
        return seen;
    };
    // Without an ad the first tier is drawn from, and asking for premium changes nothing: powerup
    // 2 stays out. With an ad it is the second tier, where premium adds 5 to 4. The disabled 3 and
    // 6 never come.
    EXPECT_THAT(draws(false, true), ElementsAre(1));
    EXPECT_THAT(draws(true, false), ElementsAre(4));
    EXPECT_THAT(draws(true, true), ElementsAre(4, 5));
}

TEST_F(ValuesTest, KeptValuesAreReadAgainAfterAReload)
{
    db->Execute("INSERT INTO star_levels (cost) VALUES (5), (10), (20);");
    // Running totals: 5, then 5 + 10 = 15, then 15 + 20 = 35.
    EXPECT_THAT(game->GetStarLevelTotalCosts(), ElementsAre(5, 15, 35));
    db->Execute("UPDATE star_levels SET cost = 1;");
    game->Init();
    EXPECT_THAT(game->GetStarLevelTotalCosts(), ElementsAre(1, 2, 3));

    Add<SQL::GameConstants>([](auto& row) { row.MaxRound = 12345.9f; });
    node->Add<ConstValues>()->Init();
    // The second Init finds no row, and the value read before must stand. It is cut and not
    // rounded, so 12345.9 gives 12345.
    db->Execute("DELETE FROM game_constants;");
    ConstValues::self->Init();
    EXPECT_EQ(ConstValues::MaxRound(), 12345);
}

TEST_F(ValuesTest, AStagePlanMergesPacksAndBossesByRound)
{
    db->Execute("INSERT INTO packs VALUES (1, 4, 15), (2, 4, 2), (3, 5, 1);");
    db->Execute("INSERT INTO pack_grunt (pack_id, grunt_id) VALUES (2, 21), (1, 9), (2, 10);");
    db->Execute("INSERT INTO stage_round_boss VALUES (1, 4, 62, 10);");
    SQL::Stages stage;
    stage.Id = 4;

    using testing::FieldsAre;
    // The entries are sorted by round and hold the round, the boss or 0, and the grunts. Pack 3
    // belongs to stage 5 and is left out. Pack 2 keeps its grunts in the order of their rows, 21
    // before 10.
    EXPECT_THAT(node->Add<ZoneValues>()->GetStageEnemies(stage),
                ElementsAre(FieldsAre(2, 0, ElementsAre(21, 10)), FieldsAre(10, 62, IsEmpty()),
                            FieldsAre(15, 0, ElementsAre(9))));
}

TEST_F(ValuesTest, HeroesNamedByIdCountEvenWhenDisabled)
{
    for (const int id : {1, 2, 3, 4}) {
        // No id is set, so the test counts on the rows being numbered 1 to 4 as they are inserted.
        Add<SQL::Heroes>([&](auto& row) {
            row.Enabled = id <= 2;
            row.BaseStarLevel = id == 2 ? 3 : 1;
        });
    }
    const Ref<HeroValues> heroes = node->Add<HeroValues>();
    // Star level 1 brings hero 1; hero 3 has that level too but is disabled. Hero 4 is disabled as
    // well, yet named by id. Hero 1 meets both conditions and must appear once.
    EXPECT_THAT(Ids(heroes->GetHeroes({1}, {1, 4})), testing::UnorderedElementsAre(1, 4));
    // Empty conditions select nobody, not everybody.
    EXPECT_THAT(heroes->GetHeroes({}, {}), IsEmpty());
}

TEST_F(ValuesTest, AnUnknownItemHasTheQuestionMarkAndNoStatistics)
{
    const Ref<ItemValues> items = node->Add<ItemValues>();
    // The tables are empty, so any item is unknown. A real icon comes back rather than null, by
    // name and by id alike.
    EXPECT_EQ(items->LoadIcon("No such thing")->Name(), "icon_QQ");
    EXPECT_EQ(items->LoadIcon(9999)->Name(), "icon_QQ");
    EXPECT_THAT(items->GetStats("No such thing"), IsEmpty());
}

} // namespace
