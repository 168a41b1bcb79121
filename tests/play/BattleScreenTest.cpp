/*
 * Plays the battle screen and the zone map through simulated fingers and reads the result back
 * from the nodes, the account, the session metrics and the backend. Most tests open a fight with
 * Begin, given a round, hero level, locale or edited account, then wait for frames to pass until a
 * condition holds. Singletons such as GamePanel::self, UIMan::self and Level::self are shared with
 * the running game, so popups and overlays are closed between steps before the next one is opened.
 * Some tests raise events or alter design rows directly to reach states that play would take long
 * to reach.
 */
#include "battle/flow/World.h"
#include "battle/units/BannerMan.h"
#include "content/FileMan.h"
#include "content/Locale.h"
#include "content/design/ConstValues.h"
#include "engine/render/Screen.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/Button.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetHeroMsg.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "platform/Preferences.h"
#include "screens/battle/BagPopup.h"
#include "screens/battle/EventPopup.h"
#include "store/occasions/LocalCurrencyManager.h"
#include "store/sales/SalesManager.h"
#include "tests/play/ScreenTest.h"
#include "tests/support/Allocations.h"
#include "ui/Gfx.h"
#include "ui/buttons/UIBut.h"
#include "ui/buttons/UIHoldBut.h"
#include "ui/effects/TextEffect.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class BattleScreen : public ScreenTest {
protected:
    static constexpr int kFirstBossRound = 9;

    static RosterHero& Leader() { return *PlayerMan::self->LocalPlayer()->GetRoster()->GetSelectedTeam()->GetHero(0); }

    // Fingers are numbered from 0 in the order of the points, and the second loop counts anew so
    // that each release meets its own press. Without sameFrame each press gets 0.1 s of its own
    // before the next; with it, all presses fall into one frame. Either way the fingers stay down
    // together until all have been pressed.
    void PressAll(std::initializer_list<Vec2> points, bool sameFrame)
    {
        int finger = 0;
        for (const Vec2& point : points) {
            game->Press(point, finger++);
            if (!sameFrame)
                game->Run(0.1);
        }
        game->Step();
        finger = 0;
        for (const Vec2& point : points)
            game->Release(point, finger++);
        game->Run(0.1);
    }
};

// Adds nothing to ScreenTest but a suite name of its own for the map's tests.
class ZoneMap : public ScreenTest {};

} // namespace

TEST_F(BattleScreen, EveryFingerTapsWithinTheRateLimitButNotThroughTheInterface)
{
    Begin({.round = 55});
    WaitForOpponent();
    const double health = Opponent()->Health();

    // Three presses 0.1 s apart all count, so the total is 3.
    PressAll({{300, 600}, {360, 640}, {420, 600}}, false);
    EXPECT_EQ(GamePanel::self->TapCount(), 3);
    EXPECT_LT(Opponent()->Health(), health);

    // Two presses in the same frame count as one: the total goes from 3 to 4, not to 5.
    PressAll({{300, 600}, {420, 600}}, true);
    EXPECT_EQ(GamePanel::self->TapCount(), 4);

    game->Tap(Vec2(4, 1200));
    EXPECT_EQ(GamePanel::self->TapCount(), 4);
}

// Buttons, popups and toasts over the field take a finger's tap alone, also those that open a screen on the release;
// the enemy takes only the taps on the bare field.
TEST_F(BattleScreen, TapsOnButtonsPopupsAndToastsNeverReachTheEnemy)
{
    // The account starts without gold, so the level-up buttons are also tried when there is
    // nothing to spend.
    Begin({.round = 55, .edit = [](backend::Account& account) { account.gold = 0; }});
    WaitForOpponent();
    // Brings the screen back to the bare field whatever a case has opened. The menu is left by its
    // own button and waited for; popups and overlays are cleared directly.
    const auto close = [this] {
        if (game->IsShown("GameMenu")) {
            game->Tap("Menu/ExitBut");
            game->WaitUntilGone("GameMenu", 1);
        }
        UIMan::self->ClearMenuPopups();
        UIMan::self->SetOverlayState(UIMan::kState::None);
    };
    // One thing to tap: show brings it onto the screen first, and is empty for what is there
    // already.
    struct Case {
        const char* what;
        std::function<void()> show;
        const char* tapped;
    };
    const Case cases[] = {
        {"the menu button", [] {}, "MenuBut"},
        {"the club button", [] {}, "ClubBut"},
        {"a hero's level-up", [] {}, "HeroBGs/0/ButBG/But"},
        {"the last hero's level-up", [] {}, "HeroBGs/4/ButBG/But"},
        {"the experience button", [] {}, "XP/XPBut"},
        {"a popup's panel", [this] { game->Tap("XP/XPBut"); }, "InstantGold/Background/MidPanel"},
        {"a menu row", [this] { game->Tap("MenuBut"); }, "MenuArea/Settings"},
        {"a toast that leads to its screen", [] { TheAccount().IncrementAchievement(5, 1000); }, "Achievement/Button"},
    };
    for (const Case& tap : cases) {
        tap.show();
        game->Tap(tap.tapped);
        game->Run(0.2);
        // The count runs on over all cases, so a tap that leaks through in one of them also fails
        // those after it.
        EXPECT_EQ(GamePanel::self->TapCount(), 0) << tap.what;
        close();
        game->Run(0.5);
    }

    // At least 0.7 s pass in each of the eight cases while the heroes fight on, so an opponent has
    // to be waited for again before its health is read.
    WaitForOpponent();
    const double health = Opponent()->Health();
    game->Tap(kOnEnemy);
    EXPECT_EQ(GamePanel::self->TapCount(), 1) << "a tap on the bare field";
    EXPECT_LT(Opponent()->Health(), health);
}

