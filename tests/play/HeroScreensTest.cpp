/*
 * Plays the heroes screen and the inventory by taps and drags on node paths, then checks the
 * outcome in the texts shown, in the client's own roster and account, and in the account as saved.
 * The tests of the fixture start with BeginRich and open a screen from the menu, as the path and
 * object helpers need both to be there. Many first let the server refuse a request and expect
 * nothing to have changed, then let it pass. Others change or close the screen while a request or
 * a bundle is still under way. The last test plays a script in two processes over one home folder,
 * to compare what was left with what is found.
 */
#include "content/FileMan.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "profile/Inventory.h"
#include "screens/ScreenCommon.h"
#include "screens/heroes/DetailBox.h"
#include "screens/heroes/GearTexts.h"
#include "tests/play/ScreenTest.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Heroes go by id, not by place in a list: Nix, id 15, is expected at index 0 of the roster.
constexpr int kPippa = 1;
constexpr int kBram = 9;
constexpr int kNix = 15;
constexpr int kTolliver = 16;
constexpr int kFizz = 17;
// A powerup's id, unrelated to the hero with the same number. It also names the powerup's node in
// the inventory.
constexpr int kWarBanner = 9;
/// In slot 0 of Pippa's first gearset.
constexpr int kFirstItem = 4;
constexpr int kStock = 50;

// The static helpers look their object up anew at each call and dereference it, so they can be
// used only once BeginRich has started the game.
class HeroScreens : public ScreenTest {
protected:
    /// A VIP with two spare heroes and the means to unlock a third, at a round that the team takes long over.
    void BeginRich(int vipPoints = 15'000)
    {
        Begin({.round = 50, .heroLevel = 5, .edit = [vipPoints](backend::Account& account) {
                   account.gold = 5000;
                   account.vipPoints = vipPoints;
                   account.heroes[kTolliver].stars = account.heroes[kFizz].stars = 2;
                   // Nix's 160 soulstones have to cover both the unlock and the star-up that
                   // follows it.
                   account.soulstones = {{kNix, 160}, {kPippa, 20}};
                   account.powerups[kWarBanner] = 2;
                   for (const int item : {1, 2, 3, 4, 5, 6, 7, 194})
                       account.fragments[item] = kStock;
               }});
    }

    static Player& Me() { return *PlayerMan::self->LocalPlayer(); }
    static RosterHero& HeroOf(int id) { return *Me().GetRoster()->GetHero(id); }
    static int Fragments(int item) { return Me().GetInventory()->GetGearFragment(item)->Count(); }
    static std::string Team() { return Me().GetRoster()->GetSelectedTeam()->GetSave(); }
    // Found by hero rather than by place, so a test need not know where the list has put the cell.
    // The panel must exist by then.
    static std::string Cell(int heroId) { return BarracksPanel::self->GetRosterHeroUI(heroId)->Path(); }
    static std::string Slot(int index) { return Format("Team/GLG/{0}", index); }

    // One tap goes back one step: with a hero's details open it returns to the list, and a second
    // one closes the screen.
    void Close() { game->Tap("BarracksPanel/CloseBut/But"); }

    /// Clicks without letting a frame pass, so that the request is still under way afterwards.
    void ClickNow(std::string_view path) { At(path).Get<Button>()->onClick.Raise(); }

    void OpenFirstItem()
    {
        // Expects the list without details. Slot 0 holds Pippa, so the gear popup left open at the
        // end belongs to her.
        game->Tap(Slot(0) + "/BG/But");
        game->Tap("Inventory/GLG/0");
        game->Wait("Gear");
    }
};

} // namespace

