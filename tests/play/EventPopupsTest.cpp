/*
 * Opens event popups from the battle screen on a day of their occasion and checks what they show
 * and sell. A test shapes the account before the game starts, opens the popup through the event
 * button, then touches cases, prizes or the ad. Results are read twice over: as texts on the popup
 * and, through Held, as the balance that the backend has stored. OpenPopup sets the path prefix
 * that the reading and touching helpers build on, so it has to run before them.
 */
#include "backend/api/Currencies.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "store/occasions/OccasionsManager.h"
#include "tests/play/ScreenTest.h"

#include <iostream>
#include <thread>

namespace {

// Currency ids, as EarnCurrency and CurrencyOf take them.
constexpr int kLanterns = 9;
constexpr int kRibbons = 2;
constexpr const char* kContent = "Dialog/Background/Content/";

/// An occasion, the template of its popup and the texts of its title.
struct Occasion {
    // Picks the day on which the game starts, through DuringOccasion.
    int id;
    const char* popup;
    const char* titleEn;
    const char* titleFr;
};

const Occasion kLanternNight{8, "NightOfLanterns", "Night of Lanterns", "Nuit des lanternes"};
const Occasion kHomecoming{12, "SolennesHomecoming", "Solenne's Homecoming", "Le retour de Solenne"};
const Occasion kRibbonFair{13, "VespersRibbonFair", "Vesper's Ribbon Fair", "La foire aux rubans de Vesper"};
const Occasion kTourney{10, "ChampionsTourney", "Champions' Tourney", "Tournoi des champions"};
const Occasion kWinter{7, "RimebeardsWinter", "Rimebeard's Winter", "L'hiver de Barbegivre"};
const Occasion kNewYear{11, "NewYearsEve", "New Year's Eve", "Réveillon du Nouvel An"};

/// Plays the event popups by touch, each on a day of its occasion.
class EventPopups : public ScreenTest {
protected:
    // An empty edit leaves the new account as it is, and tests that leave out the locale still
    // compare titles with the English text.
    void Open(const Occasion& occasion, std::function<void(backend::Account&)> edit = {}, std::string locale = {})
    {
        Begin({.edit = std::move(edit), .now = DuringOccasion(occasion.id), .locale = std::move(locale)});
        OpenPopup(occasion);
    }

    void OpenPopup(const Occasion& occasion)
    {
        game->Tap("RightHUD/Event");
        // The prefix ends in a slash, so helpers can append a path directly. It is replaced each
        // time a popup opens, and paths of an earlier popup can no longer be built from it.
        mPopup = std::string(occasion.popup) + "(Clone)/";
        game->Wait(mPopup + "Dialog");
        game->Run(0.5);
    }

    std::string Text(std::string_view path) const { return game->TextOf(mPopup + kContent + std::string(path)); }
    std::string TimeLeft() const { return game->TextOf(mPopup + "Dialog/Background/TimeBG/Time"); }
    std::string Title() const { return game->TextOf(mPopup + "Dialog/Background/Header/HLG/Title"); }
    bool Shown(std::string_view path) const { return game->IsShown(mPopup + kContent + std::string(path)); }
    void Touch(std::string_view path) { game->Tap(mPopup + kContent + std::string(path)); }

    /// Buys through the popup, and closes the chest's rewards.
    void Buy(std::string_view path)
    {
        Touch(path);
        // Waits for the reward list to fill, so it must be empty beforehand or the wait would end
        // before this purchase has paid out. That is why the rewards are cleared below, which also
        // lets two purchases follow one another.
        game->WaitUntil([] { return !UIMan::self->Rewards().empty(); }, 5, "the chest's rewards");
        game->Run(0.5);
        UIMan::self->ClearRewardPopups(0);
        game->Run(0.5);
    }

    // Earning raises both the balance that can be spent and the running total that prizes are
    // measured against. A test that needs the two to differ sets the balance "a" afterwards.
    static void Hold(backend::Account& account, int currency, int amount)
    {
        backend::EarnCurrency(account, currency, amount);
    }

    // Asks the backend and not the screen, so a popup that merely redraws its number without a
    // stored purchase is caught. Account 1 is the player's.
    int Held(int currency)
    {
        backend::Account stored = game->Backend().GetAccount(1);
        return engine::json::Int(backend::CurrencyOf(stored, currency), "a");
    }