// A tap's figure lives 0.75 s but keeps the fade of a full-length figure, so it fades only in its last 0.375 s.
TEST_F(BattleScreen, ATapsFigureLivesThreeQuartersOfASecondAndFadesInItsLastHalf)
{
    Begin({.round = 55});
    platform::Preferences::SetInt("EnemyText", 0); // No figures of the heroes' hits.
    WaitForOpponent();
    // Removes older effects, so that the first TextEffect found below is the tap's own.
    World::self->ClearEffects();
    game->Press(kOnEnemy);
    game->Step();
    game->Release(kOnEnemy);
    std::shared_ptr<TextEffect> figure;
    for (const auto& effect : World::self->Effects())
        figure = figure ? figure : std::dynamic_pointer_cast<TextEffect>(effect);
    ASSERT_TRUE(figure);

    // Taken without a frame since the one that made the figure; the tolerance of 0.05 covers the
    // length of a frame.
    const double spawned = Time::Now();
    std::optional<double> fadeStart;
    // The limit of 2 s makes a figure that never dies fail the check of its life instead of
    // hanging the test.
    while (!figure->IsDead() && Time::Now() - spawned < 2) {
        game->Step();
        // Only the first frame with an alpha below 1 is kept as the start of the fade.
        if (!fadeStart && figure->Transform()->GetInChildren<Text>()->GetColor().a < 1)
            fadeStart = Time::Now() - spawned;
    }
    EXPECT_NEAR(Time::Now() - spawned, 0.75, 0.05) << "its life";
    ASSERT_TRUE(fadeStart);
    EXPECT_NEAR(*fadeStart, 0.75 - 0.375, 0.05);
}

// A moment after the fight screen opens, the game's memory is advised for huge pages on a thread of its own, and the
// pass is logged whether or not this kernel has them.
TEST_F(BattleScreen, AdvisesItsMemoryForHugePagesOnceTheFightIsOpen)
{
    // Atomic because the line is logged from another thread than the one that waits. It is
    // declared before the subscription and so outlives it.
    std::atomic<int> passes = 0;
    const Log::Subscription counting([&passes](Log::Severity, std::string_view line) {
        if (Contains(line, "Huge pages:"))
            ++passes;
    });
    Begin({});
    game->WaitUntil([&passes] { return passes > 0; }, 30, "a pass of advice for huge pages");
}

TEST_F(BattleScreen, HoldingBuysLevelsUntilTheGoldRunsOut)
{
    Begin({.round = 55, .edit = [](backend::Account& account) { account.gold = 200; }});
    // A hold of 0.3 s is short enough to end at level 2, while the longer one below has to repeat
    // the purchase.
    game->Hold("HeroBGs/0/ButBG/But", 0.3);
    EXPECT_EQ(Leader().Level(), 2);

    game->Hold("HeroBGs/0/ButBG/But", 3);
    const int level = Leader().Level();
    EXPECT_GT(level, 4);
    // Less gold than the next level costs shows that the money ended the buying, not the release
    // of the finger.
    EXPECT_LT(TheAccount().Gold(), Leader().LevelCost());
    EXPECT_EQ(game->TextOf("HeroBGs/0/Lvl"), std::to_string(level));
    EXPECT_EQ(game->TextOf("HeroBGs/0/ButBG/But/LvlUpText"), "");
    EXPECT_EQ(SavedAccount().heroes.at(Leader().Id()).level, level);
}

TEST_F(BattleScreen, InATeamBattleTheLevelUpButtonsRestUnlabelledButKeepTheirColour)
{
    // Gold in plenty rules out a lack of money as the reason for the button's rest.
    Begin({.round = 55, .edit = [](backend::Account& account) { account.gold = 1e9; }});
    const UIElement button = At("HeroBGs/0/ButBG/But");
    const std::string label = Locale::self->GetString(LocaleIds::kStrings::Barracks_LvlUp);
    ASSERT_EQ(game->TextOf("HeroBGs/0/ButBG/But/LvlUpText"), label);

    // Only the flag is switched, without a match, and the buttons have to follow at once, before
    // another frame is run.
    NetMan::self->SetIsMultiplayer(true);
    EXPECT_FALSE(button.Get<UIHoldBut>()->Interactable());
    EXPECT_EQ(game->TextOf("HeroBGs/0/ButBG/But/LvlUpText"), "");
    // White means untinted: the button must not take on a greyed look although it takes no taps.
    EXPECT_EQ(button.Get<Image>()->GetColor(), Color::White());
    Shot("team_battle_level_up");

    NetMan::self->SetIsMultiplayer(false);
    EXPECT_TRUE(button.Get<UIHoldBut>()->Interactable());
    EXPECT_EQ(game->TextOf("HeroBGs/0/ButBG/But/LvlUpText"), label);
}

TEST_F(BattleScreen, AnAbilityFiresOnceAndCountsDownToItsNextUse)
{
    Begin({.round = 55, .heroLevel = 20});
    // The text on the portrait is the countdown, and it is empty once the ability can be used.
    const auto ready = [this] { return game->TextOf("HeroBGs/1/Portrait/Text").empty(); };
    game->WaitUntil(ready, 120);
    game->Tap("HeroBGs/1/Portrait/Image");
    game->Run(1);
    // Taps the same spot a second later, during the countdown. The metric staying at 1 shows that
    // this tap did not fire the ability again.
    game->Tap(game->PointOf(*game->Find("HeroBGs/1/Portrait/Image")));
    EXPECT_EQ(SessionMetrics().mAbilitiesUsed, 1);
    EXPECT_GT(FillOf("HeroBGs/1/Portrait/Shadow"), 0.5f);
    EXPECT_FALSE(ready());

    game->WaitUntil(ready, 120);
    game->Tap("HeroBGs/1/Portrait/Image");
    EXPECT_EQ(SessionMetrics().mAbilitiesUsed, 2);
}

