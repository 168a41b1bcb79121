/*
 * Grants rewards to the local account and follows them to the popups on screen and, for purchases,
 * to the backend and back. SetRewardData books the amounts at once and queues popups according to
 * source and fanfare; TakePopups turns that queue into text and empties it for the next grant.
 * Heroes, gifts and purchases take effect over several frames, so their tests wait for a result.
 * Where the server decides, its account is edited first.
 */
#include "app/OperationsManager.h"
#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/units/GoldUnit.h"
#include "content/Locale.h"
#include "engine/widgets/Text.h"
#include "profile/ProfileOperations.h"
#include "profile/QuestManager.h"
#include "profile/TicketsManager.h"
#include "screens/battle/GamePanel.h"
#include "tests/profile/LiveProfile.h"
#include "tests/support/Support.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Source = UserData::kRewardSource;

namespace {

class Rewards : public LiveProfile {
protected:
    // The order counts: the battle is up before its gold is finished off, the login then
    // overwrites what the battle has earned, and the popups are cleared last, with those that the
    // earlier steps may have raised.
    void SetUp() override
    {
        LiveProfile::SetUp();
        GoldUnit::FinishAll();
        GameSave::Delete();
        Restart(LoginWith());
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
    }

    static void Grant(std::string_view reward, Source source, bool showFanfare = true)
    {
        EXPECT_TRUE(Account().SetRewardData(Json::parse(reward), source, "chest_7", showFanfare));
    }

    /// Empties the reward queue. A reveal gives its count and the start of its bar, any other popup its name.
    static std::vector<std::string> TakePopups()
    {
        std::vector<std::string> shown;
        for (const auto& popup : UIMan::self->Rewards()) {
            const Node& root = *popup->PopupObj();
            const auto bar = root.TryFind<Text>("BarBG/Bar/Text");
            shown.push_back(bar ? root.Find<Text>("Reward/Text")->GetText() + " from " + bar->GetText()
                                : ReplaceAll(root.Name(), "(Clone)", ""));
        }
        UIMan::self->ClearRewardPopups(0);
        return shown;
    }

    static std::string OfItem(int count, int itemId)
    {
        return Format("{0}/{1}", count, Inventory::GearFragment(itemId).Pieces());
    }
};

// An array asks for one reveal per element, as 7 and 8 for hero 1. One powerup count is text, the
// gold exceeds an int, the points are negative, and 777, 9999 and surprise must pass without a
// reveal.
constexpr std::string_view kEverything = R"({
    "soulstones": {"15": 6, "1": [7, 8], "777": 1}, "relics": {"19": 2}, "fragments": {"1": [1, 2], "9999": 5},
    "feature": {"11": true}, "points": -10, "powerups": {"7": "3", "9999": 1}, "tickets": 2, "gems": 5,
    "gold": 3e9, "oc": {"2": 9}, "surprise": 1})";

} // namespace

TEST_F(Rewards, AChestGrantsEveryKindInOrder)
{
    LogManager::self->EnableLogType(LogTypes::Relics);
    const LogCapture log;
    Grant(kEverything, Source::Chest);
    EXPECT_EQ(log.Count("Inventory::SetRewardData\nRelic with id '19' was not found"), 1);

    // Gold shows the largest int while the account gets the full 3e9. The second element of an
    // array starts where the first ended: 7 from 0/20, then 8 from 7/20, 15 in all. Hero 1 comes
    // before 15 because the JSON object is walked in key order.
    EXPECT_THAT(TakePopups(), ElementsAre("x9 from 0/9", "x2147483647 from 12.5", "x5 from 40", "x2 from 1",
                                          "x3 from 0", "x1 from " + OfItem(0, 1), "x2 from " + OfItem(1, 1),
                                          "x7 from 0/20", "x8 from 7/20", "x6 from 0/70"));
    EXPECT_EQ(Account().mRemoteCurrencyTotalAmounts.at(2), 9);
    EXPECT_EQ(Account().Gold(), 3e9 + 12.5);
    EXPECT_EQ(Account().Gems(), 45);
    EXPECT_EQ(Account().Tickets(), 3);
    EXPECT_EQ(Account().QtyPowerup(7), 3);
    EXPECT_EQ(Account().QtyPowerup(9999), 1);
    EXPECT_EQ(Account().AuctionPoints(), 90);
    EXPECT_TRUE(Account().HasFeature(UserData::kFeatures::TripleAdRewards));
    EXPECT_EQ(Items().GetGearFragment(1)->Count(), 3);
    EXPECT_EQ(Items().GetGearFragment(9999)->Count(), 5);
    EXPECT_EQ(Items().Relics().at(19), 2);
    EXPECT_EQ(Stones(1), 15);
    EXPECT_TRUE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Notification));

    // Every listed powerup is shown, also one of none.
    Grant(R"({"powerups": {"7": "0"}})", Source::Chest);
    EXPECT_THAT(TakePopups(), ElementsAre("x0 from 3"));
}

