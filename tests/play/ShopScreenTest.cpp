/*
 * Plays through the shop by touch and checks what it shows against what the account holds, both in
 * the client and as the server saved it. BeginWith sets up the account, OpenShop waits until the
 * panel stands at full height, and helpers such as OpenDetails, PayInStore and WaitForRewards
 * carry out the steps that many tests share. Tests that alter the design data do so before the
 * shop is opened, because the cards are filled from it. Popups are cleared or closed between
 * steps, as they would otherwise take the next touch.
 */
#include "app/Game.h"
#include "app/GameSave.h"
#include "backend/Realm.h"
#include "backend/clubs/Clubs.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Json.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "metrics/MetricsManager.h"
#include "platform/Preferences.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopPanel.h"
#include "store/Store.h"
#include "store/sales/SalesManager.h"
#include "tests/play/ScreenTest.h"
#include "ui/UIPopup.h"

#include <set>

namespace {

// The ids of chests are also the names of their cards, so 11 is found at ChestsTab/11.
constexpr int kWoodenChest = 11;
constexpr int kSilverChest = 12;
constexpr int kGoldChest = 13;
// The prices repeat what the design data says. They are compared with labels and with balances, so
// a change of price there has to be made here too.
constexpr int kSilverCost = 99;
constexpr int kGoldTenCost = 2690;
constexpr int kTicketPrice = 50;
constexpr int kClubChestCost = 300;
// Enough points for club VIP 15, from which the club chest can be opened.
constexpr int kClubChestVipPoints = 204'000;
constexpr int kRaidersBundleSale = 3;
constexpr int kRaidersBundleGems = 1000;
constexpr int kLanternNight = 8;
constexpr int kFirstLanternStep = 30;
constexpr int kLanternStepCost = 199;

// Common ground for the shop's tests. The helpers work on the one running game, and most of them
// expect the shop to be open already.
class ShopScreen : public ScreenTest {
protected:
    // What a test passes as more runs last, so it can override the gems and VIP points set here.
    // The lambda holds copies of both arguments, and an empty function is skipped, since calling
    // it would throw.
    void BeginWith(int gems, const std::function<void(backend::Account&)>& more = {}, std::optional<DateTime> now = {})
    {
        Begin({.round = 50,
               .edit =
                   [gems, more](backend::Account& account) {
                       account.gems = gems;
                       // Puts the bar at 100 of 400, as the first test reads it: 600 of the 700
                       // points went into the levels below.
                       account.vipPoints = 700;
                       if (more)
                           more(account);
                   },
               .now = now});
    }

    void OpenShop()
    {
        OpenFromMenu("Store");
        // The pointer is null while there is no shop, so it is tested before the state. Touches
        // are held back until the panel has finished sliding, as its buttons move with it.
        game->WaitUntil([] { return ShopPanel::self && ShopPanel::self->State() == ShopPanel::kState::Full; }, 2,
                        "the shop");
        game->Run(0.4);
    }

    static std::string Card(int id) { return Format("ChestsTab/{0}", id); }
    static std::string Price(const std::string& card) { return card + "/imgBackground/VerticalLayoutGroup/lblText"; }

    /// Pays in the test store's sheet and waits for the server's word.
    void PayInStore()
    {
        game->Tap("StoreSheet/Sheet/BuyBut");
        // Asks the saved game and not the one in memory: a transaction stays in the save until the
        // server has validated it.
        game->WaitUntil([] { return GameSave::Load().mTransactions.empty(); }, 10, "the validation");
        game->Run(1);
        // The popup of what was bought would lie over the shop and take the next tap.
        UIMan::self->ClearRewardPopups(0);
    }
    // Gives an empty set when the manager has no events at all, so callers need no null check.
    static std::set<int> QualifiedSales()
    {
        std::set<int> sales;
        if (const auto* events = SalesManager::self->QualifiedSaleEvents()) {
            for (const auto& [id, sale] : *events)
                sales.insert(id);
        }
        return sales;
    }

    /// Buys the handful of gems, the Gems tab's first bundle without a sale, by touch.
    void BuyTheHandfulOfGems()
    {
        game->Tap("btnGems");
        game->Tap("GemsTab/2");
        game->Wait("IAP");
        game->Tap("IAP(Clone)/BG/YesBut");
        PayInStore();
    }
    // Static and without arguments, so that it can be handed to WaitUntil as it is.
    static bool RewardsShowing() { return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); }

    void WaitForRewards()
    {
        game->WaitUntil(RewardsShowing, 5, "the chest's rewards");
        // Four seconds let the figures count up to their end before the popup is cleared.
        game->Run(4);
        UIMan::self->ClearRewardPopups(0);
        game->Run(0.5);
    }

    /// The player founds a club of these club VIP points, with these more members; their ids.
    std::vector<std::uint32_t> JoinClub(std::int64_t vipPoints, std::vector<const char*> names = {"Wren", "Tobin"})
    {
        std::vector<std::uint32_t> mates;
        game->Backend().EditRealm([&](backend::Realm& realm) {
            // A copy of the account, which is saved back after the club has been made with it. The
            // members are treated the same way below.
            backend::Account me = realm.accounts.Find(1).value();
            const int club = realm.clubs.Create({.name = "Owl Court", .vipPoints = vipPoints}, me);
            realm.accounts.Save(me);
            for (const char* name : names) {
                backend::Account mate =
                    realm.accounts.Create(name, [&](backend::Account& account) { account.username = name; });
                realm.clubs.Join(club, mate, backend::ClubRank::Member);
                realm.accounts.Save(mate);
                mates.push_back(mate.id);
            }
        });
        game->WaitUntil([&] { return TheAccount().GuildMembersSorted().size() == names.size() + 1; }, 5,
                        "the club's members");
        return mates;
    }

    std::string TintOf(std::string_view path) const { return At(path).Get<Image>()->GetColor().ToHex(); }

    // Raises the click directly, with neither a touch nor a frame in between, so two calls in a
    // row land in the same frame. It does not matter whether something covers the button.
    void ClickNow(std::string_view path) { At(path).Get<Button>()->onClick.Raise(); }