    float Alpha(std::string_view path) const
    {
        return At(mPopup + kContent + std::string(path)).Get<Image>()->GetColor().a;
    }
    // True while the picture's animator is enabled, which the popup does for a case that can be
    // paid for.
    bool Wubs(std::string_view path) const
    {
        return At(mPopup + kContent + std::string(path)).Get<Animator>()->IsEnabled();
    }

    std::string mPopup;
};

// Combines six occasions with two languages, which makes twelve tests.
class EveryPopup : public EventPopups, public testing::WithParamInterface<std::tuple<Occasion, bool>> {};

TEST_P(EveryPopup, OpensFromTheEventButtonWhileItsOccasionRunsInEitherLanguage)
{
    const auto& [occasion, french] = GetParam();
    Open(occasion, {}, french ? "fr-FR" : "en-US");
    EXPECT_EQ(Title(), french ? occasion.titleFr : occasion.titleEn);
    // The winter and New Year popups show no time left, so for them the word must be absent.
    const bool hasTime = occasion.id != kWinter.id && occasion.id != kNewYear.id;
    EXPECT_EQ(TimeLeft().find(french ? "restants" : "remaining") != std::string::npos, hasTime) << TimeLeft();
    EXPECT_THAT(game->TakeFaults(), testing::IsEmpty());
    Shot(Format("{0}_{1}", occasion.popup, french ? "fr" : "en"));

    game->Tap(mPopup + "Dialog/Background/Header/HLG/HLG/CloseButton");
    game->WaitUntilGone(mPopup + "Dialog");
}

INSTANTIATE_TEST_SUITE_P(Occasions, EveryPopup,
                         testing::Combine(testing::Values(kLanternNight, kHomecoming, kRibbonFair, kTourney, kWinter,
                                                          kNewYear),
                                          testing::Bool()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the template name is used and not the title with its
                             // spaces and apostrophes.
                             return Format("{0}_{1}", std::get<0>(info.param).popup,
                                           std::get<1>(info.param) ? "fr" : "en");
                         });

TEST_F(EventPopups, AHomecomingCaseIsBoughtWithLanternsAndAnAdPaysMore)
{
    Open(kHomecoming, [](backend::Account& account) { Hold(account, kLanterns, 400); });
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), "400/180");
    // 400/180 is more than 2, yet the bar's fill stops at 1.
    EXPECT_FLOAT_EQ(FillOf(mPopup + kContent + "Cases/Case0/InProgress/Bar/Bar"), 1);
    EXPECT_FLOAT_EQ(Alpha("Cases/Case0/InProgress/Case/Picture"), 1) << "clamped";
    EXPECT_TRUE(Wubs("Cases/Case0/InProgress/Case/Picture"));
    Shot("SolennesHomecoming_rich");

    // Two cases at 180 each take 360 of the 400 lanterns and leave 40, too few for a third.
    Buy("Cases/Case0/InProgress/Case");
    Buy("Cases/Case0/InProgress/Case");
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), "40/180");
    EXPECT_NEAR(FillOf(mPopup + kContent + "Cases/Case0/InProgress/Bar/Bar"), 40 / 180.0, 1e-5);
    // Opacity runs from 0.33 with nothing held to 1 at the full price: 40/180 is about 0.222,
    // times 0.67 gives 0.149, plus 0.33 gives about 0.479.
    EXPECT_NEAR(Alpha("Cases/Case0/InProgress/Case/Picture"), 40 / 180.0 * 0.67 + 0.33, 1e-3);
    EXPECT_FALSE(Wubs("Cases/Case0/InProgress/Case/Picture"));
    EXPECT_EQ(Held(kLanterns), 40);

    Touch("Cases/Case0/InProgress/Case");
    game->Run(1);
    EXPECT_TRUE(UIMan::self->Rewards().empty()) << "40 lanterns do not pay for a case";

    EXPECT_EQ(Text("Cases/Ad/Count"), "0/6");
    Touch("Cases/Ad/WatchBut");
    game->Wait("AdPlaceholder");
    game->WaitUntilGone("AdPlaceholder");
    // The verification travels in real time.
    for (int frame = 0; frame < 200 && Text("Cases/Ad/Count") == "0/6"; ++frame, game->Step())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above gives up after 200 frames of 20 ms, about four seconds, so a verification
    // that never arrives fails here and does not hang the test.
    EXPECT_EQ(Text("Cases/Ad/Count"), "1/6");
    // The ad pays 60 lanterns on top of the 40 that were left.
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), "100/180");
    EXPECT_EQ(Held(kLanterns), 100);
}