namespace {

/// The part of an entry of the ability banner on the screen, while it can be seen.
std::optional<Rect> Shown(const Node& entry, std::string_view part)
{
    const Ref<Node> node = entry.TryFind(part);
    // A part that has faded below an alpha of 0.01 still exists as a node. It is treated as
    // absent, or an entry on its way out would be taken to cover the others.
    if (!node || node->Get<Graphic>()->GetColor().a < 0.01f)
        return std::nullopt;
    return node->Get<RectTransform>()->ScreenRect();
}

// The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to 10 and
// one starting at 10 are apart. A part that is not shown overlaps nothing.
bool Overlap(const std::optional<Rect>& a, const std::optional<Rect>& b)
{
    return a && b && a->x < b->x + b->width && b->x < a->x + a->width && a->y < b->y + b->height &&
           b->y < a->y + a->height;
}

// Needs a banner to be up, since it goes straight through GetBanner. Children without a
// BannerAttack are not entries and are left out.
std::vector<const Node*> BannerEntries()
{
    std::vector<const Node*> entries;
    for (const Node* child : BannerMan::self->GetBanner()->BannerObj()->Children()) {
        if (child->Get<BannerAttack>())
            entries.push_back(child);
    }
    return entries;
}

/// Checks that what each entry shows lies on the screen, clear of what every other shows, and its portrait clear of
/// its name. Gives how many can be read.
int ExpectEntriesApart()
{
    const std::vector<const Node*> entries = BannerEntries();
    constexpr std::string_view kParts[] = {"Text", "Image", "Plate"};
    int readable = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry counts as readable by its text alone, so one whose text has faded out is no
        // longer counted though its node remains.
        readable += Shown(*entries[i], "Text").has_value();
        EXPECT_FALSE(Overlap(Shown(*entries[i], "Text"), Shown(*entries[i], "Image"))) << i;
        for (const std::string_view mine : kParts) {
            const auto rect = Shown(*entries[i], mine);
            // A part that is not shown passes; one that is shown has to lie between 0 and the
            // screen's width.
            EXPECT_TRUE(!rect || (rect->x >= 0 && rect->x + rect->width <= engine::Screen::kWidth)) << i << mine;
            for (std::size_t j = 0; j < entries.size(); ++j) {
                for (const std::string_view theirs : kParts) {
                    // Parts of the same entry are exempt here, as a text may lie on its own plate.
                    // Its text and image were compared above.
                    EXPECT_TRUE(i == j || !Overlap(rect, Shown(*entries[j], theirs)))
                        << i << " " << mine << " and " << j << " " << theirs;
                }
            }
        }
    }
    return readable;
}

} // namespace

TEST_F(BattleScreen, AbilitiesUsedTogetherStackOnOneBannerWhereEachReads)
{
    Begin({.round = 55, .heroLevel = 20});
    const auto portrait = [](int hero) { return Format("HeroBGs/{0}/Portrait", hero); };
    // An ability still counting down shows text on its portrait, so all five have to be empty in
    // the same frame.
    const auto allReady = [&] {
        for (int hero = 0; hero < 5; ++hero) {
            if (!game->TextOf(portrait(hero) + "/Text").empty())
                return false;
        }
        return true;
    };
    game->WaitUntil(allReady, 120, "every ability");
    for (int hero = 0; hero < 5; ++hero)
        game->Tap(portrait(hero) + "/Image");
    game->Run(0.3);
    // Has to hold before the entries are read, because they are reached through the banner.
    ASSERT_TRUE(BannerMan::self->HasBanner());
    EXPECT_EQ(ExpectEntriesApart(), 5);
    game->Shot(Resources::ContentFolder().parent_path() / "shots/popups/ability_banners.png");

    // A sixth sees the first off, and five still read.
    ThePlayer().SpawnedHeroes().front()->ShowAbilityBanner();
    game->Run(0.3);
    // Six entries exist, but the oldest has already lost its visible text, so only five are
    // counted as readable below.
    EXPECT_EQ(BannerEntries().size(), 6u);
    EXPECT_EQ(ExpectEntriesApart(), 5);

    // Once each has been shown, the banner goes.
    game->WaitUntil([] { return !BannerMan::self->HasBanner(); }, 5, "the banner's end");
}

TEST_F(BattleScreen, ABossCanBeLeftAndFoughtAgainWithAPowerupAfterADefeat)
{
    // Starts one round before the first boss, at 8, and fells opponents until the boss stands.
    Begin({.round = kFirstBossRound - 1});
    while (!Level::self->IsEnemyBoss())
        Slay();
    game->Wait("EnemyUI/Round/But");
    Shot("boss");
    // Leaves the boss by choice, without a defeat. The way back at FightBoss/But then leads
    // straight into the fight.
    game->Tap("EnemyUI/Round/But");
    game->Wait("FightBoss/But");
    EXPECT_FALSE(Level::self->IsEnemyBoss());
    Shot("fight_boss");

    game->Tap("FightBoss/But");
    game->Wait("EnemyUI/Round/But");
    EXPECT_TRUE(Level::self->IsEnemyBoss());

    // Brings about the defeat directly, rather than waiting for the boss to win.
    FellTeam(*PlayerMan::self->LocalPlayer());
    game->Wait("FightBoss/But", 15);
    ClearPopups();
    game->Tap("FightBoss/But");
    // After a defeat the same button first offers powerups, and the boss does not stand until that
    // choice is made.
    game->Wait("BuffSelector");
    EXPECT_FALSE(Level::self->IsEnemyBoss());
    // Declining the powerup still starts the fight, and the mark of the failed boss has to be gone
    // by then.
    game->Tap("NoBut");
    game->Wait("EnemyUI/Round/But");
    EXPECT_FALSE(GamePanel::self->mHasFailedBoss);
}