    void OpenDetails(int chestId)
    {
        game->Tap(Card(chestId));
        game->Wait("ChestDetails/BG/Buts");
        game->Run(0.5);
    }
};

TEST_F(ShopScreen, OpensFromTheMenuAndTheGemsSwitchesTabsAndSlidesAway)
{
    BeginWith(1234);
    OpenShop();
    EXPECT_TRUE(game->IsShown("ChestsTab"));
    EXPECT_FALSE(game->IsShown("GemsTab"));
    // 1234 is 1.234 thousand, and is shown with two decimals.
    EXPECT_EQ(game->TextOf("ShopPanel/GemButBG/Text"), "<sprite=3> 1.23k");
    EXPECT_EQ(game->TextOf("ChestsTab/Ticket/imgBackground/VerticalLayoutGroup/lblIAPTitleTop"), "Battle tickets");
    EXPECT_EQ(game->TextOf(Card(kSilverChest) + "/imgBackground/VerticalLayoutGroup/lblText"),
              Format("<sprite=3> {0}", kSilverCost));
    EXPECT_EQ(game->TextOf("VIPArea/BG/BarBG/Bar/Text"), "100/400");

    game->Tap("btnGems");
    EXPECT_TRUE(game->IsShown("GemsTab"));
    EXPECT_FALSE(game->IsShown("ChestsTab"));
    // The chosen tab keeps its own colours, the others are dimmed.
    EXPECT_EQ(TintOf("btnGems"), "FFFFFFFF");
    EXPECT_EQ(TintOf("btnChests"), "808080FF");
    EXPECT_EQ(TintOf("btnSales"), "808080FF");
    game->Tap("btnChests");
    EXPECT_TRUE(game->IsShown("ChestsTab"));

    // The same button switches between half and full height, so two presses end where they began.
    game->Tap("UDBut/But");
    game->Run(0.5);
    EXPECT_EQ(ShopPanel::self->State(), ShopPanel::kState::Half);
    game->Tap("UDBut/But");
    game->Run(0.5);
    EXPECT_EQ(ShopPanel::self->State(), ShopPanel::kState::Full);
    game->Tap("ShopPanel/CloseBut/But");
    // Closing slides the panel away first; the pointer turns null when it is gone.
    game->WaitUntil([] { return !ShopPanel::self; }, 2, "the shop to close");

    // The button beside the gem count opens the shop on the Gems tab, whereas the menu opened it
    // on the chests.
    game->Tap("Gems/BuyGemsBut");
    game->WaitUntil([] { return static_cast<bool>(ShopPanel::self); }, 2, "the shop");
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("GemsTab"));
}

TEST_F(ShopScreen, OpensFromTheSalesPopupOnTheDealItShows)
{
    // Starts the game without BeginWith, because this test needs the sales popup that comes up at
    // the start.
    Start({.edit = [](backend::Account& account) { account.logins = 1, account.gems = 1000; }});
    // A remembered wish not to see the popup would leave the next line waiting in vain.
    platform::Preferences::DeleteKey("DoNotShowSalesPopupDate");
    game->Wait("SalesPopup(Clone)/BG/BannerArea/1");
    game->Run(2);
    game->Tap("SalesPopup(Clone)/BG/Swiper");
    game->WaitUntil([] { return ShopPanel::self && ShopPanel::self->State() == ShopPanel::kState::Full; }, 2,
                    "the shop");
    game->Run(0.4);
    // The popup has to be gone, or it would lie over the shop it has just opened.
    EXPECT_FALSE(SalesManager::self->GetSalesPopup());
    // The first deal of a new player is the newcomer's pack, which has a popup of its own on the gems tab.
    EXPECT_TRUE(game->IsShown("GemsTab"));
    game->Wait("FirstTimeBuyerPack");
    EXPECT_THAT(game->TextOf("FirstTimeBuyerPack(Clone)/BG/Timer"), testing::HasSubstr("2d"));
    // The soulstones that the pack gives, and no others.
    EXPECT_EQ(game->TextOf("FirstTimeBuyerPack(Clone)/BG/Content/1/Text"), "40 Sir Tolliver Soulstones");
}

TEST_F(ShopScreen, OneChestAndTenAreBoughtAndCountedUpOnce)
{
    BeginWith(5000);
    OpenShop();
    OpenDetails(kSilverChest);
    // The silver chest is sold singly, so there is no button for ten; the gold chest below has
    // one.
    EXPECT_FALSE(game->IsShown("ChestDetails/BG/Buts/Buy10"));
    game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
    WaitForRewards();
    // 5000 less 99 leaves 4901. The ten gold chests then take 2690 and leave 2211. A purchase
    // charged twice would show here.
    EXPECT_EQ(TheAccount().Gems(), 5000 - kSilverCost);

    OpenDetails(kGoldChest);
    EXPECT_EQ(game->TextOf("Buy10But/Text"), Format("<sprite=3> {0}", kGoldTenCost));
    game->Tap("ChestDetails/BG/Buts/Buy10/Buy10But");
    WaitForRewards();
    EXPECT_EQ(TheAccount().Gems(), 5000 - kSilverCost - kGoldTenCost);
    // The client's figure alone could be its own reckoning, so the server's account is compared as
    // well.
    EXPECT_EQ(SavedAccount().gems, 5000 - kSilverCost - kGoldTenCost);
}