TEST_F(HeroScreens, AHeroIsUnlockedStarredUpAndCarriedIntoTheTeam)
{
    BeginRich();
    OpenFromMenu("Heroes");
    EXPECT_EQ(BarracksPanel::self->GetRosterHeroIndex(kNix), 0);
    // The five heroes of the team plus the spare Tolliver and Fizz make 7.
    EXPECT_EQ(game->TextOf("UnlockedNum"), "7/12");

    const auto unlock = [this] { game->Tap(Cell(kNix) + "/Locked/CostButBG/CostBut"); };
    // The refusal has to come first: it must leave the hero locked and the soulstones unspent, or
    // the same tap could not succeed below.
    ExpectRefusal("purchase-hero", unlock);
    EXPECT_FALSE(HeroOf(kNix).IsUnlocked());
    {
        // With no details open, the purchase's refresh of the abilities finds no hero, and says so.
        const LogCapture log;
        unlock();
        game->Wait("HeroUnlock");
        EXPECT_EQ(log.Count("Can't update abilities. There's no mHero"), 1);
    }
    game->WaitUntilGone("HeroUnlock");
    EXPECT_EQ(game->TextOf("UnlockedNum"), "8/12");

    // Read before the star-up, since the old count is also the index of the ability whose lock
    // must go: from 1 star to 2, say, that is Abilities/VLG/1.
    const int stars = HeroOf(kNix).StarLevel();
    game->Tap(Cell(kNix) + "/BG/But");
    game->Tap("SSPurchaseBut");
    game->Wait("HeroStarUp");
    game->WaitUntilGone("HeroStarUp");
    EXPECT_FALSE(game->IsShown(Format("Abilities/VLG/{0}/Lock", stars)));
    Close();

    // A hero dragged from the list takes the place of the one in the slot: 1,9,19,11,14 loses
    // Bram's 9 to Nix's 15.
    game->Carry(Cell(kNix) + "/BG/But", Slot(1));
    EXPECT_EQ(Team(), "1,15,19,11,14");
    // Between two slots the heroes trade places, so 1 and 14 swap ends.
    game->Carry(Slot(0) + "/BG/But", Slot(4));
    EXPECT_EQ(Team(), "14,15,19,11,1");
    // Dragging the other way, from a slot onto a cell, also brings the cell's hero in: 19 gives
    // way to 17.
    game->Carry(Slot(2) + "/BG/But", Cell(kFizz));
    EXPECT_EQ(Team(), "14,15,17,11,1");
    Close();

    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.heroes.at(kNix).stars, stars + 1);
    EXPECT_THAT(saved.teams.at(0), ElementsAre(14, 15, 17, 11, 1));
    // The battle takes up the new team some time after the screen closes, and the place may be
    // empty meanwhile, hence the null check before the id is read.
    game->WaitUntil([] { return Me().GetHero(1) && Me().GetHero(1)->GetRosterHero()->Id() == kNix; }, 10);
}

TEST_F(HeroScreens, LockedHeroesStayOutOfTheTeamAndAMissedDropIsReported)
{
    BeginRich();
    OpenFromMenu("Heroes");
    const std::string team = Team();
    int cancelled = 0;
    BarracksPanel::self->HeroDragCancelled.Add([&cancelled] { ++cancelled; });

    // A locked hero changes nothing, whether dragged or dropped upon, but neither drop counts as
    // cancelled, because both end on a target. The header below is none, so that one is reported.
    game->Carry(Cell(kNix) + "/Locked/But", Slot(0));
    game->Carry(Slot(0) + "/BG/But", Cell(kNix));
    EXPECT_EQ(cancelled, 0);
    game->Carry(Cell(kFizz) + "/BG/But", "BarracksPanel/Header");
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(At("RosterTab/Scroll").Get<ScrollView>()->IsEnabled());

    // The server takes the hero away while it is in the air.
    game->Press(game->PointOf(*game->Find(Cell(kFizz) + "/BG/But")));
    // Pressed but not released: the drag gets time to begin, and the drop is then made by a direct
    // call, after the hero has been locked again.
    game->Run(1);
    HeroOf(kFizz).SetIsUnlocked(false);
    BarracksPanel::self->TeamDropReplace(0);
    EXPECT_EQ(Team(), team);
}