TEST_F(BattleScreen, TheMenuListsQuestsAndLeavesScreensThatAreNotThereAlone)
{
    Begin({});
    for (const char* item : {"Store", "Profile", "Achievements", "Settings"}) {
        const LogCapture log;
        OpenFromMenu(item);
        // Closes the screen just opened, so that the next item is reached from the battle again.
        UIMan::self->SetOverlayState(UIMan::kState::None);
    }
    game->Tap("MenuBut");
    game->Run(0.5);
    // The list has one child more than there are quests in the server's account.
    EXPECT_EQ(At("QuestArea/VLG")->ChildCount() - 1, game->Backend().GetAccount(1).quests.size());
    game->Tap("Menu/ExitBut");
    game->WaitUntilGone("GameMenu", 1);
}

TEST_F(BattleScreen, TimesAreWrittenInTheirLargestUnits)
{
    Begin({});
    struct Case {
        double seconds;
        const char* brief;
        const char* full;
    };
    // The leading spaces belong to the expected texts. 3605 s is 1 h and 5 s: the brief form keeps
    // the seconds, the full one drops them. 86370 s is 23 h 59 min 30 s, and both forms leave out
    // the 30 s.
    for (const Case& c : {Case{0, "0s", ""},
                          {1, "1s", "1 second"},
                          {60, " 1m", " 1 minute"},
                          {3605, " 1h 5s", "1 hour"},
                          {86370, " 23h 59m", "23 hours 59 minutes"},
                          {172980, "2d 3m", " 3 minutes"}}) {
        EXPECT_EQ(ShortTimeText(TimeSpan::FromSeconds(c.seconds)), c.brief);
        EXPECT_EQ(LongTimeText(TimeSpan::FromSeconds(c.seconds)), c.full);
    }

    // Three times a day means every 8 hours, so at 7:59 the next quests are one minute away, at
    // 8:00.
    EXPECT_EQ(NewQuestsText(DateTime::From(2030, 1, 1, 7, 59), 3), "New quests in:  1 m");
    // Six times a day means every 4 hours; from midnight that is written as 3 h 60 m, not as 4 h.
    EXPECT_EQ(NewQuestsText(DateTime::From(2030, 1, 1), 6), "New quests in: 3 h 60 m");
    // The counts 0, -1 and 25 give the same text as 3, so a count that cannot divide the day into
    // whole hours' steps falls back to three a day: 8 hours, written as 7 h 60 m.
    for (const int timesADay : {3, 0, -1, 25})
        EXPECT_EQ(NewQuestsText(DateTime::From(2030, 1, 1), timesADay), "New quests in: 7 h 60 m");
}

TEST_F(BattleScreen, MostFramesOfAFightTakeNoMemory)
{
    Begin({.round = 55});
    WaitForOpponent();
    game->Run(1);
    // Only what comes into the fight takes memory: an attack's shot, a figure, a burst.
    std::vector<std::size_t> taken;
    for (int frame = 0; frame < 60; ++frame) {
        const AllocationCount counting;
        // Steps the engine directly instead of through the driver, which keeps the driver's own
        // work out of the count.
        engine::Frame::Step();
        if (!counting.Count())
            GTEST_SKIP() << "only a build with a sanitizer sees allocations";
        // The count is read before the vector grows, and the next frame has a counter of its own,
        // so the test's own allocation is not charged to a frame.
        taken.push_back(*counting.Count());
    }
    // Three quarters of the 60 frames have to take nothing at all; the other 15 may.
    EXPECT_GE(std::ranges::count(taken, 0U), 45) << testing::PrintToString(taken);
}

TEST_F(BattleScreen, ADestroyedScreenHearsNoMoreEvents)
{
    Begin({});
    // Game's own listener cannot be named from here, so the screen is given the event to itself.
    FileMan::self->BundlePackDownloadComplete.Clear();
    // A second screen beside the one that is running. With the event emptied, any listener found
    // after Init belongs to this screen, and Destroy has to take it away again.
    GamePanel screen;
    screen.Init(Gfx::Load("UI/Panels/GamePanel"));
    ASSERT_FALSE(FileMan::self->BundlePackDownloadComplete.IsEmpty());
    screen.Destroy();
    EXPECT_TRUE(FileMan::self->BundlePackDownloadComplete.IsEmpty());
    // Destroying the screen also clears the shared pointer, so nothing reaches a dead screen
    // through it.
    EXPECT_FALSE(GamePanel::self);
}