TEST_F(ShopScreen, TheLanternStepsAreShownBoughtAndMovedOnByTouch)
{
    BeginWith(1000, {}, DuringOccasion(kLanternNight));
    OpenShop();
    const std::string first = Card(kFirstLanternStep);
    const std::string second = Card(kFirstLanternStep + 1);
    // Only the step that comes next has a card, so the second must stay hidden until the first is
    // bought.
    game->WaitUntil([&] { return game->IsShown(first); }, 5, "the first step's card");
    EXPECT_FALSE(game->IsShown(second));
    EXPECT_EQ(game->TextOf(first + "/imgBackground/VerticalLayoutGroup/lblIAPTitleTop"), "Lantern Chest I");
    EXPECT_EQ(game->TextOf(Price(first)), Format("<sprite=3> {0}", kLanternStepCost));

    game->Tap(first + "/DropRateBut");
    game->Wait("ChestDropRates");
    EXPECT_EQ(game->TextOf("ChestDropRates(Clone)/BG/BG2/Title/Text"), "Lantern Chest I");
    game->Tap("ChestDropRates(Clone)/BG/ExitBut");
    game->WaitUntilGone("ChestDropRates");

    const std::string steps = "StepGachaRewards(Clone)/BG/Divisions/Scroll/Viewport/Content/";
    const std::string rewards = "StepGachaRewards(Clone)/BG/BG2/";
    game->Tap(first + "/StepsBut");
    game->Wait("StepGachaRewards");
    game->Run(0.5);
    Shot("shop_steps");
    EXPECT_TRUE(game->IsShown(steps + "0/Current"));
    EXPECT_TRUE(game->IsShown(steps + "6"));
    EXPECT_EQ(game->TextOf(steps + "6/Name"), "Lantern Chest VII");
    game->Tap(steps + "1");
    EXPECT_TRUE(game->IsShown(rewards + "Scroll"));
    // The rewards take the place of the list within the popup. The button in the title leads back
    // to it, which is why the row is looked for again further down.
    EXPECT_FALSE(game->IsShown(steps + "1"));
    EXPECT_EQ(game->TextOf(rewards + "Title/Text"), "Lantern Chest II");
    EXPECT_EQ(game->TextOf(rewards + "Scroll/Viewport/Content/1/Chance"), "100.00%");
    Shot("shop_step_rewards");
    game->Tap(rewards + "Title/But");
    EXPECT_TRUE(game->IsShown(steps + "1"));
    game->Tap("StepGachaRewards(Clone)/BG/ExitBut");
    game->WaitUntilGone("StepGachaRewards");

    game->Tap(first);
    game->Wait("ChestDetails/BG/Buts");
    game->Run(0.5);
    game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
    WaitForRewards();
    // Buying a step moves the gacha on: the card of step II replaces that of step I, and the list
    // marks row 0 as done and row 1 as current.
    game->WaitUntil([&] { return game->IsShown(second); }, 5, "the second step's card");
    EXPECT_FALSE(game->IsShown(first));
    game->Tap(second + "/StepsBut");
    game->Wait("StepGachaRewards");
    EXPECT_TRUE(game->IsShown(steps + "0/Done"));
    EXPECT_TRUE(game->IsShown(steps + "1/Current"));
    EXPECT_EQ(TheAccount().Gems(), 1000 - kLanternStepCost);
    EXPECT_EQ(SavedAccount().gems, 1000 - kLanternStepCost);
}

TEST_F(ShopScreen, AStepGachaBannerOpensItsDetailsOnceAndNotAfterTheNextPurchase)
{
    constexpr int kFirstLanternSale = 19;
    BeginWith(1000, {}, DuringOccasion(kLanternNight));
    // The first lantern's offer of long ago runs again; the sales are read anew, as at a start.
    ChangeDesign(Format("UPDATE store_rulesets SET starts_at = '{0}', ends_at = '{1}' WHERE sale_id = {2};",
                        Time::UtcNow().AddDays(-1).ToString("yyyy-MM-dd"),
                        Time::UtcNow().AddDays(1).ToString("yyyy-MM-dd"), kFirstLanternSale));
    // Both managers read the changed rows here. The offer counts as running only after LoadSales
    // has gone through the player's data again, hence the wait at the end.
    Store::self->Init(SQLiteService::Connection());
    SalesManager::self->Init(SQLiteService::Connection());
    game->Run(0.5);
    // Kept in a named value, because LoadSales takes a pointer to it.
    const Json salesData = SalesManager::self->JoPlayerSalesData();
    SalesManager::self->LoadSales(&salesData, true);
    game->WaitUntil([] { return SalesManager::self->FindQualified(kFirstLanternSale) != nullptr; }, 5, "the offer");

    OpenShop();
    const std::string banner = Format("BannerArea/sale_{0}", kFirstLanternSale);
    // The place of the banner in the carousel is not fixed, so the test swipes until it shows,
    // eight times at most. The assertion after the loop catches the case where it never came.
    for (int swipe = 0; swipe < 8 && !game->IsShown(banner); ++swipe)
        game->Drag(Vec2(560, 440), Vec2(160, 440));
    ASSERT_TRUE(game->IsShown(banner));
    // The carousel settles on the banner before it takes a touch.
    game->Run(0.5);
    game->Tap("BannerArea/Swiper");
    game->Wait("ChestDetails/BG/Buts");
    EXPECT_EQ(game->TextOf("ChestDetails/BG/Title"), "Lantern Chest I");
    EXPECT_TRUE(game->IsShown("ChestsTab"));
    game->Tap("ChestDetails/BG/ExitBut");

    // The free wooden chest rebuilds the cards, and the lantern's details stay closed.
    OpenDetails(kWoodenChest);
    game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
    WaitForRewards();
    EXPECT_FALSE(game->IsShown("ChestDetails"));
    EXPECT_EQ(game->TextOf("ChestDetails/BG/Title"), "Wooden Chest");
}