/// A popup whose case turns grand once its hero has five stars.
struct GrandCase {
    Occasion occasion;
    // The hero whose fifth star makes the case grand, as an index into the account's heroes.
    int hero;
    // The grand price in lanterns; it must not exceed the 400 that the test hands out.
    int cost;
};

class GrandCases : public EventPopups, public testing::WithParamInterface<GrandCase> {};

TEST_P(GrandCases, TheGrandCaseOfAFiveStarHeroLowersTheBalanceToo)
{
    const GrandCase& grand = GetParam();
    Open(grand.occasion, [&](backend::Account& account) {
        Hold(account, kLanterns, 400);
        account.heroes[grand.hero].stars = 5;
    });
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), Format("400/{0}", grand.cost));
    EXPECT_TRUE(Shown("Cases/Case0/InProgress/Case/SuperParticle"));
    Buy("Cases/Case0/InProgress/Case");
    // Homecoming goes from 400 to 40 at a price of 360, and the lantern night to 100 at 300. The
    // plain Homecoming case costs 180, so a charge at the plain price would show up here.
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), Format("{0}/{1}", 400 - grand.cost, grand.cost));
    EXPECT_EQ(Held(kLanterns), 400 - grand.cost);
}

INSTANTIATE_TEST_SUITE_P(EventCases, GrandCases,
                         testing::Values(GrandCase{kHomecoming, 34, 360}, GrandCase{kLanternNight, 12, 300}),
                         [](const auto& info) { return std::string(info.param.occasion.popup); });

class AdsToday : public EventPopups, public testing::WithParamInterface<int> {};

TEST_P(AdsToday, TheAdIsOfferedUntilTheSixthOfTheDay)
{
    const int watched = GetParam();
    Open(kLanternNight, [watched](backend::Account& account) {
        // The counters are stored under the day on which the game is played, so that the watched
        // ads count as today's.
        account.todayBegan = DuringOccasion(kLanternNight.id).Date().UnixSeconds();
        account.today["manualAds"] = watched;
    });
    EXPECT_EQ(Text("Cases/Ad/Count"), Format("{0}/6", watched));
    EXPECT_EQ(At(mPopup + kContent + "Cases/Ad/WatchBut").Get<Button>()->Interactable(), watched < 6);
}

// Both sides of the limit: with 5 watched the button still works, with 6 it does not.
INSTANTIATE_TEST_SUITE_P(EventAds, AdsToday, testing::Values(5, 6));

TEST_F(EventPopups, ATourneyCaseTurnsGrandWithItsChampionAndBothCostTheirPrice)
{
    Open(kTourney, [](backend::Account& account) {
        Hold(account, kLanterns, 500);
        // Only the champion of the second case gets five stars, so the first case keeps its plain
        // price of 120.
        account.heroes[16].stars = 5;
    });
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), "500/120");
    EXPECT_EQ(Text("Cases/Case1/InProgress/Bar/Text"), "500/360") << "Sir Tolliver's case is grand";
    Buy("Cases/Case1/InProgress/Case");
    EXPECT_EQ(Text("Cases/Case1/InProgress/Bar/Text"), "140/360");
    // The balance is already 140 here; the first case goes on showing 500 until its own purchase
    // redraws it as 140 - 120 = 20.
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), "500/120") << "a case redraws only itself";
    Buy("Cases/Case0/InProgress/Case");
    EXPECT_EQ(Text("Cases/Case0/InProgress/Bar/Text"), "20/120");
    EXPECT_EQ(Held(kLanterns), 20);
    Shot("ChampionsTourney_bought");
}

