#include "content/design/SQLiteService.h"
#include "screens/shop/ShopPanel.h"
#include "store/sales/SalesManager.h"
#include "tests/play/ScreenTest.h"

namespace {

/// A language, and whether the account's numbers are small or very large.
struct Look {
    const char* locale;
    bool huge;
};

/// Takes a picture of every tab, card and popup of the shop, for people to look at.
class ShopLooks : public ScreenTest, public testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        const bool huge = GetParam().huge;
        Begin({.round = huge ? 852 : 50,
               .edit =
                   [huge](backend::Account& account) {
                       account.gems = huge ? 1'234'567'890 : 40;
                       account.vipPoints = huge ? 40'000 : 20;
                       account.highestPrestigeRound = 600;
                       account.logins = 2;
                       account.tickets = huge ? 0 : 1;
                       account.lastTicketRefill = Time::UtcNow().UnixSeconds();
                   },
               .locale = GetParam().locale});
        if (huge)
            TheAccount().SetGuildVipPoints(396'000);
        OpenFromMenu("Store");
        game->Run(0.6);
    }

    void Picture(const std::string& view)
    {
        Shot(Format("shop_{0}_{1}_{2}", GetParam().locale, GetParam().huge ? "huge" : "small", view));
    }

    void Popup(const std::string& tap, const std::string& popup, const std::string& view)
    {
        game->Tap(tap);
        game->Wait(popup);
        Picture(view);
    }

    void Close(const std::string& popup)
    {
        game->Tap(popup + "(Clone)/BG/ExitBut");
        game->WaitUntilGone(popup);
    }
};

TEST_P(ShopLooks, EveryTabCardAndPopup)
{
    Picture("chests");
    game->Drag(Vec2(360, 900), Vec2(360, 500));
    Picture("chests_scrolled");
    game->Tap("ChestsTab/16");
    game->Wait("ChestDetails/BG/Buts");
    Picture("chest_details");
    game->Tap("ChestDetails/BG/Info/DetBut");
    Picture("chest_details_detailed");
    game->Tap("ChestDetails/BG/ExitBut");
    Popup("ChestsTab/16/DropRateBut", "ChestDropRates", "drop_rates");
    Close("ChestDropRates");
    if (GetParam().huge) {
        game->Tap("ChestsTab/GuildChest");
        game->Wait("GuildChestDetails/BG/Buts");
        Picture("club_chest");
        game->Tap("GuildChestDetails/BG/ExitBut");
    }

    game->Tap("btnGems");
    Picture("gems");
    Popup("GemsTab/4", "IAP", "gem_bundle");
    Close("IAP");
    Popup("GemsTab/6", "Subscription", "pass");
    game->Tap("Subscription(Clone)/BG/YesBut");
    Picture("pass_terms");
    Close("Subscription");
    Popup("GemsTab/1", "FirstTimeBuyerPack", "first_pack");
    Close("FirstTimeBuyerPack");

    game->Tap("btnSales");
    Picture("offers");
    Popup("SalesTab/3", "SaleDetails", "offer_details");
    Close("SaleDetails");
    Popup("VIPArea/BG/InfoBut", "AcctVIPRewards", "vip");
    game->Tap("AcctVIPRewards(Clone)/BG/PrevBut");
    Picture("vip_previous");
    Close("AcctVIPRewards");
}

INSTANTIATE_TEST_SUITE_P(InTwoLanguages, ShopLooks, testing::Values(Look{"en-US", false}, Look{"fr-FR", true}),
                         [](const auto& info) { return std::string(info.param.huge ? "FrenchHuge" : "EnglishSmall"); });

} // namespace