TEST_F(ShopScreen, ARefusedPurchaseShowsItsErrorAndSpendsNothing)
{
    // There are gems enough for all three purchases, so only the server's refusal can stop them.
    // The refill counts from now, so no ticket arrives by itself and spoils the count of 0.
    BeginWith(5000, [](backend::Account& account) {
        account.tickets = 0;
        account.lastTicketRefill = Time::UtcNow().UnixSeconds();
    });
    // The club chest can only be refused if it answers the touch, and for that the club needs its
    // VIP level.
    JoinClub(kClubChestVipPoints);
    OpenShop();
    OpenDetails(kSilverChest);
    ExpectRefusal("chest/", [this] { game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But"); });
    game->Tap("ChestsTab/GuildChest");
    game->Wait("GuildChestDetails/BG/Buts");
    ExpectRefusal("guild-chest-purchase", [this] { game->Tap("GuildChestDetails/BG/Buts/Buy1/Buy1But"); });
    ExpectRefusal("purchase-ticket", [this] { game->Tap("ChestsTab/Ticket"); });

    EXPECT_EQ(TheAccount().Gems(), 5000);
    EXPECT_EQ(TheAccount().Tickets(), 0);
    // A refusal must not show rewards either, even for a moment longer than the error.
    EXPECT_FALSE(RewardsShowing());
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.gems, 5000);
    EXPECT_EQ(saved.tickets, 0);
}

TEST_F(ShopScreen, TicketsAreBoughtUpToTheDaysLimitAndNotBeyondTheCap)
{
    // Without VIP points the day's limit is two tickets, so the third tap meets the limit while
    // the player is still far from the cap of nine.
    BeginWith(1000, [](backend::Account& account) {
        account.tickets = 0;
        account.vipPoints = 0;
        account.lastTicketRefill = Time::UtcNow().UnixSeconds();
    });
    OpenShop();
    const std::string ticket = "ChestsTab/Ticket";
    for (int bought = 1; bought <= 2; ++bought) {
        EXPECT_EQ(game->TextOf(Price(ticket)), Format("<sprite=3> {0}", kTicketPrice));
        game->Tap(ticket);
        game->WaitUntil([bought] { return TheAccount().Tickets() == bought; }, 5, "a ticket");
        // The purchase can bring up popups of both kinds, and either would catch the next tap on
        // the card.
        game->Run(1);
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
    }
    EXPECT_EQ(game->TextOf(Price(ticket)), "Sold out today");
    game->Tap(ticket);
    game->Wait("Error");
    EXPECT_EQ(game->TextOf("Error(Clone)/Text"), Screens::Tr(Screens::Str::Shop_Tickets_UnlockTickets));
    // Two tickets at 50 leave 900 of the 1000 gems, so the third tap has cost nothing.
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.tickets, 2);
    EXPECT_EQ(saved.gems, 1000 - 2 * kTicketPrice);
}

TEST_F(ShopScreen, AtTheCapATicketIsShownButNotSold)
{
    // Nine tickets are the cap. There are gems enough and none has been bought today, so the cap
    // is the only reason left for the refusal.
    BeginWith(1000, [](backend::Account& account) { account.tickets = 9; });
    OpenShop();
    game->Tap("ChestsTab/Ticket");
    game->Wait("Error");
    EXPECT_EQ(game->TextOf("Error(Clone)/Text"), Screens::Tr(Screens::Str::Shop_TicketCap));
    EXPECT_EQ(SavedAccount().gems, 1000);
}

TEST_F(ShopScreen, TheClubChestOpensAtClubVipFifteenAndGivesSoulstones)
{
    BeginWith(1000);
    JoinClub(kClubChestVipPoints);
    OpenShop();
    const std::string card = "ChestsTab/GuildChest";
    EXPECT_EQ(game->TextOf(Price(card)), Format("<sprite=3> {0}", kClubChestCost));
    game->Tap(card + "/DropRateBut");
    game->Wait("ChestDropRates");
    // A chance is a reward's share of the weights of its chest; here it is one third.
    EXPECT_EQ(game->TextOf("BG2/Scroll/Viewport/Content/1/Chance"), "33.33%");
    game->Tap("ChestDropRates(Clone)/BG/ExitBut");
    game->WaitUntilGone("ChestDropRates");

    game->Tap(card);
    game->Wait("GuildChestDetails/BG/Buts");
    game->Run(0.5);
    EXPECT_THAT(game->TextOf("GuildChestDetails/BG/Scroll/Viewport/Content/0/Text"),
                testing::EndsWith(" <sprite=0> Fragments"));
    Shot("shop_club_chest");
    game->Tap("GuildChestDetails/BG/Buts/Buy1/Buy1But");
    WaitForRewards();
    EXPECT_EQ(TheAccount().Gems(), 1000 - kClubChestCost);
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.gems, 1000 - kClubChestCost);
    // The test does not settle which heroes come out of the chest, so the soulstones of all of
    // them are added up, and 15 is a lower bound.
    int soulstones = 0;
    for (const auto& [hero, count] : saved.soulstones)
        soulstones += count;
    EXPECT_GE(soulstones, 15);
}

TEST_F(ShopScreen, ClosingWhileAChestIsBoughtLosesNothing)
{
    BeginWith(5000);
    JoinClub(kClubChestVipPoints);
    OpenShop();
    OpenDetails(kSilverChest);
    // Both in one frame, so that the answer comes to a closing shop.
    ClickNow("ChestDetails/BG/Buts/Buy1/Buy1But");
    ClickNow("ShopPanel/CloseBut/But");
    game->WaitUntil([] { return !ShopPanel::self; }, 2, "the shop to close");
    // The rewards still come up although the shop they were bought in no longer exists.
    WaitForRewards();
    EXPECT_EQ(TheAccount().Gems(), 5000 - kSilverCost);

    OpenShop();
    game->Tap("ChestsTab/GuildChest");
    game->Wait("GuildChestDetails/BG/Buts");
    ClickNow("GuildChestDetails/BG/Buts/Buy1/Buy1But");
    // The club chest has a popup and a request of its own, so the same race is run for it
    // separately.
    ClickNow("ShopPanel/CloseBut/But");
    game->WaitUntil([] { return !ShopPanel::self; }, 2, "the shop to close");
    WaitForRewards();
    // 5000 less 99 for the silver chest and 300 for the club chest leaves 4601, in the client and
    // on the server.
    EXPECT_EQ(TheAccount().Gems(), 5000 - kSilverCost - kClubChestCost);
    EXPECT_EQ(SavedAccount().gems, 5000 - kSilverCost - kClubChestCost);
}