TEST_F(EventPopups, ALanternPrizeIsCollectedOnceItsHeroesAndTotalAreThereAndStaysCollected)
{
    // Shared by both games of this test: the second one can know of the prize only through what
    // the first left in this folder.
    const TempFolder home;
    // A total of 700 lies between the first prize's 600 and the second's 1500, and the three
    // heroes have the stars that the first prize asks for.
    const auto shape = [](backend::Account& account) {
        Hold(account, kLanterns, 700);
        for (const int hero : {12, 15, 17})
            account.heroes[hero].stars = 3;
    };
    // Runs in the child process of EXPECT_EXIT, where a failed EXPECT would not reach the parent.
    // Checks therefore go through require, which turns a failure into exit code 1.
    const auto collect = [&] {
        tools::Driver::Options options;
        options.home = home.Path();
        options.now = DuringOccasion(kLanternNight.id);
        options.arrange = [&](backend::Backend& backend) { backend.OnNewAccount(shape); };
        game.emplace(options);
        game->WaitForBattle();
        ClearPopups();
        OpenPopup(kLanternNight);
        // A death test shows only what its process writes to the error stream.
        const auto require = [](bool holds, const std::string& what) {
            if (!holds) {
                std::cerr << "not so: " << what << '\n';
                // At once: the game's servers still run, and a normal exit would take statics from under them.
                std::_Exit(1);
            }
        };
        require(Text("Rewards/Reward0/InProgress/Total") == "700/600", Text("Rewards/Reward0/InProgress/Total"));
        require(Shown("Rewards/Reward0/Collect"), "the first prize is to be collected");
        require(Text("Rewards/Reward1/InProgress/Total") == "700/1500", Text("Rewards/Reward1/InProgress/Total"));
        require(Shown("Rewards/Reward1/InProgress"), "the second prize is under way");
        Shot("NightOfLanterns_collect");
        Buy("Rewards/Reward0/Collect/CollectBut");
        require(Shown("Rewards/Reward0/Complete") && !Shown("Rewards/Reward0/Collect"), "the first prize is collected");
        // The game quits as a player would close it, servers first, before the statics go.
        game.reset();
        // Code 0 is reached only when every check above held, and it is what the parent expects.
        std::exit(0);
    };
    EXPECT_EXIT(collect(), testing::ExitedWithCode(0), "");

    // The same folder and day but no arrange, so the account is not shaped again and its state has
    // to come from disk.
    tools::Driver::Options options;
    options.home = home.Path();
    options.now = DuringOccasion(kLanternNight.id);
    game.emplace(options);
    game->WaitForBattle();
    ClearPopups();
    OpenPopup(kLanternNight);
    EXPECT_TRUE(Shown("Rewards/Reward0/Complete")) << "after a restart";
    EXPECT_EQ(ThePlayer().GetRoster()->GetHero(12)->SoulStones(), 60);
    Shot("NightOfLanterns_collected");
}

TEST_F(EventPopups, TheRibbonFairsFirstOfferOpensAtItsTotal)
{
    Open(kRibbonFair, [](backend::Account& account) {
        // Earns 8500 for the total, then cuts the balance to 400. The case's bar reads the balance
        // and the offers read the total, so mixing them up would show.
        Hold(account, kRibbons, 8500);
        backend::CurrencyOf(account, kRibbons)["a"] = 400;
    });
    EXPECT_EQ(Text("Cases/Case/InProgress/Bar/Text"), "400/360");
    // Exactly 8500 is enough: the offer opens at its total, not above it.
    EXPECT_EQ(Text("Rewards/Offer1/InProgress/Total"), "8500/8500");
    EXPECT_TRUE(Shown("Rewards/Offer1/Collect"));
    EXPECT_EQ(Text("Rewards/Offer2/InProgress/Total"), "8500/20000");
    EXPECT_TRUE(Shown("Rewards/Offer2/InProgress"));
    Shot("VespersRibbonFair_ready");

    Buy("Rewards/Offer1/Collect/CollectBut");
    EXPECT_TRUE(Shown("Rewards/Offer1/Complete"));
    Buy("Cases/Case/InProgress/Case");
    EXPECT_EQ(Text("Cases/Case/InProgress/Bar/Text"), "40/360");
    // Only the case was paid for, 400 - 360 = 40; collecting the offer took nothing from the
    // balance.
    EXPECT_EQ(Held(kRibbons), 40);
    Shot("VespersRibbonFair_bought");
}

TEST_F(EventPopups, TheTimeLeftRunsDownAndTheNextOccasionTakesTheButton)
{
    Open(kHomecoming);
    const std::string before = TimeLeft();
    game->Sleep(3 * 3600);
    game->Run(0.5);
    EXPECT_NE(TimeLeft(), before);
    // Closed before the next OpenPopup replaces mPopup, while the path of this dialog is still
    // known.
    game->Tap(mPopup + "Dialog/Background/Header/HLG/HLG/CloseButton");
    game->WaitUntilGone(mPopup + "Dialog");

    // Two more days carry the clock past Homecoming. OpenPopup then waits for the New Year dialog
    // by name, so it fails if the button still opens the old one.
    game->Sleep(2 * 86400);
    WaitForOpponent();
    game->Run(1);
    OpenPopup(kNewYear);
    EXPECT_EQ(Title(), kNewYear.titleEn);
}

} // namespace
