/*
 * Walks through the shop by touch and takes named pictures of what it shows, for small and huge
 * accounts in English and in French. ShopLooks prepares the account and splits the walk into parts
 * that run in a fixed order, since each part starts from the tab and the scroll position that the
 * one before it left. Along the way it checks that the picture of a chest covers no tab label.
 * OfferLooks does the same for the Offers tab, once empty and once filled, and also checks the
 * label of the empty tab.
 */
#include "backend/Realm.h"
#include "backend/clubs/Clubs.h"
#include "content/Locale.h"
#include "content/design/SQLiteService.h"
#include "screens/shop/ShopPanel.h"
#include "store/sales/SalesManager.h"
#include "tests/play/ScreenTest.h"
#include "ui/UIPopup.h"

namespace {

constexpr int kLanternNight = 8;
// The page that opens first and ten turns, so the pictures run from vip to vip_10.
constexpr int kVipPages = 11;

/// A language, and whether the account's numbers are small or very large.
struct Look {
    const char* locale;
    // Chooses more than the figures: a huge account also gets a club, buys ten chests instead of
    // being refused one, and turns the VIP pages backwards.
    bool huge;
    // Ends up in the names of the pictures and of the test. GoogleTest takes only letters, digits
    // and underscores there, so the locale with its hyphen would not do.
    const char* name;
};

/// Takes a picture of every tab, card and popup of the shop, for people to look at. The lanterns are lit, so that
/// their step gacha stands among the chests.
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
                       // A refill that counts from now keeps the ticket figure from growing while
                       // the pictures are taken.
                       account.lastTicketRefill = Time::UtcNow().UnixSeconds();
                   },
               .now = DuringOccasion(kLanternNight),
               .locale = GetParam().locale});
        // The club comes before the shop is opened, so that the club chest can be pictured as one
        // that may be bought.
        if (huge)
            FoundClub();
        OpenFromMenu("Store");
        // Lets the panel come to rest before the first picture.
        game->Run(0.6);
    }

    /// A club at the top of the club VIP levels, with members of long names to give gems to.
    void FoundClub()
    {
        game->Backend().EditRealm([](backend::Realm& realm) {
            // This is a copy of the player's account, so it is saved back once the club has been
            // created with it.
            backend::Account me = realm.accounts.Find(1).value();
            const int club = realm.clubs.Create({.name = "The Most Honourable Owls", .vipPoints = 396'000}, me);
            realm.accounts.Save(me);
            for (const char* name : {"Wrenfeather", "Tobin Longstride", "Marigold"}) {
                backend::Account mate = realm.accounts.Create(name, [&](backend::Account& account) {
                    account.username = name;
                    account.vipPoints = 40'000;
                });
                realm.clubs.Join(club, mate, backend::ClubRank::Member);
                realm.accounts.Save(mate);
            }
        });
        // Three members and the founder make four. The realm is changed on the server's side, so
        // the client has to hear of it first.
        game->WaitUntil([] { return TheAccount().GuildMembersSorted().size() == 4; }, 5, "the club's members");
    }

    void Picture(const std::string& view) { Shot(Format("shop_{0}_{1}", GetParam().name, view)); }

    void Popup(const std::string& tap, const std::string& popup, const std::string& view)
    {
        game->Tap(tap);
        game->Wait(popup);
        Picture(view);
    }

    void Close(const std::string& popup)
    {
        // The popup is waited for by its plain name, but paths into it start with the name of the
        // instance, which ends in (Clone).
        game->Tap(popup + "(Clone)/BG/ExitBut");
        game->WaitUntilGone(popup);
    }

    /// The glimpse of a chest that its popup shows leaves the labels of the shop's tabs uncovered.
    void ExpectTabsUncovered() const
    {
        // The comparisons are strict, so rectangles that only share an edge do not overlap: with
        // one from 0 to 10 and the next from 10 to 20, 10 < 10 is false.
        const auto overlap = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        };
        std::vector<const Node*> pictures;
        // A std::function, because the lambda calls itself. The flag is passed by value, so it
        // holds for ChestArea and what lies beneath it, but not for its siblings.
        const std::function<void(const Node&, bool)> collect = [&](const Node& node, bool inGlimpse) {
            inGlimpse = inGlimpse || node.Name() == "ChestArea";
            if (inGlimpse && node.IsActiveInScene() && node.Peek<Image>())
                pictures.push_back(&node);
            for (const Node* child : node.Children())
                collect(*child, inGlimpse);
        };
        collect(*At("ChestDetails").GetNode(), false);
        // With no pictures found, the loops below would check nothing and still pass.
        ASSERT_FALSE(pictures.empty());
        for (const char* tab : {"btnChests", "btnGems", "btnSales"}) {
            const Rect label = RectOf(Format("BG/Tabs/HLG/{0}/Text", tab));
            for (const Node* picture : pictures)
                EXPECT_FALSE(overlap(label, picture->Get<RectTransform>()->ScreenRect()))
                    << picture->Path() << " covers " << tab;
        }
    }

    void ChestViews()
    {
        Picture("chests");
        // Scrolls the cards up by 400 to reach those further down. StepGachaViews drags the same
        // way back, so it has to follow this part.
        game->Drag(Vec2(360, 900), Vec2(360, 500));
        Picture("chests_scrolled");
        game->Tap("ChestsTab/16");
        game->Wait("ChestDetails/BG/Buts");
        Picture("chest_details");
        ExpectTabsUncovered();
        game->Tap("ChestDetails/BG/Info/DetBut");
        Picture("chest_details_detailed");
        game->Tap("ChestDetails/BG/ExitBut");
        // The button on the card opens the odds without opening the chest's details, which were
        // closed just before.
        Popup("ChestsTab/16/DropRateBut", "ChestDropRates", "drop_rates");
        Close("ChestDropRates");
        // Below club VIP 15 the club chest's card is shown, and answers no touch.
        if (GetParam().huge) {
            Popup("ChestsTab/GuildChest/DropRateBut", "ChestDropRates", "club_drop_rates");
            Close("ChestDropRates");
            game->Tap("ChestsTab/GuildChest");
            game->Wait("GuildChestDetails/BG/Buts");
            Picture("club_chest");
            game->Tap("GuildChestDetails/BG/ExitBut");
        }
    }

    void StepGachaViews()
    {
        const std::string card = "ChestsTab/30";
        // Undoes the scrolling of ChestViews, so that the step gacha's card is in reach again.
        game->Drag(Vec2(360, 500), Vec2(360, 900));
        Popup(card + "/StepsBut", "StepGachaRewards", "steps");
        // Tapping a step swaps the list of steps for the rewards of that step, within the same
        // popup.
        game->Tap("StepGachaRewards(Clone)/BG/Divisions/Scroll/Viewport/Content/2");
        Picture("step_rewards");
        Close("StepGachaRewards");
        game->Tap(card);
        game->Wait("ChestDetails/BG/Buts");
        Picture("step_details");
        game->Tap("ChestDetails/BG/ExitBut");
    }

    /// A purchase refused for want of gems, or ten chests counted up for a player who has plenty.
    void PurchaseViews()
    {
        game->Tap("ChestsTab/16");
        game->Wait("ChestDetails/BG/Buts");
        // Forty gems do not pay for this chest, so the small account gets the error, and a tap in
        // the middle of the screen sends it away. There are no rewards to wait for, hence the
        // early return.
        if (!GetParam().huge) {
            game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
            game->Wait("Error");
            Picture("not_enough_gems");
            game->Tap(Vec2(360, 640));
            game->WaitUntilGone("Error");
            return;
        }
        game->Tap("ChestDetails/BG/Buts/Buy10/Buy10But");
        game->WaitUntil([] { return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); }, 5, "the rewards");
        // Taken as soon as the popup shows, while the figures are still running; four seconds
        // later they have settled.
        Picture("count_up");
        game->Run(4);
        Picture("counted_up");
        UIMan::self->ClearRewardPopups(0);
        game->Run(0.5);
    }

    void VipPages()
    {
        Popup("VIPArea/BG/InfoBut", "AcctVIPRewards", "vip");
        // With 40,000 points the popup opens on level 11, the last one, where a turn forward
        // changes nothing. Ten turns back from there end on level 1. The small account starts at
        // the low end and turns forward.
        const std::string turn = GetParam().huge ? "PrevBut" : "NextBut";
        for (int page = 1; page < kVipPages; ++page) {
            game->Tap("AcctVIPRewards(Clone)/BG/" + turn);
            Picture(Format("vip_{0}", page));
        }
        Close("AcctVIPRewards");
    }
};