TEST_F(Rewards, TheSourceDecidesThePopups)
{
    Grant(R"({"gold": 1, "gems": 1, "tickets": 1, "powerups": {"7": 1}})", Source::Quest);
    EXPECT_THAT(TakePopups(), ElementsAre("ChestGold", "x1 from 40", "ChestTickets", "ChestPowerups"));

    // Item 31 is rarer than item 1.
    Grant(R"({"fragments": {"1": 1, "31": 2}, "soulstones": {"1": 3}})", Source::Prestige);
    EXPECT_THAT(TakePopups(), ElementsAre("x3 from 0/20", "x2 from " + OfItem(0, 31), "x1 from " + OfItem(0, 1)));
    // A chest reveals the items in key order, 1 before 31, where prestige put the rarer one first.
    // The bars start at the amounts left by the grant before.
    Grant(R"({"fragments": {"31": 2, "1": 1}})", Source::Chest);
    EXPECT_THAT(TakePopups(), ElementsAre("x1 from " + OfItem(1, 1), "x2 from " + OfItem(2, 31)));

    Grant(kEverything, Source::Chest, false);
    EXPECT_THAT(TakePopups(), ElementsAre("x9 from 0/9"));
}

TEST_F(Rewards, MistypedMembersGrantNothingAndHugeOnesDoNotWrap)
{
    for (const Json& odd : Json::parse(R"([null, "x", [[1]], {"x": {}}, true])")) {
        Json reward = Json::parse(kEverything);
        reward.erase("oc");
        for (Json& member : reward)
            member = odd;
        // The result is left unchecked, since the balances and the empty queue below are what
        // counts. The second call passes the odd value as the reward itself.
        Account().SetRewardData(reward, Source::Chest, "chest_0", true);
        Account().SetRewardData(odd, Source::Chest, "chest_0", true);
    }
    EXPECT_THAT(TakePopups(), IsEmpty());
    EXPECT_EQ(Account().Gems(), 40);
    EXPECT_EQ(Account().Gold(), 12.5);

    // The first round caps the conversion of 1e30; the second adds to an amount already at the
    // maximum, which would overflow without a limit on the sum.
    for (int twice = 0; twice < 2; ++twice)
        Grant(R"({"gems": 1e30, "tickets": 1e30, "soulstones": {"1": 1e30}, "fragments": {"1": 1e30}})", Source::Chest);
    EXPECT_EQ(Account().Gems(), std::numeric_limits<int>::max());
    EXPECT_EQ(Stones(1), std::numeric_limits<int>::max());
}