// Breaks four kinds of rows at once and then opens the popups that read them, each of which has to
// show the rest of its contents.
TEST_F(ShopScreen, BrokenDesignRowsLeaveThePopupsWhole)
{
    BeginWith(1000);
    JoinClub(kClubChestVipPoints);
    // The weights of the silver chest now add up to 0, so a share of them would be a division by
    // zero. The popup is expected to show 0.00% instead.
    ChangeDesign("UPDATE chest_rewards SET weight = 0 WHERE chest_id = 12;");
    ChangeDesign("DELETE FROM chest_rewards WHERE chest_id = 13;");
    // Takes the row with the lowest rowid of each club chest, its first reward, and points it at a
    // hero who does not exist.
    ChangeDesign("UPDATE guild_chest_rewards SET resource_id = 999 WHERE rowid IN "
                 "(SELECT MIN(rowid) FROM guild_chest_rewards GROUP BY guild_chest_id);");
    ChangeDesign("DELETE FROM purchasable_step_rewards WHERE step_id = 3;");
    // The store keeps no hold on the database it was given, which the change has replaced.
    Store::self->Init(SQLiteService::Connection());
    OpenShop();

    const std::string rows = "ChestDropRates(Clone)/BG/BG2/Scroll/Viewport/Content/";
    game->Tap(Card(kSilverChest) + "/DropRateBut");
    game->Wait("ChestDropRates");
    EXPECT_EQ(game->TextOf(rows + "1/Chance"), "0.00%") << "weights that add up to nothing";
    game->Tap("ChestDropRates(Clone)/BG/ExitBut");
    game->WaitUntilGone("ChestDropRates");
    game->Tap(Card(kGoldChest) + "/DropRateBut");
    game->Wait("ChestDropRates");
    EXPECT_FALSE(game->IsShown(rows + "1")) << "a chest without rewards";
    game->Tap("ChestDropRates(Clone)/BG/ExitBut");
    game->WaitUntilGone("ChestDropRates");

    // A reward of nobody on the roster gives neither a portrait nor a row.
    game->Tap("ChestsTab/GuildChest");
    game->Wait("GuildChestDetails/BG/Buts");
    // The rows keep their own numbers: 0 is left out and the next reward is still found at 1,
    // without moving up.
    EXPECT_FALSE(game->IsShown("GuildChestDetails/ChestArea/0"));
    EXPECT_FALSE(game->IsShown("GuildChestDetails/BG/Scroll/Viewport/Content/0"));
    EXPECT_TRUE(game->IsShown("GuildChestDetails/ChestArea/1"));
    EXPECT_TRUE(game->IsShown("GuildChestDetails/BG/Scroll/Viewport/Content/1"));
    game->Tap("GuildChestDetails/BG/ExitBut");

    // A bundle without contents offers no gems and no bonus.
    game->Tap("btnGems");
    Shot("debug_gems");
    game->Tap("GemsTab/3");
    game->Wait("IAP");
    EXPECT_EQ(game->TextOf("MidPanel/Gems"), "0");
    EXPECT_EQ(game->TextOf("MidPanel/VIP"), "+ 0");
    EXPECT_EQ(game->TextOf("MidPanel/Total"), "= 0");
}

TEST_F(ShopScreen, ARewardOfNobodyOrNothingIsListedWithTheUnknownPictureAndNoName)
{
    BeginWith(1000);
    // The two rewards have different maxima, 3 and 4. The names are empty, so the counts in the
    // texts are all that tells the rows apart.
    ChangeDesign("INSERT INTO chest_rewards (chest_id, reward_type_id, resource_id, weight, min, max, priority) "
                 "VALUES (11, 1, 4040, 1, 1, 3, 0), (11, 2, 9999, 1, 1, 4, 0);");
    OpenShop();
    game->Tap(Card(kWoodenChest) + "/DropRateBut");
    game->Wait("ChestDropRates");
    const UIElement content = At("ChestDropRates(Clone)/BG/BG2/Scroll/Viewport/Content");
    // Keyed by the text of the row. Two nameless rows with the same text would fall together, and
    // the size checked below would be too small.
    std::map<std::string, Ref<Node>> unnamed;
    for (const Ref<Node>& row : content->Children()) {
        if (const std::string text = game->TextOf(row->Path() + "/Text"); text.starts_with(" (x"))
            unnamed[text] = row;
    }
    ASSERT_EQ(unnamed.size(), 2u) << "only the two rows of nobody and nothing go without a name";
    // Gives an empty string where there is no sprite, so that a picture left out fails the
    // comparison instead of crashing the test.
    const auto pictureOf = [](const Ref<Node>& row, std::string_view image) {
        const auto sprite = UIElement(row)[image].Get<Image>()->GetSprite();
        return sprite ? sprite->Name() : "";
    };
    // The reward of an unknown hero is still drawn as a soulstone, with the unknown picture inside
    // the mask; the other one uses the plain image.
    EXPECT_TRUE(UIElement(unnamed.at(" (x3)"))["Stone"].IsShown());
    EXPECT_EQ(pictureOf(unnamed.at(" (x3)"), "Stone/Mask/Hero"), "icon_QQ");
    EXPECT_EQ(pictureOf(unnamed.at(" (x4)"), "Image"), "icon_QQ");
    game->Tap("ChestDropRates(Clone)/BG/ExitBut");
}

TEST_F(ShopScreen, AFreeChestWhoseTimerTheAccountDoesNotHoldReadsFreeNow)
{
    BeginWith(0);
    OpenShop();
    game->Run(1);
    EXPECT_EQ(game->TextOf(Price(Card(kWoodenChest))), Screens::Tr(Screens::Str::Shop_FreeAvail));
    EXPECT_EQ(game->TextOf(Price(Card(kWoodenChest))), "Free now!");

    // On a device the clock moves on between two reads, so the label must not read it before the chest's timer,
    // whose stand-in is the clock of the moment it is asked.
    Time::SetUtcStepPerRead(TimeSpan{1});
    game->Run(0.2);
    // The text is taken while the clock still steps and judged after it has been put back, so the
    // reset does not depend on the outcome.
    const std::string label = game->TextOf(Price(Card(kWoodenChest)));
    Time::SetUtcStepPerRead({});
    EXPECT_EQ(label, "Free now!");
}