TEST_F(HeroScreens, TeamsAreSwitchedByVipsAndNeverDuringABoss)
{
    // Enough points for the second team, but not for the third or for spending all, whose locks
    // are checked next.
    BeginRich(1000);
    OpenFromMenu("Heroes");
    EXPECT_TRUE(game->IsShown("TeamBut2/Lock"));
    EXPECT_TRUE(game->IsShown("SpendAllBut/Lock"));
    const std::string first = Team();
    game->Tap("TeamBut1");
    // Changes the second team while it is selected. Going back to the first must show it
    // untouched.
    game->Carry(Cell(kTolliver) + "/BG/But", Slot(0));
    game->Tap("TeamBut0");
    EXPECT_EQ(Team(), first);
    game->Tap("TeamBut1");
    Close();
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.currentTeam, 1);
    EXPECT_EQ(saved.teams.at(1).front(), kTolliver);

    while (!Level::self->IsEnemyBoss())
        Slay();
    game->Tap("Currency/XP/BG");
    game->Tap("TeamBut0");
    EXPECT_THAT(game->TextOf(game->Wait("Error")->Path() + "/Text"), HasSubstr("boss"));
    EXPECT_EQ(Me().GetRoster()->TeamSelectedIndex(), 1);
}

TEST_F(HeroScreens, TheMultiplierAndSpendAllBuyWhatTheGoldCovers)
{
    BeginRich();
    OpenFromMenu("Heroes");
    game->Tap("ButBG/Multiplier");
    game->Tap(Slot(0) + "/BG/CostButBG/CostBut");
    // Ten levels for one press: from the 5 that BeginRich gives to 15.
    EXPECT_EQ(HeroOf(kPippa).Level(), 15);
    EXPECT_EQ(game->TextOf(Slot(0) + "/BG/Level"), "15");

    game->Tap(Cell(kFizz) + "/BG/But");
    game->Tap("HeroBG/CostBG/CostBut");
    EXPECT_EQ(game->TextOf("Fitter/Lvl"), "2");
    Close();

    game->Tap("SpendAllBut");
    EXPECT_LT(Me().Gold(), 500);
    EXPECT_NEAR(HeroOf(kFizz).Level(), HeroOf(kBram).Level(), 2);
    EXPECT_FALSE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu));

    // The price on the button must not depend on wealth, so it is read at 1e6 gold and again at
    // 1e40. The gold is set on the account directly, hence the calls to refresh the panel.
    TheAccount().SetGold(1e6);
    GamePanel::self->RefreshGold();
    const std::string price = game->TextOf(Slot(0) + "/BG/CostButBG/CostBut/Text");
    TheAccount().SetGold(1e40);
    GamePanel::self->RefreshGold();
    EXPECT_EQ(game->TextOf(Slot(0) + "/BG/CostButBG/CostBut/Text"), price);
}

TEST_F(HeroScreens, AFortuneSpentAtOnceEarnsOneToastThatKeepsNoButtonFromTheFinger)
{
    BeginRich();
    ClearPopups();
    TheAccount().SetGold(1e30);
    GamePanel::self->RefreshGold();
    OpenFromMenu("Heroes");
    game->Tap("SpendAllBut");

    // The toasts that follow, each once; quests that the levels finish may have their own.
    std::vector<std::string> bonuses;
    // The toast seen last, compared by node, so that one which stays up for many steps is counted
    // once.
    Ref<Node> last;
    // Watches for 80 steps of 0.1, eight seconds in all. The close button is tapped after the
    // first second, when a toast may be up.
    for (int step = 0; step < 80; ++step) {
        if (step == 10)
            Close();
        game->Run(0.1);
        const Ref<Node> toast = game->IsShown("Achievement") ? game->Find("Achievement") : Ref<Node>();
        // The exchange remembers a new toast of whatever kind, while the leading plus sign picks
        // out the bonuses, so a quest's toast is passed over.
        if (toast && toast != std::exchange(last, toast) && game->TextOf("Achievement/Text").starts_with("+"))
            bonuses.push_back(game->TextOf("Achievement/Text"));
    }
    EXPECT_FALSE(game->IsShown("BarracksPanel")) << "the close button took its tap";
    // Each kind of bonus is named once with its count, and the rest are summed up.
    EXPECT_THAT(bonuses, ElementsAre(testing::MatchesRegex(R"(.+ x[0-9]+, .+ x[0-9]+, .+, \.\.\.)")));
}