TEST_F(Rewards, ARevealCountsUpOnceItIsOpenAndClosesOnATap)
{
    // Three elements make three reveals, for 3, 1 and 1 stones. The first counts from 0 to 3, and
    // skipping all goes straight to the end of the last, 3 + 1 + 1 = 5.
    Grant(R"({"soulstones": {"1": [3, 1, 1]}})", Source::Prestige);
    game.Wait("SkipBut");
    EXPECT_EQ(game.TextOf("BarBG/Bar/Text"), "0/20");
    game.Tap(Vec2(360, 300));
    game.WaitUntilGone("SkipBut", 0.2);
    game.WaitUntil([&] { return game.TextOf("BarBG/Bar/Text") == "1/20"; }, 1);
    game.Run(1);
    EXPECT_EQ(game.TextOf("BarBG/Bar/Text"), "3/20");

    game.Tap("SkipAllBut");
    game.Run(2);
    EXPECT_EQ(game.TextOf("BarBG/Bar/Text"), "5/20");
    game.Tap(Vec2(360, 300));
    game.Step();
    EXPECT_THAT(TakePopups(), IsEmpty());
}

TEST_F(Rewards, AGiftIsAnnouncedUntilItIsThankedFor)
{
    // This login names no guild member, so the sender appears as Clubmate; 15 is the hero whose
    // name the text must contain.
    OperationsManager::self->Enqueue<GiftOperation>("g", 1, 15, 12.0, 99U);
    game.Wait("BG/From");
    EXPECT_EQ(game.TextOf("BG/From"), "From Clubmate");
    EXPECT_THAT(game.TextOf("GiftReceived(Clone)/BG/Text"), testing::HasSubstr(Heroes().GetHero(15)->DisplayName()));
    game.Tap("GiftReceived(Clone)/BG/YesBut");
    game.WaitUntilGone("BG/From", 1);
}

TEST_F(Rewards, AnUnknownHeroIsPresentedWithoutPortraitOrName)
{
    GamePanel::self->PresentHero(777, true);
    const Ref<Node> fanfare = game.Wait("HeroUnlock(Clone)");
    EXPECT_FALSE(fanfare->Find("Portrait")->IsActiveSelf());
    EXPECT_EQ(fanfare->Find<Text>("HeroName")->GetText(), "");
    EXPECT_THAT(game.TakeFaults(), IsEmpty());
}

TEST_F(Rewards, AHeroGrantedByTheServerCanFightUntilItIsTakenAway)
{
    RosterHero* hero = Heroes().GetHero(15);
    int granted = 0;
    OperationsManager::self->Enqueue<UnlockHeroOperation>(
        15, [&granted](int id) { granted = id; }, true);
    game.WaitUntil([&] { return granted == 15; }, 5);
    EXPECT_TRUE(hero->IsUnlocked());
    Heroes().GetSelectedTeam()->SetHero(1, hero);
    game.WaitUntil([&] { return Me().FindHero(hero) != nullptr; }, 5);

    OperationsManager::self->Enqueue<LockHeroOperation>(15, true, true);
    game.WaitUntil([&] { return !hero->IsUnlocked(); }, 5);
    game.Run(1);
    // The roster entry outlives the lock, so the pointer still serves to look for the hero in
    // battle. The team closes from 1,15 to 1.
    EXPECT_EQ(Me().FindHero(hero), nullptr);
    EXPECT_EQ(Heroes().GetSelectedTeam()->GetSave(), "1");
    EXPECT_THAT(game.TakeFaults(), IsEmpty());
}

TEST_F(Rewards, SoulstonesBuyAHeroAndAStarOnTheServer)
{
    // The server holds stones for heroes 15 and 1 but not for 16, so the third purchase is
    // refused. That request goes out last, and its error popup is the sign to check all three.
    game.Backend().EditAccount(1, [](backend::Account& account) { account.soulstones = {{15, 75}, {1, 45}}; });
    Grant(R"({"soulstones": {"15": 75, "1": 45, "16": 30}})", Source::Admin, false);
    for (const int id : {15, 1, 16})
        Heroes().SpendSoulstones(Heroes().GetHero(id));
    game.Wait("Error(Clone)");

    EXPECT_TRUE(Heroes().GetHero(15)->IsUnlocked());
    EXPECT_EQ(Account().GetAchievementQuantity(2), 1);
    EXPECT_EQ(Heroes().GetHero(1)->StarLevel(), 2);
    // 25 would buy the star just paid for again, but not the next one.
    EXPECT_EQ(Stones(1), 25);
    EXPECT_FALSE(Heroes().GetHero(1)->CanUpgrade());
    EXPECT_FALSE(Heroes().GetHero(16)->IsUnlocked());
    EXPECT_EQ(Stones(16), 30);
}

