/*
 * Runs the game's store against tables in memory, so that the tests of the fixture decide by their
 * own rows which sales, items and occasions exist. A test adds rows, sets the clock or the player,
 * and calls Load to have SalesManager read them; Qualified then evaluates the sales again and
 * returns the ids of those on offer. Occasions are read by an Init of their own, which Load does
 * not call. The managers and the clock are shared by the whole process, so a step that changes
 * them has to come before the reload or refresh that should see it.
 */
#include "app/OperationsManager.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Json.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "store/Price.h"
#include "store/Store.h"
#include "store/banners/SaleBanners.h"
#include "store/banners/StoreBannerManager.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/Rule.h"
#include "store/sales/SalesManager.h"
#include "tests/play/BattleTest.h"
#include "ui/Gfx.h"

namespace {

using namespace Quorvane::Sales;
using testing::ElementsAre;

/// The running game, with sales and occasions of the test's own in place of the design's.
class Sales : public BattleTest {
protected:
    void SetUp() override
    {
        Start();
        ClearPopups();
        db = std::make_shared<platform::sqlite::Connection>(":memory:", platform::sqlite::OpenMode::ReadWriteCreate);
        db->CreateTable<SQL::StoreSales>();
        db->CreateTable<SQL::StoreRulesets>();
        db->CreateTable<SQL::StoreRules>();
        db->CreateTable<SQL::StoreItems>();
        db->CreateTable<SQL::Occasions>();
        db->CreateTable<SQL::OccasionFeatures>();
    }

    /// Sale, ruleset and item all have the id.
    void AddSale(int id, SQL::StoreRulesets ruleset, SQL::StoreItems item = {.ItemTypeId = 1, .ResourceId = 13})
    {
        // Ids set by the caller are overwritten, so one number such as 20 serves for the sale, for
        // the ruleset in a request like activate-ruleset/20 and for the item in the player's
        // counters.
        ruleset.Id = ruleset.SaleId = item.Id = item.SaleId = id;
        db->Insert(SQL::StoreSales{.Id = id, .Enabled = 1});
        db->Insert(ruleset);
        db->Insert(item);
    }

    /// As after a login that overtakes the reading of the tables.
    void Load(const std::string& playerData = "null")
    {
        // The service is pointed at the test's tables while the load runs and then back at the
        // design's, which the rest of the game goes on reading.
        const auto design = SQLiteService::Connection();
        SQLiteService::SetConnection(db);
        // The default text parses to a JSON null, so LoadSales gets a pointer to a null value and
        // not a null pointer.
        const Json data = Json::parse(playerData);
        SalesManager::self->Init(db);
        SalesManager::self->LoadSales(&data, false);
        for (int query = 0; query < 50; ++query)
            OperationsManager::self->Update(0);
        SQLiteService::SetConnection(design);
    }

    static std::vector<int> Qualified()
    {
        // The sales are loaded again first, so that the answer reflects the clock, balances and
        // purchase counts of this moment. Some tests call this for that effect alone and drop the
        // result.
        SalesManager::self->LoadSales();
        return KeysOf(*SalesManager::self->QualifiedSaleEvents());
    }