TEST_F(ShopScreen, AGoodTheStoreDoesNotSellIsLoggedUnderTheTabThatPassedItOver)
{
    BeginWith(1000);
    // Two goods that exist in the design but have no product in the store: one in the gems' list,
    // one in the passes'.
    ChangeDesign("INSERT INTO purchasables (id, name, type, identifier, vip_points, gifting_allowed, icon, sale_only, "
                 "limited_stock) VALUES (90, 'Unlisted Gems', 1, 'gems.90', 10, 0, 'icon_gem', 0, 0), "
                 "(91, 'Unlisted Pass', 2, 'subscription.91', 10, 0, 'icon_gem', 0, 0);");
    Store::self->Init(SQLiteService::Connection());
    // Opened after the store has read its goods, so that it holds only what the shop logs.
    const LogCapture log;
    OpenShop();
    game->Tap("btnGems");
    game->Run(0.5);

    // The line break at the front ties the reason to the name before it, so a count matches only
    // where that function is given as the source.
    const std::string reason = "\nProduct is NULL or not available to purchase";
    EXPECT_EQ(log.Count("ShopPanel::PopulateSubscriptions" + reason), 1);
    EXPECT_EQ(log.Count("ShopPanel::PopulateConsumables" + reason), 1);
    EXPECT_EQ(log.Count("ShopPanel::PopulateSaleBundles" + reason), 1);
    // The name of the helper must not appear, or the log would not tell which tab left the good
    // out.
    EXPECT_EQ(log.Count("OfferedProduct"), 0);
    EXPECT_FALSE(game->IsShown("GemsTab/90"));
    EXPECT_FALSE(game->IsShown("GemsTab/91"));
    EXPECT_TRUE(game->IsShown("GemsTab/2")) << "the goods the store sells are still offered";
}

TEST_F(ShopScreen, APowerupOfAKindWithoutAnIconIsListedWithoutOne)
{
    BeginWith(1000);
    ChangeDesign("INSERT INTO chest_rewards (chest_id, reward_type_id, resource_id, weight, min, max, priority) "
                 "VALUES (11, 10, 1, 1, 1, 1, 0), (11, 10, 2, 1, 1, 1, 0);");
    // Powerup 1 keeps its kind and serves as the comparison; powerup 2 gets one for which there is
    // no icon.
    ChangeDesign("UPDATE powerups SET powerup_type_id = 99 WHERE id = 2;");
    OpenShop();
    OpenDetails(kWoodenChest);
    const std::string rows = "ChestDetails/BG/Detailed/Viewport/Content/";
    EXPECT_TRUE(At(rows + "pup,1/Mask/Image").Get<Image>()->GetSprite());
    // The row itself is still there. Only its picture is empty, so the reward is not hidden from
    // the player.
    EXPECT_FALSE(At(rows + "pup,2/Mask/Image").Get<Image>()->GetSprite());
}

TEST_F(ShopScreen, ThePassIsBoughtOnTheSecondPressAndThenShowsItsDays)
{
    BeginWith(0);
    OpenShop();
    game->Tap("btnGems");
    game->Tap("GemsTab/6");
    game->Wait("Subscription");
    game->Run(0.5);
    game->Tap("Subscription(Clone)/BG/YesBut");
    // The first press shows the terms and must not open the store's sheet yet; the second one
    // does.
    EXPECT_TRUE(game->IsShown("Subscription(Clone)/BG/Legal"));
    EXPECT_FALSE(game->IsShown("StoreSheet/Sheet"));
    game->Tap("Subscription(Clone)/BG/YesBut");
    PayInStore();
    game->WaitUntil([] { return TheAccount().Subscribed(); }, 5, "the pass");
    // A validated purchase shows the offers when there are any.
    game->Tap("btnGems");
    EXPECT_EQ(game->TextOf("GemsTab/6/imgBackground/VerticalLayoutGroup/lblIAPTitleTop"), "Subscribed");
    game->Tap("GemsTab/6");
    // A second purchase is not offered while the pass runs. The tap brings up a notice about it,
    // and the time saved on the server lies ahead of now.
    game->Wait("Error");
    EXPECT_THAT(game->TextOf("Error(Clone)/Title"), testing::HasSubstr("Pass"));
    EXPECT_GT(SavedAccount().subscribedUntil, Time::UtcNow().UnixSeconds());
}

TEST_F(ShopScreen, AnOfferIsBoughtFromItsBannerAndOnlyOnce)
{
    BeginWith(0, [](backend::Account& account) { account.highestPrestigeRound = 600; });
    OpenShop();
    // The offer has to be running before the banners are searched, or the swipes could all be
    // spent on a carousel without it.
    game->WaitUntil([] { return SalesManager::self->FindQualified(kRaidersBundleSale) != nullptr; }, 5, "the offer");
    for (int swipe = 0; swipe < 6 && !game->IsShown("BannerArea/sale_3"); ++swipe)
        game->Drag(Vec2(560, 440), Vec2(160, 440));
    game->Tap("BannerArea/Swiper");
    game->Wait("SaleDetails");
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("SalesTab"));
    // Less than a day is left, so the timer is written in hours.
    EXPECT_THAT(game->TextOf("SaleDetails(Clone)/BG/Timer"), testing::HasSubstr("23h"));
    game->Tap("SaleDetails(Clone)/BG/YesBut");
    PayInStore();
    EXPECT_EQ(TheAccount().Gems(), kRaidersBundleGems);
    // Once bought, the sale no longer counts as one the player qualifies for, and that keeps it
    // from being bought again.
    EXPECT_FALSE(SalesManager::self->FindQualified(kRaidersBundleSale));
    EXPECT_EQ(SavedAccount().gems, kRaidersBundleGems);
}

TEST_F(ShopScreen, EachGemPurchaseShowsItsVipPointsOnTheBarAtOnceAndAfterReopening)
{
    // The handful of gems, bought without a sale, gives 10 VIP points of the 50 that the first level asks for.
    constexpr int kHandfulPoints = 10;
    // Overrides the 700 points of BeginWith, so that the bar starts from nothing and its figures
    // are the points of the purchases alone.
    BeginWith(0, [](backend::Account& account) { account.vipPoints = 0; });
    OpenShop();
    for (int bought = 1; bought <= 2; ++bought) {
        BuyTheHandfulOfGems();
        // The server's points are asserted before the label, so a wrong label can be told from
        // points that were never given. The rounds read 10/50 and 20/50.
        ASSERT_EQ(SavedAccount().vipPoints, bought * kHandfulPoints);
        EXPECT_EQ(game->TextOf("VIPArea/BG/BarBG/Bar/Text"), Format("{0}/50", bought * kHandfulPoints));
    }
    game->Tap("ShopPanel/CloseBut/But");
    game->WaitUntil([] { return !ShopPanel::self; }, 2, "the shop to close");
    OpenShop();
    EXPECT_EQ(game->TextOf("VIPArea/BG/BarBG/Bar/Text"), "20/50");
}