TEST_F(Rewards, TicketsAreBoughtAtTheDaysPriceUpToTheCap)
{
    // Client and server must agree on the gems before the purchase: 40 from the login and the 100
    // added below make the 140 set here.
    game.Backend().EditAccount(1, [](backend::Account& account) {
        account.gems = 140;
        account.tickets = 1;
    });
    Account().AddGems(100, Source::Admin);
    auto& tickets = *Quorvane::Currencies::Tickets::TicketsManager::self;
    // Read before the purchase, since the price depends on the tickets of the day; at 200 of them
    // it is -1, a mark and not an amount.
    const int price = tickets.GetTicketPrice();
    tickets.PurchaseTicket();
    game.Wait("ChestTickets(Clone)");
    EXPECT_EQ(Account().Gems(), 140 - price);
    EXPECT_EQ(Account().Tickets(), 2);

    tickets.PurchaseTicket();
    game.Wait("Error(Clone)");
    EXPECT_EQ(Account().Tickets(), 2);
    Account().SetDailyTickets(200);
    EXPECT_EQ(tickets.GetTicketPrice(), -1);
}

TEST_F(Rewards, QuestsAndAchievementsAreAnnouncedOnce)
{
    const LogCapture log;
    // Quest 16 asks for ten soulstones of hero 17.
    QuestCollection& quests = QuestManager::self->CurrentQuests();
    // The quest starts at 4. The 6 brings it to 10 and finishes it, the 1 takes it to 11, and the
    // finish is announced once. The 50 stones of hero 1 do not count towards it.
    QuestManager::self->LoadCurrentQuests(Json::parse(R"({"16": 4})"));
    Grant(R"({"soulstones": {"17": [6, 1], "1": 50}})", Source::Admin, false);
    EXPECT_EQ(quests.FindQuest(16)->mQuantity, 11);
    EXPECT_EQ(quests.FinishedQuests(0), 1);
    EXPECT_EQ(log.Count("Quest caused this checkin"), 1);
    EXPECT_EQ(Quest(1, "", 0, 1, 12, 0, "1204", false).mDescription,
              Locale::self->GetString(LocaleIds::kStrings::Quests_Description_12, "13-5"));

    // The degrees of achievement 2 lie at 1, 2, 3, 5 and 7; achievement 999 has none.
    Account().UpdateAchievementInfo(2, 1);
    EXPECT_FALSE(Account().HasAchievement(2));
    EXPECT_EQ(Account().GetLastAchievementQuantity(2), 0);
    Account().IncrementAchievement(999, 5);
    // The first step passes the degrees 1, 2 and 3, the second goes from 4 to 7 and passes the
    // rest, yet there is one announcement. At 4 the current degree is 3, the highest one reached.
    Account().IncrementAchievement(2, 4);
    Account().IncrementAchievement(2, 3);
    EXPECT_EQ(Account().FinishedAchievements(0), 1);
    EXPECT_EQ(log.Count("Achievement caused this checkin"), 1);
    EXPECT_EQ(UserData::GetCurrentAchievementDegree(2, 4)->Quantity, 3);
    // With the last degree taken at 7, there is nothing left to earn, and a further step is not
    // counted.
    Account().UpdateAchievementInfo(2, 7);
    Account().IncrementAchievement(2, 1);
    EXPECT_EQ(Account().GetAchievementQuantity(2), 7);
    EXPECT_THAT(game.TakeFaults(), IsEmpty());
}