TEST_F(BattleScreen, TheCountdownRecordsTheMatchAndAlliesComeAndGo)
{
    Begin({});
    GamePanel& screen = *GamePanel::self;
    screen.ShowConnecting("Connecting...");
    EXPECT_FALSE(game->IsShown("DisconnectBut"));
    // The way out is offered only after about 3 s of connecting, so it is looked for just past
    // that time.
    game->Run(3.1);
    EXPECT_TRUE(game->IsShown("DisconnectBut"));
    Shot("connecting");

    PlayerMan::self->LocalPlayer()->GetNetPlayer()->SetUserId(1);
    // Given a number instead of a text, the call shows the countdown and its players. Slots count
    // from 0, so Connecting/2 is Player 3.
    screen.ShowConnecting(3);
    EXPECT_EQ(game->TextOf("Connecting/2"), "Player 3");
    Shot("countdown");
    EXPECT_EQ(SessionMetrics().mMultiplayerMinRealPlayers, 0);
    // The match enters the metrics only when the countdown reaches 0; at 3 the value was still 0.
    screen.ShowConnecting(0);
    EXPECT_EQ(SessionMetrics().mMultiplayerMinRealPlayers, 1);
    screen.ShowConnecting("");

    // The first message from an unknown net id gives it a team slot in order of arrival, so 70, 71
    // and 72 take Team0 to Team2.
    for (const int netId : {70, 71, 72})
        screen.UpdateHero(netId, 0, kNetHeroMsg::HealthLow);
    screen.UpdateHero(71, 0, kNetHeroMsg::SkillUsed);
    screen.UpdateHero(71, 3, kNetHeroMsg::Dead);
    EXPECT_EQ(At("AllyArea/Team1/Hero0").Get<Image>()->GetColor(), Color::Red());
    screen.SetEnemyTimerBar(0.6f, true);
    screen._DisplayLobbyToast(5);
    Shot("allies");

    screen.RemovePlayer(71);
    EXPECT_FALSE(game->IsShown("AllyArea/Team1"));
    // The newcomer 73 takes the slot that 71 left. Hero 3 of 71 had died there, so the mark of its
    // death must not be inherited.
    screen.UpdateHero(73, 0, kNetHeroMsg::SkillReady);
    EXPECT_TRUE(game->IsShown("AllyArea/Team1"));
    EXPECT_FALSE(game->IsShown("AllyArea/Team1/Hero3/DeadImage"));
}

TEST_F(BattleScreen, TheRewardChoiceStopsAtTheTierThatWasEarned)
{
    Begin({.round = 109});
    WaitForOpponent();
    int victories = 0;
    // Counts for the whole test; the total is compared only after the waiting popup has been
    // destructed.
    GamePanel::self->MultiplayerVictory.Add([&victories] { ++victories; });

    GamePanel::self->CreateRewardPopup();
    // No waiting popup is given while the reward is still being chosen. After the selection below
    // the same call returns one.
    EXPECT_FALSE(GamePanel::self->CreateWaitingPopup());
    // Presses more often than there are tiers to move to, so the choice has to stop at the last
    // one earned.
    for (int press = 0; press < 3; ++press)
        game->Tap("RightBut");
    EXPECT_EQ(game->TextOf("Rewards/Dif"), "Difficulty 10 - 49");
    Shot("reward_choice");
    game->Tap("SelectBut");
    EXPECT_EQ(SessionMetrics().MultiplayerRewardChosenMostOften(), 29);

    const auto waiting = GamePanel::self->CreateWaitingPopup();
    Shot("reward_waiting");
    waiting->Destruct();
    EXPECT_EQ(victories, 2);
}

TEST_F(BattleScreen, RewardPopupsShowWhatWasEarned)
{
    Begin({.round = 55, .edit = [](backend::Account& account) { account.logins = 5; }});
    GamePanel::self->ShowPassiveProgression(4.2e16);
    Shot("return");
    EXPECT_TRUE(game->IsShown("WatchBut"));
    // Only the tripling offer names its factor.
    EXPECT_EQ(game->TextOf("WatchBut/BonusText"), "");
    game->Tap("ConfirmBut");

    // Each pair is a reward type and its amount: type 7 with 150 is the row that reads +150 Gems.
    TheAccount().SubRewards() = {{4, 2}, {7, 150}, {3, 9}};
    // The rewards have to be in place before this flag, which lets the popup come up with them.
    TheAccount().SetHasSubRewards(true);
    Shot("subscription");
    EXPECT_EQ(game->TextOf("SubscriptionRewards/Content/7"), "+150 Gems");
    game->Tap("SubscriptionRewards/YesBut");

    // With a progress of 3, entry 2 is ticked, entry 3 carries the particle and the bar stands at
    // 0.6.
    GamePanel::self->CreateBossProgressionPopup(3);
    Shot("boss_progress");
    EXPECT_TRUE(game->IsShown("HLG/2/Check"));
    EXPECT_TRUE(game->IsShown("HLG/3/particle"));
    EXPECT_FLOAT_EQ(FillOf("Middle/BarBG/Bar"), 0.6f);
}

TEST_F(BattleScreen, TheCalendarGreetsAReturningPlayerAndMarksTheDay)
{
    // A last login reward of 0 leaves the day's card uncollected, which is what brings the
    // calendar up.
    Start({.edit = [](backend::Account& account) { account.lastLoginReward = 0; }});
    game->WaitUntil([] { return GamePanel::self->mHasShownPassive; }, 5);
    game->Wait("DailyRewards");
    Shot("daily");
    EXPECT_TRUE(game->IsShown("Content/1/ChestSparkle"));
    // Before Collect the day's card sparkles but is not ticked. The tick has to appear before the
    // popup goes, so it is waited for first.
    EXPECT_FALSE(game->IsShown("Content/1/Check"));
    game->Tap("DailyRewards/BG/YesBut");
    game->Wait("Content/1/Check", 1);
    game->WaitUntilGone("DailyRewards", 3);
}