TEST_F(ShopScreen, APurchaseTurnsToTheOffersOnlyWithOffersListedTheNewcomersPackAmongThem)
{
    // A player of one login before this one is offered the newcomer's pack, beside the week's gold chests.
    BeginWith(0, [](backend::Account& account) { account.logins = 1; });
    OpenShop();
    const std::set<int> sales = QualifiedSales();
    ASSERT_TRUE(sales.contains(SalesManager::kFirstTimeBuyerSale)) << testing::PrintToString(sales);
    // The pack alone would not be enough for this case: at least one more sale has to run beside
    // it. Both assertions stop the test early if the design no longer gives that.
    ASSERT_GT(sales.size(), 1u) << testing::PrintToString(sales);
    BuyTheHandfulOfGems();

    // Other sales run beside the pack, so the shop shows its offers: the pack is one of them, not "No offers".
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("SalesTab"));
    EXPECT_FALSE(game->IsShown("ChestsArea/Scroll/NoOffers"));
    const std::string pack = Format("SalesTab/{0}", SalesManager::kFirstTimeBuyerSale);
    EXPECT_EQ(game->TextOf(pack + "/imgBackground/VerticalLayoutGroup/lblTitle"), "Newcomer's Pack");
    game->Tap(pack);
    game->Wait("FirstTimeBuyerPack");
    EXPECT_EQ(game->TextOf("FirstTimeBuyerPack(Clone)/BG/Title"), "Newcomer's Pack");
}

TEST_F(ShopScreen, APurchaseWhileNoOfferIsListedStaysOnTheGems)
{
    // The week's gold chests are on sale, on the Chests tab, so the Offers tab would have nothing to list.
    BeginWith(0);
    OpenShop();
    const std::set<int> sales = QualifiedSales();
    ASSERT_FALSE(sales.empty());
    // The counterpart to the test above: sales are running, but the newcomer's pack is not among
    // them.
    ASSERT_FALSE(sales.contains(SalesManager::kFirstTimeBuyerSale)) << testing::PrintToString(sales);
    BuyTheHandfulOfGems();
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("GemsTab"));
    EXPECT_FALSE(game->IsShown("SalesTab"));
    EXPECT_FALSE(game->IsShown("ChestsArea/Scroll/NoOffers"));
}

TEST_F(ShopScreen, AGemBundleWithoutAClubIsBoughtForThePlayerAlone)
{
    BeginWith(0);
    OpenShop();
    game->Tap("btnGems");
    game->Tap("GemsTab/3");
    game->Wait("IAP");
    game->Run(0.5);
    // Without a club there is nobody to give to, so a text is shown and the total is for the
    // player alone.
    EXPECT_TRUE(game->IsShown("IAP(Clone)/BG/Text"));
    EXPECT_EQ(game->TextOf("MidPanel/Total"), "= 550");
    game->Tap("IAP(Clone)/BG/YesBut");
    PayInStore();
    EXPECT_EQ(TheAccount().Gems(), 550);
    EXPECT_EQ(SavedAccount().gems, 550);
}

TEST_F(ShopScreen, AfterASwitchOfLanguageTheGemBundlesAreNamedInItAndBought)
{
    BeginWith(0);
    int gems = 0;
    // Row 1 of the list is French and row 0 English. French comes first, so that both rounds
    // really change the language.
    for (const auto& [entry, title] : {std::pair{"1", "Bourse de gemmes"}, {"0", "Pouch of Gems"}}) {
        SCOPED_TRACE(title);
        OpenFromMenu("Settings");
        game->Tap(Format("Language/Scroll/Viewport/Content/{0}/btnText", entry));
        game->Tap("Language/YesBut");
        game->Tap("Choice/YesBut");
        // The game has to leave its running state first. Otherwise the wait for the battle could
        // be met by the one from before the reload.
        game->WaitUntil([] { return Game::self->State() != Game::kState::Game; }, 10, "the reload");
        game->WaitForBattle();
        ClearPopups();
        OpenShop();
        game->Tap("btnGems");
        EXPECT_EQ(game->TextOf("GemsTab/3/imgBackground/VerticalLayoutGroup/lblIAPTitleTop"), title);
        // Nothing that the reload left behind stands in the way of a purchase.
        game->Tap("GemsTab/3");
        game->Wait("IAP");
        EXPECT_EQ(game->TextOf("IAP(Clone)/BG/Title"), title);
        game->Tap("IAP(Clone)/BG/YesBut");
        game->Wait("StoreSheet/Sheet");
        PayInStore();
        // The sum grows with the rounds: 550 after the first purchase, 1100 after the second.
        EXPECT_EQ(TheAccount().Gems(), gems += 550);
        game->Tap("ShopPanel/CloseBut/But");
        game->WaitUntil([] { return !ShopPanel::self; }, 2, "the shop to close");
    }
}