TEST_F(HeroScreens, TheDetailNamesWhatAPressPaysAndNoPriceForALockedHero)
{
    BeginRich();
    OpenFromMenu("Heroes");
    game->Tap("ButBG/Multiplier");
    game->Tap(Slot(0) + "/BG/But");
    // Price and gold are noted before the press, as the press changes both. What was paid must
    // then read exactly as the button did.
    const std::string shown = game->TextOf("HeroBG/CostBG/CostBut/Text");
    const double gold = Me().Gold();
    game->Tap("HeroBG/CostBG/CostBut");
    EXPECT_EQ(HeroOf(kPippa).Level(), 15);
    EXPECT_EQ(Screens::GoldText(gold - Me().Gold()), shown);
    Close();

    game->Tap(Cell(kNix) + "/Locked/But");
    game->Wait("HeroBG/CostBG/CostBut");
    EXPECT_EQ(game->TextOf("HeroBG/CostBG/CostBut/Text"), "");
    EXPECT_EQ(At("HeroBG/CostBG/CostBut").Get<Image>()->Grey(), 0);

    // The button of a locked hero follows the gold like any other, while it takes no press either way.
    Me().AddClientGold(-Me().Gold());
    // No frame is run after the gold is taken, so the button has to turn grey at once.
    EXPECT_EQ(At("HeroBG/CostBG/CostBut").Get<Image>()->Grey(), 1);
    Shot("locked_hero_without_gold");
}

TEST_F(HeroScreens, AListThatShrinksLeavesNoCellBehindAndEmptySlotsAreNotSteppedOnto)
{
    BeginRich();
    RosterTeam& team = *Me().GetRoster()->GetSelectedTeam();
    team.RemoveHeroAtIndex(4);
    OpenFromMenu("Heroes");
    // The list holds the heroes outside the team: 12 less 4 makes 8 cells, 0 to 7. With a fifth
    // hero back in the team there are 7, and cell 7 must go.
    EXPECT_TRUE(game->IsShown("RosterTab/Scroll/Viewport/Content/7"));

    game->Tap(Slot(0) + "/BG/But");
    // A step back from slot 0 comes round to slot 4, which is empty, so Pippa stays. A step
    // forward finds Bram in slot 1.
    BarracksPanel::self->Detail()._ChangeDetailHero(-1);
    EXPECT_EQ(game->TextOf("BarracksPanel/Header/Text"), HeroOf(kPippa).DisplayName());
    BarracksPanel::self->Detail()._ChangeDetailHero(1);
    EXPECT_EQ(game->TextOf("BarracksPanel/Header/Text"), HeroOf(kBram).DisplayName());

    team.Clear();
    for (const int id : {1, 9, 19, 11, 14})
        team.AddHero(&HeroOf(id));
    Close();
    EXPECT_FALSE(game->IsShown("RosterTab/Scroll/Viewport/Content/7"));
}