// A language and the exact words in which the refusal has to be told there.
struct CalendarRefusal {
    const char* locale;
    const char* says;
};

class RefusedCollect : public ScreenTest, public testing::WithParamInterface<CalendarRefusal> {};

// The server hands the day's card over on Collect; when it turns the Collect down, the player is told, and no gem of
// the card is counted or shown.
TEST_P(RefusedCollect, SaysSoAndCountsNothing)
{
    Start({.edit = [](backend::Account& account) { account.lastLoginReward = 0; }, .locale = GetParam().locale});
    game->Wait("DailyRewards", 5);
    // Taken before Collect, so both the account and the label can be compared with it after the
    // refusal.
    const int gems = TheAccount().Gems();
    // Has to be set before the tap, as the tap sends the request. The server then answers it with
    // status 422 and an error body instead of the card.
    game->Backend().AnswerRequestsWith("collect-login-reward", 422, R"({"e":[10]})");
    game->Tap("DailyRewards/BG/YesBut");
    game->Wait("Error", 3);
    EXPECT_EQ(game->TextOf("Error(Clone)/Text"), GetParam().says);
    game->WaitUntilGone("DailyRewards", 3);
    // The popup of rewards must not follow the refusal, even though the calendar itself has
    // closed.
    EXPECT_FALSE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards));
    EXPECT_EQ(TheAccount().Gems(), gems);
    EXPECT_EQ(game->TextOf("Gems/BG/Text"), std::to_string(gems));
}

// The cases are named by the first two letters of the locale, en and fr, because a hyphen is not
// allowed in a parameterised test's name.
INSTANTIATE_TEST_SUITE_P(
    InEachLanguage, RefusedCollect,
    testing::Values(CalendarRefusal{"en-US", "Today's gift could not be collected. It waits for you."},
                    CalendarRefusal{"fr-FR", "Le cadeau du jour n'a pas pu être récupéré. Il vous attend."}),
    [](const auto& info) { return std::string(info.param.locale, 2); });

namespace {

/// The two currencies of the event popup, with a goal of 100 each in its sale.
void SetUpEventCurrencies()
{
    const auto manager = std::make_shared<LocalCurrencyManager>();
    const auto price =
        manager->m_LocalCurrencySalesAmounts.emplace_back(std::make_shared<LocalCurrencySalesAmountMap>());
    // Sale 4 is also the one that the test of the bought prize looks up, so the popup and that
    // sale belong together.
    price->m_SaleId = 4;
    for (const char* name : {"points", "ticket"}) {
        const auto currency = manager->m_LocalCurrencies.emplace_back(std::make_shared<LocalCurrency>());
        currency->m_CurrencyName = name;
        currency->m_LocalisedNameTag = "Tickets";
        currency->m_CurrencySprite = Resources::Load<Sprite>(Format("Kit/{0}", name));
        currency->m_CurrencyRules.emplace_back(std::make_shared<LocalCurrencyRule>())->m_Amount = 5;
        price->m_CurrencyAmounts.push_back({currency, 100});
    }
    // Installed only once both currencies and their goals are complete; from here on the game
    // reads this manager instead of its own.
    LocalCurrencyManager::self.Set(manager);
}

} // namespace

TEST_F(BattleScreen, TheEventPopupAddsUpItsGoals)
{
    Begin({.locale = "fr-FR"});
    SetUpEventCurrencies();
    // One currency is over its goal of 100 and the other halfway. Adding up the amounts would give
    // 200 of 200, or 150 of 200 with the surplus cut off; the bar reads 50%, in line with one goal
    // of two being met.
    TheAccount().AddLocalCurrencyAmount("points", 150);
    TheAccount().AddLocalCurrencyAmount("ticket", 50);

    ShowEventPopup(13);
    Shot("fr_event");
    EXPECT_TRUE(game->IsShown("Currency0/Check"));
    EXPECT_FALSE(game->IsShown("Currency1/Check"));
    EXPECT_EQ(game->TextOf("LowerBG/BarBG/Bar/Text"), "50%");
    // The time reads in the player's language, and the word after it is the popup's own.
    EXPECT_THAT(game->TextOf("Top/TimeBG/Time"), testing::EndsWith(" remaining"));
}

// Once its sale has been bought and is no longer offered, the prize's button only says so and takes no clicks.
TEST_F(BattleScreen, ABoughtEventPrizeOnlyCongratulates)
{
    Begin({.round = 55});
    SetUpEventCurrencies();
    const auto* sales = SalesManager::self->SaleEvents();
    const SalesEventPtr sale = sales && sales->contains(4) ? sales->at(4) : nullptr;
    // The sale has to exist and yet not be on offer, or the button would not be in the state this
    // test is about.
    ASSERT_TRUE(sale && !SalesManager::self->FindQualified(4));
    // The pointer is shared with the manager, so the purchase recorded here shows up in the
    // manager's own count below.
    sale->IncrementTotalCount(1, 8, 1);
    ASSERT_EQ(SalesManager::self->GetNumberOfSalesForSalesEvent(4), 1);

    ShowEventPopup(13);
    const UIElement button = game->Wait("ZelquinEvent/BG/LowerBG/ButBG/But");
    EXPECT_FALSE(game->IsShown("ZelquinEvent/BG/LowerBG/Desc"));
    EXPECT_EQ(game->TextOf("ZelquinEvent/BG/LowerBG/ButBG/But/Text"),
              Locale::self->GetString(LocaleIds::kStrings::Congratulations));
    EXPECT_FALSE(button.Get<UIBut>()->Interactable());
}

