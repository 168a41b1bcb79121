#include "screens/shop/ShopPanel.h"
#include "store/Store.h"
#include "tests/play/ScreenTest.h"
#include "ui/UIPopup.h"

namespace {

constexpr int kSilverChest = 12;
constexpr int kGoldChest = 13;
constexpr int kSilverCost = 99;
constexpr int kGoldTenCost = 2690;

class ShopScreen : public ScreenTest {
protected:
    void BeginWith(int gems, const std::function<void(backend::Account&)>& more = {})
    {
        Begin({.round = 50, .edit = [gems, more](backend::Account& account) {
                   account.gems = gems;
                   account.vipPoints = 700;
                   if (more)
                       more(account);
               }});
    }

    void OpenShop()
    {
        OpenFromMenu("Store");
        game->WaitUntil([] { return ShopPanel::self && ShopPanel::self->State() == ShopPanel::kState::Full; }, 2,
                        "the shop");
        game->Run(0.4);
    }

    static std::string Card(int id) { return Format("ChestsTab/{0}", id); }
    static bool RewardsShowing() { return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); }

    void WaitForRewards()
    {
        game->WaitUntil(RewardsShowing, 5, "the chest's rewards");
        game->Run(4);
        UIMan::self->ClearRewardPopups(0);
        game->Run(0.5);
    }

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
    EXPECT_EQ(game->TextOf("ShopPanel/GemButBG/Text"), "<sprite=3> 1.23k");
    EXPECT_EQ(game->TextOf("ChestsTab/Ticket/imgBackground/VerticalLayoutGroup/lblIAPTitleTop"), "Battle tickets");
    EXPECT_EQ(game->TextOf(Card(kSilverChest) + "/imgBackground/VerticalLayoutGroup/lblText"),
              Format("<sprite=3> {0}", kSilverCost));
    EXPECT_EQ(game->TextOf("VIPArea/BG/BarBG/Bar/Text"), "100/400");

    game->Tap("btnGems");
    EXPECT_TRUE(game->IsShown("GemsTab"));
    EXPECT_FALSE(game->IsShown("ChestsTab"));
    game->Tap("btnChests");
    EXPECT_TRUE(game->IsShown("ChestsTab"));

    game->Tap("UDBut/But");
    game->Run(0.5);
    EXPECT_EQ(ShopPanel::self->State(), ShopPanel::kState::Half);
    game->Tap("UDBut/But");
    game->Run(0.5);
    EXPECT_EQ(ShopPanel::self->State(), ShopPanel::kState::Full);
    game->Tap("ShopPanel/CloseBut/But");
    game->WaitUntil([] { return !ShopPanel::self; }, 2, "the shop to close");

    game->Tap("Gems/BuyGemsBut");
    game->WaitUntil([] { return static_cast<bool>(ShopPanel::self); }, 2, "the shop");
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("GemsTab"));
}

TEST_F(ShopScreen, OneChestAndTenAreBoughtAndCountedUpOnce)
{
    BeginWith(5000);
    OpenShop();
    OpenDetails(kSilverChest);
    EXPECT_FALSE(game->IsShown("ChestDetails/BG/Buts/Buy10"));
    game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
    WaitForRewards();
    EXPECT_EQ(TheAccount().Gems(), 5000 - kSilverCost);

    OpenDetails(kGoldChest);
    EXPECT_EQ(game->TextOf("Buy10But/Text"), Format("<sprite=3> {0}", kGoldTenCost));
    game->Tap("ChestDetails/BG/Buts/Buy10/Buy10But");
    WaitForRewards();
    EXPECT_EQ(TheAccount().Gems(), 5000 - kSilverCost - kGoldTenCost);
    EXPECT_EQ(SavedAccount().gems, 5000 - kSilverCost - kGoldTenCost);
}

TEST_F(ShopScreen, ARefusedChestShowsItsErrorAndSpendsNothing)
{
    BeginWith(5000);
    OpenShop();
    OpenDetails(kSilverChest);
    ExpectRefusal("chest/", [this] { game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But"); });
    EXPECT_EQ(TheAccount().Gems(), 5000);
    EXPECT_FALSE(RewardsShowing());
    EXPECT_EQ(SavedAccount().gems, 5000);
}

} // namespace