TEST_F(HeroScreens, WithAnEmptyTeamTheLastCellOpensItsHeroAndTakesItsLatePortrait)
{
    BeginRich();
    Me().GetRoster()->GetSelectedTeam()->Clear();
    OpenFromMenu("Heroes");
    // With nobody in the team all 12 heroes are listed, so the last cell is 11.
    const std::string last = "RosterTab/Scroll/Viewport/Content/11";
    ASSERT_TRUE(game->IsShown(last));
    // The lessons' lookup hands out every cell but the last, which tells whose cell that is.
    RosterHero* lastHero = nullptr;
    for (RosterHero* hero : Me().GetRoster()->RosterHeroList()) {
        if (BarracksPanel::self->GetRosterHeroIndex(hero->Id()) < 0)
            lastHero = hero;
    }
    ASSERT_NE(lastHero, nullptr);
    const std::string face = last + (lastHero->IsUnlocked() ? "/BG" : "/Locked");

    // Scrolls to the end of the list, to bring the last cell under the finger.
    At("RosterTab/Scroll").Get<ScrollView>()->SetVerticalNormalizedPosition(0);
    game->Run(0.2);
    Shot("roster_empty_team");
    game->Tap(face + "/But");
    Shot("roster_last_cell");
    EXPECT_TRUE(BarracksPanel::self->Detail().IsOpen());
    EXPECT_EQ(game->TextOf("BarracksPanel/Header/Text"), lastHero->DisplayName());

    // The real portrait must be in before the image is emptied. Otherwise its own arrival, not the
    // call made by hand, might fill the cell.
    game->WaitUntil([&] { return lastHero->GetPortrait() != nullptr; }, 10, "the portrait");
    At(face + "/Mask/Image").SetSprite(nullptr);
    BarracksPanel::self->HeroPortraitLoaded(lastHero);
    EXPECT_EQ(SpriteOf(face + "/Mask/Image"), lastHero->GetPortrait());

    // Stepping on from the last hero of the list comes round to the first.
    BarracksPanel::self->Detail()._ChangeDetailHero(1);
    // Kept in a variable because the iterator found below points into it.
    const std::vector<RosterHero*> listed = Me().GetRoster()->RosterHeroList();
    const auto first = std::ranges::find_if(
        listed, [](const RosterHero* hero) { return BarracksPanel::self->GetRosterHeroIndex(hero->Id()) == 0; });
    EXPECT_EQ(game->TextOf("BarracksPanel/Header/Text"), (*first)->DisplayName());

    BarracksPanel::self->_RosterClear();
    EXPECT_FALSE(BarracksPanel::self->RosterTabRT()->TryFind("Scroll/Viewport/Content/11"));
    // With the cells gone, a refresh of the gold has none to update and must cope with that.
    GamePanel::self->RefreshGold();
    EXPECT_FALSE(BarracksPanel::self->Detail().IsOpen());
}

TEST_F(HeroScreens, ABundleThatArrivesLateIsNotShownForAnotherHero)
{
    BeginRich();
    OpenFromMenu("Heroes");
    auto& box = BarracksPanel::self->Detail();
    box.Init(HeroOf(kPippa), false);
    // Noted while nothing is loading, as the text to compare with once Tolliver's late bundle has
    // come in over Pippa's details.
    const std::string pippasCooldown = game->TextOf("Selected/Cooldown");
    box.Clear();

    // All other bundles wait for one that has priority.
    const auto delayBundles = [] { FileMan::self->LoadBundle("hero35", nullptr, true); };
    delayBundles();
    box.Init(HeroOf(kTolliver), true);
    EXPECT_FALSE(game->IsShown("Abilities/Selected"));
    box.Clear();
    box.Init(HeroOf(kPippa), false);
    game->Run(2);
    EXPECT_EQ(game->TextOf("Selected/Cooldown"), pippasCooldown);

    delayBundles();
    box.Init(HeroOf(kFizz), true);
    game->Wait("HeroBG/Image");
    EXPECT_EQ(game->TextOf("Selected/Name"), "Flak");

    delayBundles();
    box.Init(HeroOf(kNix), true);
    // Closes the screen while Nix's bundle is under way. Nothing is compared afterwards: the test
    // passes if the late arrival does no harm.
    UIMan::self->SetOverlayState(UIMan::kState::None);
    game->Run(2);
}