TEST_F(BattleScreen, TheGoldHoardOffersItsUseOnlyWithOneToUse)
{
    static constexpr int kInstantGold = 15;
    Begin({.round = 55, .edit = [](backend::Account& account) { account.powerups.erase(kInstantGold); }});
    ClearPopups();
    for (const int owned : {0, 1}) {
        // The call takes a difference, not a quantity: from none held it is 0 in the first pass
        // and 1 in the second.
        TheAccount().ModifyPowerupQty(kInstantGold, owned - TheAccount().QtyPowerup(kInstantGold));
        game->Tap("XP/XPBut");
        game->Wait("InstantGold");
        EXPECT_EQ(game->TextOf("InstantGold/Background/MidPanel/Image/Text"), Format("x{0}", owned));
        const Ref<Button> use = At("InstantGold/Background/YesBut").Get<Button>();
        EXPECT_EQ(use->Interactable(), owned > 0) << owned;
        // The look is checked apart from the function, since a button may refuse taps without
        // appearing disabled.
        EXPECT_EQ(use->LooksDisabled(), owned == 0) << owned;
        game->Tap("InstantGold/Background/ExitBut");
        // The next pass opens the popup anew, so the old one must be gone or its quantity would be
        // read instead.
        game->WaitUntilGone("InstantGold");
    }
}

TEST_F(BattleScreen, BrokenDesignRowsAreShownAsUnknownOrPassedOver)
{
    Begin({});
    // Points every card of the calendar at a resource that does not exist. The calendar still has
    // to open, with the reward's image switched off.
    ChangeDesign("UPDATE login_incentive_rewards SET reward_type_id = 10, resource_id = 999;");
    TheAccount().SetHasLoginRewards(true);
    game->Wait("DailyRewards");
    EXPECT_FALSE(At("Content/2/Reward").Get<Image>()->IsEnabled());
    ClearPopups();

    // First a powerup whose parameters cannot be read, then no powerups at all. In both cases the
    // tap must open no popup.
    for (const char* change : {"UPDATE powerups SET params = 'soon';", "DELETE FROM powerups;"}) {
        ChangeDesign(change);
        game->Tap("XP/XPBut");
        EXPECT_FALSE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu)) << change;
    }

    // Rows with an even id get the unknown item 999, those with an odd id the item 14. The unknown
    // one is passed over and 14 is listed once, with its rarity at the same place in the other
    // list.
    ChangeDesign("UPDATE bag_rewards SET reward_type_id = 2, resource_id = CASE id % 2 WHEN 0 THEN 999 ELSE 14 END;");
    const BagContents bag = BagContents::OfTier(1);
    EXPECT_THAT(bag.itemIds, ElementsAre(14));
    EXPECT_THAT(bag.rarities, ElementsAre(3));
}

TEST_F(ZoneMap, ANewPlayerSeesAnEmptyBarAndWhenPrestigeOpens)
{
    Begin({});
    Level::self->GotoRound(0, false);
    OpenFromMenu("Adventure");
    EXPECT_EQ(FillOf("BarArea/BarBG/Bar"), 0);
    EXPECT_EQ(game->TextOf("BarArea/BarBG/Text"), "0/600");
    EXPECT_THAT(game->TextOf("TimerText"), HasSubstr("6-100"));
    Shot("zone_new_player");
    // Empties the label by hand and lets frames pass: if it were rewritten in every frame, the
    // text would be back.
    At("TimerText").SetText("");
    game->Run(0.2);
    EXPECT_EQ(game->TextOf("TimerText"), "") << "the stage where prestige opens is written on opening only";
    EXPECT_EQ(game->TextOf("Details/Text"), "") << "the template's, with no best stage";
    // The map hides the menu button while it is open, and closing the map has to bring it back.
    EXPECT_FALSE(game->IsShown("MenuBut"));

    game->Tap("ZonePanel/CloseBut/But");
    game->WaitUntilGone("ZonePanel", 1);
    EXPECT_TRUE(game->IsShown("MenuBut"));
}

TEST_F(ZoneMap, TheBarFollowsTheRoundsAndStaysFullPastTheLastBag)
{
    Begin({.round = 750, .heroLevel = 900});
    OpenFromMenu("Adventure");
    EXPECT_TRUE(game->IsShown("800/Border"));
    // Raises the event without playing the rounds. Round 801 is the first past the bag at 800, so
    // the bar starts over at 1 of 100 and the border moves on to 900.
    Level::self->NextRoundEvent.Raise(801);
    EXPECT_EQ(game->TextOf("BarArea/BarBG/Text"), "1/100");
    EXPECT_FALSE(game->IsShown("800/Border"));
    EXPECT_TRUE(game->IsShown("900/Border"));

    // Closes the map first, so that OpenFromMenu builds it anew with the constant changed in
    // between.
    UIMan::self->SetOverlayState(UIMan::kState::None);
    ConstValues::self->m_Constants.m_MaxRound = 10'740;
    OpenFromMenu("Adventure");
    EXPECT_EQ(FillOf("BarArea/BarBG/Bar"), 1);
    EXPECT_EQ(game->TextOf("BarArea/BarBG/Text"), "100/100");
}