TEST_F(ShopScreen, AGemBundleGivenToTwoClubmatesReachesEachOfThem)
{
    BeginWith(0);
    // The club has no points, so gifts do not depend on its VIP level. The ids name the rows in
    // the popup.
    const std::vector<std::uint32_t> friends = JoinClub(0);
    OpenShop();
    game->Tap("btnGems");
    game->Tap("GemsTab/3");
    game->Wait("IAP");
    game->Run(0.5);
    // Both clubmates are chosen when the popup opens, of the three that may be chosen at most.
    EXPECT_EQ(game->TextOf("IAP(Clone)/BG/Count"), "2/3");
    Shot("shop_gift");
    // Letting one go and choosing again leaves both chosen.
    const std::string first = Format("IAP(Clone)/BG/Scroll/Viewport/Content/{0}", friends.front());
    game->Tap(first);
    EXPECT_EQ(game->TextOf("IAP(Clone)/BG/Count"), "1/3");
    game->Tap(first);
    // Widened to the 64 bits of the account's list; the order of the choice does not matter to the
    // comparison.
    const std::vector<std::uint64_t> chosen(friends.begin(), friends.end());
    EXPECT_THAT(TheAccount().GiftIds(), testing::UnorderedElementsAreArray(chosen)) << "the choice is the account's";
    game->Tap("IAP(Clone)/BG/YesBut");
    // Read before the payment, since the choice has to be in the save while the purchase is still
    // open.
    EXPECT_THAT(GameSave::Load().mGuildGiftIds, testing::UnorderedElementsAreArray(chosen));
    PayInStore();
    // The giver gets the full 550 as well; the gift is not taken out of the player's share.
    EXPECT_EQ(SavedAccount().gems, 550);
    for (const std::uint32_t id : friends)
        EXPECT_EQ(game->Backend().GetAccount(id).gems, 550) << id;
}

TEST_F(ShopScreen, OnlyAGiftChoiceThatChangesIsCountedAsAChange)
{
    BeginWith(0);
    // Four clubmates against a limit of three, so that exactly one is left without a mark.
    const std::vector<std::uint32_t> mates = JoinClub(0, {"Wren", "Tobin", "Ash", "Moss"});
    OpenShop();
    game->Tap("btnGems");
    game->Tap("GemsTab/3");
    game->Wait("IAP");
    game->Run(0.5);
    ASSERT_EQ(game->TextOf("IAP(Clone)/BG/Count"), "3/3");
    const auto row = [](std::uint32_t id) { return Format("IAP(Clone)/BG/Scroll/Viewport/Content/{0}", id); };
    // Which clubmate is left over is not laid down here, so the marks are searched. The assertion
    // keeps the end iterator from being dereferenced.
    const auto left =
        std::ranges::find_if(mates, [&](std::uint32_t id) { return !game->IsShown(row(id) + "/Toggle/Mark"); });
    ASSERT_NE(left, mates.end());
    // Whatever was counted while the popup opened is wiped, so that only the two taps below count.
    SessionMetrics().mChangedAGiftCheckbox = 0;
    // At the most, a fourth choice is refused and changes nothing.
    game->Tap(row(*left));
    EXPECT_EQ(game->TextOf("IAP(Clone)/BG/Count"), "3/3");
    EXPECT_EQ(SessionMetrics().mChangedAGiftCheckbox, 0);
    // The count of 3/3 has just been checked, so a marked row is sure to be found.
    const auto chosen =
        std::ranges::find_if(mates, [&](std::uint32_t id) { return game->IsShown(row(id) + "/Toggle/Mark"); });
    game->Tap(row(*chosen));
    EXPECT_EQ(game->TextOf("IAP(Clone)/BG/Count"), "2/3");
    EXPECT_EQ(SessionMetrics().mChangedAGiftCheckbox, 1);
}

TEST_F(ShopScreen, TheVipPagesStopAtBothEndsAndTheTopLevelShowsAFullBar)
{
    BeginWith(0, [](backend::Account& account) { account.vipPoints = 40'000; });
    OpenShop();
    // 40,000 points go beyond the 22,500 of the last level. The figure stays at that level's own,
    // and the bar is full rather than overfull.
    EXPECT_EQ(game->TextOf("VIPArea/BG/BarBG/Bar/Text"), "22500/22500");
    EXPECT_EQ(FillOf("VIPArea/BG/BarBG/Bar"), 1);
    game->Tap("VIPArea/BG/InfoBut");
    game->Wait("AcctVIPRewards");
    game->Run(0.5);
    const auto title = [this] { return game->TextOf("AcctVIPRewards(Clone)/BG/Title"); };
    EXPECT_THAT(title(), testing::HasSubstr(">11<"));
    // Level 11 is the last page, so the title stays the same, and the turn back then shows 10.
    game->Tap("AcctVIPRewards(Clone)/BG/NextBut");
    EXPECT_THAT(title(), testing::HasSubstr(">11<"));
    game->Tap("AcctVIPRewards(Clone)/BG/PrevBut");
    EXPECT_THAT(title(), testing::HasSubstr(">10<"));
    EXPECT_FALSE(game->IsShown("Scroll/Viewport/Content/0/Highlight"));
    EXPECT_TRUE(game->IsShown("Scroll/Viewport/Content/1/Highlight"));
}

TEST_F(ShopScreen, TheVipPagesMarkWhatTheLevelReachedDoesNotGiveYet)
{
    BeginWith(0, [](backend::Account& account) { account.vipPoints = 300; }); // level 3
    OpenShop();
    game->Tap("VIPArea/BG/InfoBut");
    game->Wait("AcctVIPRewards");
    // The pages open at the level reached, 3, so two turns lead to 5.
    game->Tap("AcctVIPRewards(Clone)/BG/NextBut");
    game->Tap("AcctVIPRewards(Clone)/BG/NextBut");
    game->Run(0.2);
    EXPECT_THAT(game->TextOf("AcctVIPRewards(Clone)/BG/Title"), testing::HasSubstr(">5<"));

    // A lock on what is still to come, without the maximum bids, which level 5 does not raise.
    std::vector<std::string> rows;
    for (Node* row : At("AcctVIPRewards(Clone)/BG/Scroll/Viewport/Content")->Children()) {
        // Locked rows are told by the name of their icon. The mark goes into the text, so that one
        // list covers wording, order and locks.
        const bool locked = row->Find<Image>("Icon")->GetSprite()->Name().ends_with("lock");
        rows.push_back((locked ? "locked: " : "") + row->Find<Text>("Text")->GetText());
    }
    // ElementsAre asks for exactly these four rows in this order, so a fifth one for the bids
    // would fail. The last has no lock, because level 3 already gives it.
    EXPECT_THAT(rows, testing::ElementsAre("locked: Battle tickets to buy each day: +4",
                                           "locked: Soulstones from each auction: +4",
                                           "locked: Powerups last 30% longer", "Battle tickets you can hold: +1"))
        << "each benefit once, by its figure";
}

} // namespace