TEST_F(HeroScreens, GearIsBuiltAndPromotedOnlyOnceTheServerAgrees)
{
    BeginRich();
    OpenFromMenu("Heroes");
    OpenFirstItem();
    ExpectRefusal("fill-gearset-slot", [this] { game->Tap("Gear/BG/YesBut"); });
    ExpectRefusal("fill-gearset", [this] { game->Tap("BuyGearsetBut"); });
    // Neither refused purchase may fill the slot or take a fragment from the stock of 50.
    EXPECT_FALSE(HeroOf(kPippa).HasGear(0));
    EXPECT_EQ(Fragments(kFirstItem), kStock);

    game->Tap("Inventory/GLG/0");
    game->Tap("Gear/BG/YesBut");
    game->WaitUntilGone("Inventory/GLG/0/Notification", 2);
    EXPECT_TRUE(HeroOf(kPippa).HasGear(0));

    game->Tap("BuyGearsetBut");
    game->Run(0.5);
    EXPECT_EQ(game->TextOf("Items/Inventory/Text"), "Gear set 2");
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.heroes.at(kPippa).gearTier, 2);
    EXPECT_EQ(saved.fragments.at(kFirstItem), Fragments(kFirstItem));

    // More presses than there are earlier sets: from set 2 the first leads to set 1, and the
    // others must stay there.
    for (int press = 0; press < 3; ++press)
        game->Tap("PrevBut");
    EXPECT_EQ(game->TextOf("Items/Inventory/Text"), "Gear set 1");
    EXPECT_FALSE(At("BuyGearsetBut").Get<Button>()->Interactable());
}

TEST_F(HeroScreens, GearGoesToTheHeroItWasBoughtForWhateverIsShownByThen)
{
    BeginRich();
    OpenFromMenu("Heroes");
    OpenFirstItem();
    ClickNow("Gear/BG/YesBut");
    BarracksPanel::self->Detail().Init(HeroOf(kBram), false);
    // Proves that the answer is still to come. Had it arrived already, switching to Bram would
    // have tested nothing.
    ASSERT_FALSE(HeroOf(kPippa).HasGear(0));
    game->Run(0.5);
    EXPECT_TRUE(HeroOf(kPippa).HasGear(0));
    EXPECT_FALSE(HeroOf(kBram).HasGear(0));

    BarracksPanel::self->Detail().Init(HeroOf(kPippa), false);
    ClickNow("BuyGearsetBut");
    // The same for the whole gearset, this time with the screen closed before the answer.
    UIMan::self->SetOverlayState(UIMan::kState::None);
    game->Run(0.5);
    EXPECT_EQ(HeroOf(kPippa).GearsetTier(), 2);
}

TEST_F(HeroScreens, ShortGearsetsAndUnknownStatisticsArePassedOver)
{
    BeginRich();
    // Changed before the screen opens, so that the gearset is read one item short. Place 7 then
    // has nothing to offer, and a tap on it must open no popup.
    ChangeDesign("DELETE FROM gearset_item WHERE gearset_id = 11 AND item_id = 2;");
    OpenFromMenu("Heroes");
    game->Tap(Slot(0) + "/BG/But");
    game->Tap("Inventory/GLG/7");
    EXPECT_FALSE(game->IsShown("Inventory/GLG/0/Notification"));
    EXPECT_FALSE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu));

    std::vector<SQL::ItemStat> itemStats;
    std::vector<SQL::RelicStat> relicStats;
    for (const int id : {-1, 3, 13, 14}) {
        // Gives both lists the same four ids. Two of them yield a line below, and the other two
        // are left out.
        itemStats.emplace_back().StatId = relicStats.emplace_back().StatId = id;
        itemStats.back().Val = 5;
    }
    EXPECT_EQ(ItemStatLines(itemStats),
              "<color=#B6AAE7FF>Health:</color> +5%\n<color=#B6AAE7FF>All Stats:</color> +5%\n");
    EXPECT_EQ(RelicStatLines(relicStats, 6),
              "<color=#B6AAE7FF>Health:</color> +6%\n<color=#B6AAE7FF>All Stats:</color> +00.50%\n");
}