TEST_P(ShopLooks, EveryTabCardAndPopup)
{
    ChestViews();
    StepGachaViews();
    PurchaseViews();
    // The first press leaves the shop at half height, the second brings it back to full, which the
    // taps on the tabs that follow start from.
    game->Tap("UDBut/But");
    game->Run(0.5);
    Picture("half");
    game->Tap("UDBut/But");
    game->Run(0.5);

    game->Tap("btnGems");
    Picture("gems");
    Popup("GemsTab/4", "IAP", "gem_bundle");
    Close("IAP");
    Popup("GemsTab/6", "Subscription", "pass");
    // The first press only brings up the terms. A second one would open the store's sheet, so the
    // popup is closed here and nothing is bought.
    game->Tap("Subscription(Clone)/BG/YesBut");
    Picture("pass_terms");
    Close("Subscription");
    Popup("GemsTab/1", "FirstTimeBuyerPack", "first_pack");
    Close("FirstTimeBuyerPack");

    game->Tap("btnSales");
    Picture("offers");
    Popup("SalesTab/3", "SaleDetails", "offer_details");
    Close("SaleDetails");
    VipPages();
}

// Both languages meet both sizes of account, since long words and long numbers strain the layout
// in different places.
INSTANTIATE_TEST_SUITE_P(InTwoLanguages, ShopLooks,
                         testing::Values(Look{"en-US", false, "EnglishSmall"}, Look{"en-US", true, "EnglishHuge"},
                                         Look{"fr-FR", false, "FrenchSmall"}, Look{"fr-FR", true, "FrenchHuge"}),
                         [](const auto& info) { return std::string(info.param.name); });