    SQLiteService::ConnectionPtr db;
};

// 99 less 25 percent is 74.25 and costs 75, while 99 less nothing stays 99. 100 less 53 percent is
// exactly 47 on paper, yet 48 is expected: the float result lies just above 47 and is rounded up
// to the next gem.
TEST(Prices, DiscountsAreRoundedUpInSinglePrecision)
{
    // In double precision the last two would each come out one gem apart.
    for (const auto& [cost, percent, price] :
         {std::tuple{99, 25, 75}, {199, 15, 170}, {999, 33, 670}, {99, 0, 99}, {100, 53, 48}, {100, 35, 65}})
        EXPECT_EQ(DiscountedPrice(cost, ReductionFraction(percent)), price) << cost << " less " << percent;
}

TEST_F(Sales, EveryRuleReadsThePlayer)
{
    AddSale(7, {});
    Load(
        R"({"data": [{"sale_id": 7, "rulesets": {"data": [{"id": 7, "items": {"data": [{"id": 7, "day": 0, "total": 1}]}}]}}]})");
    // The cases below are chosen around this state: with round 700, type 1 accepts 700 and refuses
    // 701, while type 6 accepts 701 and refuses 700.
    TheAccount().SetHighestPrestigeRound(700);
    ThePlayer().GetRoster()->FindHero(1)->SetStarLevel(3);
    TeachingMomentsManager::self->MomentIDs() = {12};

    // A missing parameter differs from an empty one: type 1 passes with none, and type 2 fails on
    // an empty text. Text that is no plain integer, such as 7e2 or x, fails its rule.
    const struct {
        int type;
        std::optional<std::string> passing;
        std::string failing;
    } cases[] = {
        {1, "700", "701"}, {1, std::nullopt, "7e2"}, {2, "1", "2"},   {2, "-1", ""},   {3, "5", "6"},  {4, "1", "15"},
        {5, "7", "8"},     {6, "701", "700"},        {7, "2", "-1"},  {8, "999", "1"}, {8, "15", "x"}, {9, "8", "7"},
        {10, "1", "4"},    {12, "4", "1"},           {13, "12", "1"}, {14, "1", "9"},  {14, "1", "15"}};
    const auto passes = [](int type, std::optional<std::string> param) {
        return Rule({.RuleTypeId = type, .Param = std::move(param), .TierParam = 3}).Evaluate();
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(passes(c.type, c.passing)) << c.type;
        EXPECT_FALSE(passes(c.type, c.failing)) << c.type << " " << c.failing;
    }
    // A type that no rule has fails, so a sale is held back by a rule that the game does not know.
    for (const int unknown : {0, 11, 15})
        EXPECT_FALSE(passes(unknown, "1"));
}

TEST_F(Sales, SalesAndOccasionsTurnOverAtTenWithBothEndsIncluded)
{
    AddSale(20, {.StartsAt = "2040-03-01", .EndsAt = "2040-03-05"});
    // A start that is no date keeps sale 21 out at every moment tested, just as the end of
    // occasion 14 keeps that one out.
    AddSale(21, {.StartsAt = "March"});
    db->Insert(SQL::Occasions{.Id = 13, .Start = "2040-03-01", .End = "2040-03-05"});
    db->Insert(SQL::Occasions{.Id = 14, .Start = "2040-03-01", .End = "soon"});
    db->Insert(SQL::OccasionFeatures{.OccasionId = 13, .OccasionFeatureTypeId = 2, .Param = 6});
    Load();

    const DateTime start = DateTime::From(2040, 3, 1, 10);
    // Both dates turn over at ten, so the window runs from 1 March 10:00:00 to 5 March 10:00:00;
    // one second to either side is outside.
    const DateTime end = start.AddDays(4);
    for (const auto& [now, isOn] :
         {std::pair{start.AddSeconds(-1), false}, {start, true}, {end, true}, {end.AddSeconds(1), false}}) {
        // The clock has to be set before Init, which picks the active occasions by the present
        // time.
        Time::SetUtcNow(now);
        OccasionsManager::self->Init(db);
        EXPECT_EQ(Qualified(), isOn ? std::vector{20} : std::vector<int>{}) << now.ToString();
        EXPECT_EQ(OccasionsManager::self->GetActiveOccasions().size(), isOn);
        // Outside its dates the feature reads as 3, a value that comes from none of the rows here.
        EXPECT_EQ(OccasionsManager::self->GetActiveOccasionFeature(13, 2), isOn ? 6 : 3);
        // No countdown shows at any of these times, not even while the sale is on: four days are
        // left at the start and nothing at the end.
        EXPECT_FALSE(SaleBanners::TimeLeft(20));
    }

    // A feature follows the dates at the moment it is read, as the server's do; the list waits for its refresh.
    Time::SetUtcNow(start.AddSeconds(-1));
    OccasionsManager::self->Init(db);
    Time::SetUtcNow(start);
    EXPECT_EQ(OccasionsManager::self->GetActiveOccasionFeature(13, 2), 6);
    EXPECT_EQ(OccasionsManager::self->GetActiveOccasionById(13), nullptr);

    Time::SetUtcNow(end.AddSeconds(-(4 * 3600 + 30)));
    OccasionsManager::self->RefreshActiveOccasions();
    // The last evaluation was made a second after the end and left sale 20 out, so it is repeated
    // before the countdown is read.
    Qualified();
    // 14430 seconds are 4 hours, 0 minutes and 30 seconds; the part that is zero is left out, and
    // a space precedes each of the others.
    EXPECT_EQ(SaleBanners::_TimeSpanToString(SaleBanners::TimeLeft(20).value()), " 4h 30s");
    EXPECT_EQ(OccasionsManager::self->GetTimeLeftById(13), SaleBanners::TimeLeft(20));
    // Each frame's update drops an occasion once it has ended, or when the clock is set back before its start.
    for (const auto& [now, stays] : {std::pair{end, true}, {end.AddSeconds(1), false}, {start.AddSeconds(-1), false}}) {
        Time::SetUtcNow(start);
        OccasionsManager::self->RefreshActiveOccasions();
        Time::SetUtcNow(now);
        OccasionsManager::self->Update();
        EXPECT_EQ(OccasionsManager::self->GetActiveOccasionById(13) != nullptr, stays) << now.ToString();
    }
}

TEST_F(Sales, APersonalOfferRunsFromItsActivation)
{
    AddSale(20, {.Duration = 60});
    // The answer has to be in place before Load, since the sale's window opens only when the
    // activation has been answered.
    game->Backend().AnswerRequestsWith("activate-ruleset/20", 200, "{}");
    Load();
    EXPECT_FALSE(SaleBanners::TimeLeft(20));
    game->WaitUntil([] { return SaleBanners::TimeLeft(20).has_value(); }, 2, "the activation");

    // Newer counters rebuild the sale, which keeps its window.
    Time::SetUtcNow(Time::UtcNow().AddMinutes(59));
    Load("{}");
    // Duration counts minutes: 59 of the 60 have passed, which leaves 60 seconds. The next step of
    // 61 seconds goes just past the end.
    EXPECT_NEAR(SaleBanners::TimeLeft(20).value().TotalSeconds(), 60, 1);
    Time::SetUtcNow(Time::UtcNow().AddSeconds(61));
    EXPECT_THAT(Qualified(), ElementsAre());
}

TEST_F(Sales, LimitsEndASaleAndTheLargestDiscountWins)
{
    AddSale(20, {}, {.ItemTypeId = 1, .ResourceId = 13, .MaxDaily = 2, .Reduction = 10});
    AddSale(21, {}, {.ItemTypeId = 1, .ResourceId = 13, .MaxSale = 3, .Reduction = 20});
    // Purchasable 1 has a stock of one, which is nothing to chest 1.
    AddSale(22, {}, {.ItemTypeId = 1, .ResourceId = 1, .MaxLifetime = 4});
    AddSale(23, {}, {.ItemTypeId = 2, .ResourceId = 1, .MaxLifetime = 4});
    // Sale 24 has no limit and still appears in none of the lists below, so its item alone keeps
    // it out.
    AddSale(24, {}, {.ItemTypeId = 2, .ResourceId = 999});
    AddSale(4, {});
    Load();
    EXPECT_EQ(SalesManager::self->FindBestSalesEventForItem(1, 13)->Id(), 21);

    // Each round buys once from every sale that is left. Sale 23 goes after one purchase because
    // its stock is one, although its limit is four; 20 goes after two, 21 after three and 22 after
    // four. The third argument of the count is the item's type, which is 2 for sale 23.
    for (const std::vector<int>& left : {std::vector{20, 21, 22, 23}, {20, 21, 22}, {21, 22}, {22}, {}}) {
        EXPECT_EQ(Qualified(), left);
        for (const int id : left)
            SalesManager::self->IncrementSaleCount(SalesManager::self->FindQualified(id), id, id == 23 ? 2 : 1, id, 1);
    }
    // Sale 4 has neither limits nor rules here and yet waits for a balance: 200 Ribbons leave the
    // list empty, and 100 Lanterns on top bring it in.
    TheAccount().AddLocalCurrencyAmount("Ribbons", 200);
    EXPECT_THAT(Qualified(), ElementsAre());
    TheAccount().AddLocalCurrencyAmount("Lanterns", 100);
    EXPECT_THAT(Qualified(), ElementsAre(4));
}

TEST_F(Sales, TheCarouselMovesByItselfPausesAfterASwipeAndDropsSpentSales)
{
    AddSale(2, {});
    AddSale(3, {}, {.ItemTypeId = 1, .ResourceId = 13, .MaxSale = 1});
    Load();
    const Ref<Node> area = Gfx::Load("UI/StoreBanners/BannerArea", UIMan::self->CanvasT());
    const auto shownAfter = [&](double seconds) {
        game->Run(seconds);
        UIMan::self->ClearMenuPopups();
        // The banner on show is the last child of the area.
        return area->Child(area->ChildCount() - 1)->Name();
    };
    EXPECT_EQ(shownAfter(24), "sale_2");
    EXPECT_EQ(shownAfter(2), "sale_3");
    game->Drag(Vec2(160, 640), Vec2(560, 640));
    // Without a swipe the carousel moves between 24 and 26 seconds; after one it still rests at
    // 64.
    EXPECT_EQ(shownAfter(64), "1");

    TheAccount().SetSubscribed(true);
    SalesManager::self->IncrementSaleCount(SalesManager::self->FindQualified(3), 3, 1, 3, 1);
    // The single purchase has used up sale 3, but the list of qualified sales must be rebuilt
    // before the banners are compared with it.
    Qualified();
    StoreBannerManager::mSelf->RemoveOldSales();
    EXPECT_EQ(shownAfter(3), "sale_2");
    // 26 seconds were enough for a move above, so staying on sale_2 shows that no other banner is
    // left.
    EXPECT_EQ(shownAfter(26), "sale_2");
    // The manager goes with its node, and its static pointer must be empty afterwards.
    area->Destroy();
    EXPECT_FALSE(StoreBannerManager::mSelf);
}

} // namespace