TEST_F(HeroScreens, APowerupIsUsedOnceEvenIfTheInventoryClosesMeanwhile)
{
    BeginRich();
    OpenFromMenu("Inventory");
    game->Tap("Tab2");
    const std::string use = Format("{0}/ButContainer/UseBut", kWarBanner);
    ExpectRefusal("activate-powerups", [&] { game->Tap(use); });
    EXPECT_EQ(TheAccount().QtyPowerup(kWarBanner), 2);
    EXPECT_EQ(At("LeftHUD")->ChildCount(), 1);

    // Two clicks before an answer can arrive. As the account holds two banners, the second click
    // could be paid for, so a count of 1 shows that it was ignored.
    ClickNow(use);
    ClickNow(use);
    UIMan::self->SetOverlayState(UIMan::kState::None);
    game->Run(1);
    EXPECT_EQ(TheAccount().QtyPowerup(kWarBanner), 1);
    EXPECT_EQ(SavedAccount().powerups.at(kWarBanner), 1);
    // The powerup in use adds one child to the HUD, which had one after the refusal.
    EXPECT_EQ(At("LeftHUD")->ChildCount(), 2);
}

TEST(HeroScreensRestart, EveryChangeIsStillThere)
{
    // Played in both processes, so it must leave things as it found them: it visits the first team
    // and then selects the second again. Its leading line break lets it be appended to another
    // script.
    const std::string look = R"(
        tap Currency/XP/BG
        print UnlockedNum
        tap Team/GLG/1/BG/But
        print BarracksPanel/Header/Text
        print Fitter/Lvl
        print Levels/BarBG/Text
        tap BarracksPanel/CloseBut/But
        tap Team/GLG/0/BG/But
        print Items/Inventory/Text
        tap BarracksPanel/CloseBut/But
        tap TeamBut0
        tap Team/GLG/1/BG/But
        print BarracksPanel/Header/Text
        tap BarracksPanel/CloseBut/But
        tap TeamBut1
        tap BarracksPanel/CloseBut/But
        tap MenuBut
        tap MenuArea/Inventory
        tap Tab2
        print Content/9/Count
        wait 9/ImgContainer/Image/Mask/Shadow 1
        run 1)";
    // Nix joins the second team while the first keeps Bram in slot 1, so the look can tell the two
    // apart.
    const std::string change = R"(
        account {"tutorial":[], "round":51, "gold":5000, "vipPoints":15000, "powerups":[[9,2]]}
        account {"soulstones":[[15,160]], "fragments":[[1,9],[2,9],[3,9],[4,9],[5,9],[6,9],[7,9],[194,50]]}
        battle
        run 2
        dismiss
        tap Currency/XP/BG
        tap Content/0/Locked/CostButBG/CostBut
        wait HeroUnlock
        gone HeroUnlock
        tap TeamBut1
        carry Content/0/BG/But Team/GLG/1
        tap Team/GLG/1/BG/But
        tap HeroBG/CostBG/CostBut
        tap SSPurchaseBut
        wait HeroStarUp
        gone HeroStarUp
        tap BarracksPanel/CloseBut/But
        tap Team/GLG/0/BG/But
        tap BuyGearsetBut
        tap BarracksPanel/CloseBut/But
        tap BarracksPanel/CloseBut/But
        tap MenuBut
        tap MenuArea/Inventory
        tap Tab2
        tap 9/ButContainer/UseBut
        tap InventoryPanel/CloseBut/But
        gone InventoryPanel)";

    const TempFolder home;
    // In the order of the prints: five heroes of the team and Nix make 6, then Nix's name, level
    // and soulstones, Pippa's gear set, Bram in the first team, and one powerup left of two.
    const std::string expected = "6/12\nNix Softpaw\n2\n10/150\nGear set 2\nBram Ashblade\n1\n";
    EXPECT_EQ(PlayInNewProcess(home.Path(), change + look), expected);
    // The second process gets the same home folder but none of the changes, so whatever it prints
    // was kept from the first.
    EXPECT_EQ(PlayInNewProcess(home.Path(), "battle\nrun 2\ndismiss" + look), expected);
}