TEST_F(ZoneMap, PrestigeWaitsOutItsLockAndThenStartsOver)
{
    Begin({.round = 650, .heroLevel = 600});
    // A little of the 25.5 hours has passed when the text is read, so it says 25:29 and some
    // seconds. The hours run past 24 instead of turning into a day.
    TheAccount().SetPrestigeLock(Time::UtcNow().AddHours(25.5));
    OpenFromMenu("Adventure");
    EXPECT_THAT(game->TextOf("TimerText"), HasSubstr(" 25:29:"));
    EXPECT_FALSE(game->IsShown("PrestigeBut"));

    UIMan::self->SetOverlayState(UIMan::kState::None);
    // Short enough to run out while the map is open: the button has to appear by itself, without
    // the map being opened again.
    TheAccount().SetPrestigeLock(Time::UtcNow().AddSeconds(2));
    OpenFromMenu("Adventure");
    game->Wait("PrestigeBut", 3);
    game->Tap("PrestigeBut");
    game->Tap("PrestigeReview/BG/YesBut");
    // The prestige takes effect some time after the tap, so the drop from round 650 is waited for
    // before the server's count is read.
    game->WaitUntil([] { return Round() < 100; }, 20);
    EXPECT_EQ(game->Backend().GetAccount(1).prestigeCount, 1);
}

TEST_F(ZoneMap, ABagsFullListKeepsItsColumnsEvenlySpacedAndItsCellsSquare)
{
    Begin({.round = 850, .heroLevel = 900, .locale = "en-US"});
    OpenFromMenu("Adventure");
    game->Tap("Content/900");
    game->Wait("BagDetails/BG/DetBut", 2);
    // A bag comes every hundred rounds, so the one at 900 is the ninth.
    EXPECT_EQ(game->TextOf("BagDetails/BG/Rewards/ChestNum"), "Bag 9");
    game->Tap("BagDetails/BG/DetBut");
    game->Run(0.2);

    const std::string list = "BagDetails/BG/Rewards/Detailed/Viewport/Content";
    std::vector<Rect> firstRow;
    for (const Node* cell : At(list)->Children()) {
        const Rect rect = cell->Get<RectTransform>()->ScreenRect();
        EXPECT_NEAR(rect.width, rect.height, 0.5f) << cell->Name();
        // The first cell sets the height of the row, and the cells with exactly the same y are its
        // neighbours.
        if (firstRow.empty() || rect.y == firstRow.front().y)
            firstRow.push_back(rect);
    }
    ASSERT_EQ(firstRow.size(), 5u);
    // The side margins are as wide as the gaps between the columns.
    const Rect grid = RectOf(list);
    // The gap between the first two columns is the measure for both margins and for the other
    // gaps.
    const float gap = firstRow[1].x - firstRow[0].Max().x;
    EXPECT_GT(gap, 0);
    EXPECT_NEAR(firstRow.front().x - grid.x, gap, 1);
    EXPECT_NEAR(grid.Max().x - firstRow.back().Max().x, gap, 1);
    for (std::size_t i = 1; i < firstRow.size(); ++i)
        EXPECT_NEAR(firstRow[i].x - firstRow[i - 1].Max().x, gap, 0.5f) << i;
}

TEST_F(ZoneMap, AnItemWithoutAnIconKeepsTheBagsPictureInTheFullList)
{
    Begin({.round = 650, .heroLevel = 600});
    // A valid item row for which there is no picture, unlike an unknown id, which has no row at
    // all.
    ChangeDesign("INSERT INTO items (id, name, rarity_id, pieces) VALUES (9999, 'Unpictured', 1, 3);");
    ChangeDesign("UPDATE bag_rewards SET reward_type_id = 2, resource_id = 9999;");
    OpenFromMenu("Adventure");
    game->Tap("Content/600");
    game->Wait("BagDetails/BG/DetBut", 2);
    game->Tap("BagDetails/BG/DetBut");

    const std::string list = "BagDetails/BG/Rewards/Detailed/Viewport/Content/";
    // The bag's own picture on the closed view is what the item without an icon is compared with.
    const SpritePtr bag = SpriteOf("BagDetails/BG/Rewards/d0");
    EXPECT_EQ(SpriteOf(list + "item,9999"), bag);
    EXPECT_NE(SpriteOf(list + "item,1"), bag) << "an item of the same rarity, with its icon";
}

TEST_F(ZoneMap, APrestigeAtTheFirstChanceIsNamedByTheStageWhereItWasTaken)
{
    // Starts at the edge where prestige first opens, so the stage it is taken at is the one named
    // afterwards.
    Begin({.round = 599, .heroLevel = 600});
    OpenFromMenu("Adventure");
    EXPECT_THAT(game->TextOf("Details/Text"), testing::EndsWith(" 0")) << "none yet";
    game->Wait("PrestigeBut", 3);
    game->Tap("PrestigeBut");
    game->Tap("PrestigeReview/BG/YesBut");
    game->WaitUntil([] { return Round() < 100; }, 20);
    EXPECT_EQ(game->Backend().GetAccount(1).prestigeCount, 1);

    ClearPopups();
    // The prestige's achievement toast, which waited for its fanfare, comes down over the menu button; it is let go by.
    game->WaitUntil([] { return !UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Notification); }, 10);
    // The map names the best stage once a round is under way: the first enemy is felled by taps, not left to the
    // heroes' time.
    for (int taps = 0; Round() == 0 && taps < 100; ++taps)
        game->Tap(kOnEnemy);
    // The loop above also ends after 100 taps, so this tells a felled enemy from taps that ran
    // out.
    ASSERT_GT(Round(), 0);
    OpenFromMenu("Adventure");
    // The best stage now names 6-100, the stage that the map gives a new player as the opening of
    // prestige, where it ended in 0 before.
    EXPECT_THAT(game->TextOf("Details/Text"), HasSubstr("6-100"));
}