/// The Offers tab of a new player on an ordinary day, which has nothing on sale, and of a player further on during an
/// occasion, which has offers.
struct OfferLook {
    const char* locale;
    // Decides both the date and the progress of the account, and with them whether the tab is
    // expected to hold offers.
    bool duringOccasion;
    const char* name;
};

class OfferLooks : public ScreenTest, public testing::WithParamInterface<OfferLook> {
protected:
    void SetUp() override
    {
        const bool further = GetParam().duringOccasion;
        Begin({.round = 50,
               .edit =
                   [further](backend::Account& account) {
                       if (further) {
                           account.highestPrestigeRound = 600;
                           account.logins = 2;
                       }
                   },
               .now = further ? std::optional(DuringOccasion(kLanternNight)) : std::nullopt,
               .locale = GetParam().locale});
        OpenFromMenu("Store");
        game->Tap("btnSales");
        game->Run(0.6);
    }
};

TEST_P(OfferLooks, AnEmptyTabSaysSoAndOffersShowWithoutIt)
{
    // The cards are counted first, and the label is then held against that count, so a label that
    // shows beside offers fails as surely as one that stays away from an empty tab.
    const bool empty = At("SalesTab")->ChildCount() == 0;
    EXPECT_EQ(empty, !GetParam().duringOccasion);
    EXPECT_EQ(game->IsShown("ChestsArea/Scroll/NoOffers"), empty);
    if (empty) {
        EXPECT_EQ(game->TextOf("ChestsArea/Scroll/NoOffers"),
                  Locale::self->GetString(LocaleIds::kStrings::Shop_NoOffers));
    } else {
        // The banner of the newcomer's pack counts down its time in the player's language; the word after it is
        // the banner's own.
        EXPECT_THAT(game->TextOf("BannerArea/0/Timer"), testing::EndsWith("</color> remaining"));
    }
    EXPECT_THAT(TextsBelowFloor("ShopPanel"), testing::IsEmpty());
    Shot(Format("offers_{0}", GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, OfferLooks,
                         testing::Values(OfferLook{"en-US", false, "EnglishEmpty"},
                                         OfferLook{"en-US", true, "EnglishOccasion"},
                                         OfferLook{"fr-FR", false, "FrenchEmpty"},
                                         OfferLook{"fr-FR", true, "FrenchOccasion"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
