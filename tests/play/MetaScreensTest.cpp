/*
 * Plays the quest, calendar, achievement, settings and account screens by tapping widgets at their
 * paths, and checks what the widgets show against the account behind them. The fixtures build on
 * MetaScreens: a begin method sets up the backend's account before play, and taps then lead to the
 * panel, which gets half a second to settle. Requests are answered some frames later, so a test
 * waits until the account has changed before it looks further. SavedAccount is read where it
 * matters that the server kept the change too.
 */
#include "app/Game.h"
#include "app/GameVersion.h"
#include "app/LocalNotificationManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/World.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/render/Window.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "profile/QuestManager.h"
#include "screens/meta/QuestClock.h"
#include "screens/meta/QuestPanel.h"
#include "tests/play/ScreenTest.h"
#include "ui/effects/TextEffect.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

constexpr int kSlayMonsters = 1; // 50 monsters for 10 gems
constexpr int kBossRush = 12;    // 20 bosses for 25 gems and soulstones
/// Keeps new quests from coming while a test plays.
constexpr std::int64_t kNoRefresh = 4'000'000'000;

class MetaScreens : public ScreenTest {
protected:
    /// By default during the ribbon fair, which hands out quests four times a day.
    void BeginWithQuests(std::map<int, double> quests, DateTime now = DuringOccasion(13))
    {
        Begin({.edit =
                   [quests](backend::Account& account) {
                       account.quests = quests;
                       account.lastQuestRefresh = kNoRefresh;
                   },
               .now = now});
    }

    void OpenQuests()
    {
        game->Tap("MenuBut");
        game->Tap("QuestArea/Title");
        game->Wait("QuestPanel");
        game->Run(0.5);
    }

    // Slots go by position and not by quest id: when a quest leaves, the next one moves up to its
    // slot.
    static std::string Slot(int index) { return Format("QuestPanel/Details/Quests/{0}", index); }
    // The quests that the game holds, in the order of its list; SavedAccount has the server's
    // side.
    static std::vector<int> QuestIds()
    {
        std::vector<int> ids;
        for (const Quest& quest : QuestManager::self->CurrentQuests().GetQuests())
            ids.push_back(quest.mID);
        return ids;
    }
    bool Interactable(std::string_view path) const { return At(path).Get<Button>()->Interactable(); }
    /// Clicks without letting a frame pass, so that the request is still under way afterwards.
    void ClickNow(std::string_view path) { At(path).Get<Button>()->onClick.Raise(); }
};

} // namespace

TEST_F(MetaScreens, QuestClocksCountToTheNextHandOut)
{
    Start();
    const auto at = [](int hour, int minute, int second) { return DateTime::From(2030, 5, 6, hour, minute, second); };
    // Three hand-outs a day fall at 8, 16 and 24 hours. From 10:20:30 the clock runs to 16:01,
    // which leaves 5:40:30, and the seconds are dropped. The last argument of UntilRefresh counts
    // hand-outs beyond the next: 16 plus three shares of 8 is hour 40, and 40:01 less 10:20:30
    // gives 29 hours 40 minutes. With five a day the next is at 4:48, one more adds 4 whole hours,
    // and the extra minute makes 8:49.
    const std::pair<std::string, std::string> cases[] = {
        // Three hand-outs a day; the clock runs a minute beyond the hand-out.
        {QuestClock::SpanToString(QuestClock::UntilNextRefresh(at(10, 20, 30), 3)), "5 hours 40 minutes"},
        {QuestClock::SpanToString(QuestClock::UntilNextRefresh(at(16, 0, 0), 3)), "8 hours 1 minute"},
        {QuestClock::SpanToString(QuestClock::UntilNextRefresh(at(15, 58, 30), 3)), " 2 minutes"},
        // Whole days count as hours, and a share of 4.8 hours is kept whole.
        {QuestClock::SpanToString(QuestClock::UntilRefresh(at(10, 20, 30), 3, 3)), "29 hours 40 minutes"},
        {QuestClock::SpanToString(QuestClock::UntilRefresh(at(0, 0, 0), 5, 1)), "8 hours 49 minutes"},
        {QuestClock::SpanToString(TimeSpan::FromDays(1)), "24 hours"},
        // Quest timers past 24 a day, or of none, keep to the ends.
        {QuestClock::SpanToString(QuestClock::UntilNextRefresh(at(10, 20, 0), 30)), " 41 minutes"},
        {QuestClock::SpanToString(QuestClock::UntilNextRefresh(at(10, 20, 0), 0)), "13 hours 41 minutes"},
        {QuestClock::SpanToString(TimeSpan::FromSeconds(1)), "1 second"},
        {QuestClock::SpanToString(TimeSpan::FromSeconds(42)), "42 seconds"},
        {QuestClock::SpanToString(TimeSpan()), ""},
        {QuestClock::SpanToString(TimeSpan::FromHours(1)), "1 hour"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // Before ten the answer is 10:00 itself. After it, three hand-outs a day make 60 / 3 = 20
    // minutes past ten, from 10:05 and from 15:00 alike.
    EXPECT_EQ(QuestClock::NextDiscard(at(9, 0, 0), 3), at(10, 0, 0));
    EXPECT_NEAR((QuestClock::NextDiscard(at(10, 5, 0), 3) - at(10, 20, 0)).TotalSeconds(), 0, 0.01);
    EXPECT_NEAR((QuestClock::NextDiscard(at(15, 0, 0), 3) - at(10, 20, 0)).TotalSeconds(), 0, 0.01);
}

/// A day on which quests are handed out: the clock stands at noon, and its waiting slots wait a share of the day more.
struct QuestDay {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    /// The occasion whose second day it is.
    int occasion;
    // The test asserts this number before it reads the clocks, since the other expectations follow
    // from it.
    int handOuts;
    // Part of the clock's text at noon: with four hand-outs the next is at 18:00, with three at
    // 16:00.
    std::string untilNext;
    /// How long after 10:00 a trade holds the next one back: a day's share of an hour.
    int tradeHold;
};

class QuestDays : public MetaScreens, public testing::WithParamInterface<QuestDay> {};

TEST_P(QuestDays, AFinishedQuestIsClaimedAndAnotherTraded)
{
    const QuestDay& day = GetParam();
    // One quest is past its goal, 60 of 50, and can be claimed; the other, at 4 of 20, cannot.
    BeginWithQuests({{kSlayMonsters, 60}, {kBossRush, 4}}, DuringOccasion(day.occasion));
    OpenQuests();
    // A finished quest shows its button in place of the progress bar.
    EXPECT_TRUE(game->IsShown(Slot(0) + "/Quest/But"));
    EXPECT_FALSE(game->IsShown(Slot(0) + "/Quest/BG"));
    EXPECT_EQ(game->TextOf(Slot(1) + "/Quest/BG/Fill/Text"), "4/20");
    EXPECT_NEAR(FillOf(Slot(1) + "/Quest/BG/Fill"), 0.2f, 1e-6);
    ASSERT_EQ(QuestClock::RefreshesPerDay(), day.handOuts);
    EXPECT_THAT(game->TextOf("QuestTime/Time"), HasSubstr(day.untilNext));
    // The first waiting slot is filled by the next hand-out, so it shows the same wait as the
    // panel's own clock.
    EXPECT_THAT(game->TextOf(Slot(2) + "/Cooldown/ClockArea/Text"), HasSubstr(day.untilNext));
    EXPECT_THAT(game->TextOf(Slot(3) + "/Empty/Text"), HasSubstr("Subscribers"));
    EXPECT_TRUE(game->IsShown(Slot(3) + "/Empty"));

    const int gems = TheAccount().Gems();
    // A refused claim must leave the gems, the list and the button as they were, because the same
    // button is tapped again below and must then pay.
    ExpectRefusal("complete-quest", [this] { game->Tap(Slot(0) + "/Quest/But"); });
    EXPECT_EQ(TheAccount().Gems(), gems);
    EXPECT_EQ(QuestIds(), (std::vector{kSlayMonsters, kBossRush}));
    EXPECT_TRUE(Interactable(Slot(0) + "/Quest/But")) << "usable again after the refusal";

    game->Tap(Slot(0) + "/Quest/But");
    game->WaitUntil([&] { return TheAccount().Gems() == gems + 10; }, 5, "the reward");
    ClearPopups();
    // The boss quest has moved up to slot 0, slot 1 now waits for the next hand-out, and slot 2
    // for the one after it.
    EXPECT_EQ(QuestIds(), std::vector{kBossRush});
    EXPECT_TRUE(game->IsShown(Slot(1) + "/Cooldown"));
    EXPECT_THAT(game->TextOf(Slot(2) + "/Cooldown/ClockArea/Text"), HasSubstr("12 hours"));

    // Trading: the question first, and "No" keeps the quest.
    game->Tap(Slot(0) + "/Quest/DiscardBut");
    game->Tap("Choice/NoBut");
    game->WaitUntilGone("Choice");
    EXPECT_EQ(QuestIds(), std::vector{kBossRush});
    game->Tap(Slot(0) + "/Quest/DiscardBut");
    game->Tap("Choice/YesBut");
    // Any change to the list ends this wait, even an empty list, so the size is asserted before
    // front() is called.
    game->WaitUntil([] { return QuestIds() != std::vector{kBossRush}; }, 5, "the trade");
    ASSERT_EQ(QuestIds().size(), 1u);
    EXPECT_NE(QuestIds().front(), kBossRush);
    // The hour's share is 60 / 4 = 15 minutes during the fair and 60 / 3 = 20 after it.
    const DateTime heldUntil = Time::UtcNow().Date().AddHours(10).AddMinutes(day.tradeHold);
    EXPECT_NEAR((QuestManager::self->CurrentQuests().GetDiscardTime() - heldUntil).TotalSeconds(), 0, 0.01);
    // The battle goes on meanwhile, and may already have brought the new quest along.
    EXPECT_THAT(SavedAccount().quests, testing::ElementsAre(testing::Key(QuestIds().front())));
}

// The fair's next hand-out is at six, on other days at four; either way the second waiting slot waits until midnight.
INSTANTIATE_TEST_SUITE_P(InsideAndOutsideTheFair, QuestDays,
                         testing::Values(QuestDay{"DuringTheFair", 13, 4, "6 hours", 15},
                                         QuestDay{"AfterTheFair", 12, 3, "4 hours", 20}),
                         [](const auto& info) { return info.param.name; });

TEST_F(MetaScreens, AClaimAnsweredAfterTheQuestScreenClosedStillPays)
{
    BeginWithQuests({{kSlayMonsters, 60}});
    OpenQuests();
    const int gems = TheAccount().Gems();
    // Both clicks happen without a frame between them, so the panel is already closing when the
    // answer to the claim arrives. The reward must not depend on the panel being there.
    ClickNow(Slot(0) + "/Quest/But");
    ClickNow("QuestPanel/CloseBut/But");
    game->WaitUntilGone("QuestPanel");
    game->WaitUntil([&] { return TheAccount().Gems() == gems + 10; }, 5, "the reward");
    EXPECT_TRUE(QuestIds().empty());
}

TEST_F(MetaScreens, InFrenchTheCalendarsWaitIsLabelledTheFrenchWay)
{
    Begin({.edit = [](backend::Account& account) { account.loginStreak = 3; }, .locale = "fr-FR"});
    OpenQuests();
    game->Tap("QuestTime/Daily/But");
    game->Wait("DailyRewards");
    // The colon keeps its space, which never leaves it at the start of a line.
    EXPECT_THAT(game->TextOf("DailyRewards/BG/BG2/Header/Time"),
                testing::StartsWith("Prochain cadeau\u00A0: 21 heures"));
    game->Run(0.6);
    EXPECT_THAT(TextsBelowFloor("DailyRewards/BG"), testing::IsEmpty());
    Shot("calendar_fr");
}

TEST_F(MetaScreens, TheCalendarTicksTheDaysCollected)
{
    Begin({.edit = [](backend::Account& account) { account.loginStreak = 3; }});
    OpenQuests();
    game->Tap("QuestTime/Daily/But");
    game->Wait("DailyRewards");
    const std::string cards = "DailyRewards/BG/BG2/Cards/Scroll/Viewport/Content/";
    // Cards are numbered from 1, so a streak of 3 ticks the third card and leaves the fourth open.
    // Nothing may be seen under the number 0.
    EXPECT_TRUE(game->IsShown(cards + "3/Check"));
    EXPECT_FALSE(game->IsShown(cards + "4/Check"));
    EXPECT_FALSE(game->IsShown(cards + "0"));
    // The next gift is almost 22 hours away, so there is nothing to collect yet.
    EXPECT_FALSE(Interactable("DailyRewards/BG/YesBut"));
    EXPECT_THAT(game->TextOf("DailyRewards/BG/BG2/Header/Time"), HasSubstr("21 hours 59 minutes"));
    game->Run(0.6);
    EXPECT_THAT(TextsBelowFloor("DailyRewards/BG"), testing::IsEmpty());
    Shot("calendar_en");
    game->Tap("DailyRewards/BG/ExitBut");
    game->WaitUntilGone("DailyRewards");
}

namespace {

constexpr int kPestControl = 10; // degrees of 40, 400, 2500, 10000 and 50000 monsters
// The degrees of all achievements together, the second number in the counter "0/40".
constexpr int kAllDegrees = 40;

class AchievementScreen : public MetaScreens {
protected:
    // An achievement's quantity is what the player has done, and claimed is the quantity of the
    // last degree paid out, not that degree's number: after the fifth degree it is 50,000 and not
    // 5.
    void BeginWith(std::map<int, backend::Account::Achievement> achievements)
    {
        Begin({.edit = [achievements](backend::Account& account) { account.achievements = achievements; }});
        game->Tap("MenuBut");
        game->Tap("MenuArea/Achievements");
        game->Wait("AchievementPanel");
        game->Run(0.5);
    }

    static std::string Row(int id) { return Format("AchievementPanel/Scroll/Viewport/Content/{0}", id); }
    // The sprite's name ends in the number of degrees claimed, which is how a test reads the
    // stars.
    std::string Stars(int id) const { return At(Row(id) + "/Stars").Get<Image>()->GetSprite()->Name(); }
};

} // namespace

TEST_F(AchievementScreen, EachDegreeIsClaimedInTurnUntilTheRowIsComplete)
{
    // 60,000 is past all five degrees, so the row stays claimable from one claim to the next.
    // Achievement 6, at 12 of 500, has nothing to claim and must not lead the list.
    BeginWith({{kPestControl, {.quantity = 60'000, .claimed = 0}}, {6, {.quantity = 12, .claimed = 0}}});
    EXPECT_EQ(game->TextOf("Achievements/Count"), Format("0/{0}", kAllDegrees));
    EXPECT_EQ(At(Row(kPestControl))->SiblingIndex(), 1) << "the claimable row leads, after the template";
    EXPECT_EQ(game->TextOf(Row(6) + "/BG/Fill/Text"), "12/500");

    const int gems = TheAccount().Gems();
    // The refusal must leave the first degree unclaimed, or the loop below would start from the
    // wrong one.
    ExpectRefusal("redeem-achievement", [this] { game->Tap(Row(kPestControl) + "/But"); });
    EXPECT_EQ(TheAccount().Gems(), gems);
    EXPECT_EQ(TheAccount().GetLastAchievementQuantity(kPestControl), 0);

    const int degrees[] = {40, 400, 2500, 10'000, 50'000};
    // One tap claims one degree, even though the quantity already covers them all. In the third
    // pass, for example, the account must reach 2500, the counter "3/40" and the sprite
    // "starspnk3". Waiting for the account keeps the next tap from coming before the answer.
    for (int claimed = 1; claimed <= 5; ++claimed) {
        SCOPED_TRACE(claimed);
        game->Tap(Row(kPestControl) + "/But");
        game->WaitUntil([&] { return TheAccount().GetLastAchievementQuantity(kPestControl) == degrees[claimed - 1]; },
                        5, "the claim");
        ClearPopups();
        EXPECT_EQ(game->TextOf("Achievements/Count"), Format("{0}/{1}", claimed, kAllDegrees));
        EXPECT_THAT(Stars(kPestControl), testing::EndsWith(Format("starspnk{0}", claimed)));
    }
    EXPECT_EQ(game->TextOf(Row(kPestControl) + "/BG/Fill/Text"), "Complete");
    EXPECT_FALSE(game->IsShown(Row(kPestControl) + "/But"));
    EXPECT_FALSE(game->IsShown(Row(kPestControl) + "/RewardsArea"));
    // Rows are ordered by place among their siblings, so the last one has the index ChildCount() -
    // 1.
    EXPECT_EQ(At(Row(kPestControl))->SiblingIndex(), At(Row(kPestControl)).Parent()->ChildCount() - 1)
        << "a complete row goes last";
    EXPECT_GT(TheAccount().Gems(), gems);
    EXPECT_EQ(SavedAccount().achievements.at(kPestControl).claimed, 50'000);
}

TEST_F(AchievementScreen, AClaimAnsweredAfterTheScreenClosedStillCounts)
{
    // Exactly the first degree's 40: reaching the number is enough, it need not be passed.
    BeginWith({{kPestControl, {.quantity = 40, .claimed = 0}}});
    ClickNow(Row(kPestControl) + "/But");
    ClickNow("AchievementPanel/CloseBut/But");
    game->WaitUntilGone("AchievementPanel");
    game->WaitUntil([] { return TheAccount().GetLastAchievementQuantity(kPestControl) == 40; }, 5, "the claim");
}

namespace {

class MenuInEachLanguage : public MetaScreens, public testing::WithParamInterface<const char*> {};

} // namespace

TEST_P(MenuInEachLanguage, TheAchievementsEntryIsNamedAsTheScreenItOpens)
{
    Begin({.locale = GetParam()});
    game->Tap("MenuBut");
    // The entry is compared with the screen's own header and not with a fixed text, so the test
    // holds for whichever language it is given.
    const std::string entry = game->TextOf("MenuArea/Achievements/Text");
    game->Tap("MenuArea/Achievements");
    game->Wait("AchievementPanel");
    EXPECT_EQ(game->TextOf("AchievementPanel/Header/Text"), entry);
}

TEST_P(MenuInEachLanguage, TheLockedStoreNamesItsStageAndNumberOnOneLine)
{
    Begin({.round = 5, .lessons = true, .locale = GetParam()});
    game->Tap("MenuBut");
    game->Run(0.5);
    const std::string path = "MenuArea/Store/LockText";
    ASSERT_TRUE(game->IsShown(path));
    const Text& lock = *At(path).Get<Text>();
    // The layout keeps one place per character, while the "é" of "l'étape" takes two bytes in
    // UTF-8. Without decoding, positions found in the text would not match those in the layout.
    const std::u32string text = engine::DecodeUtf8(lock.GetText());
    const TextLayout& layout = lock.Layout();
    ASSERT_EQ(layout.places.size(), text.size());
    const std::size_t number = text.find(U'3');
    ASSERT_NE(number, std::u32string::npos) << lock.GetText();
    // The word before the number: "stage", or "l'étape".
    ASSERT_GE(number, 2U);
    // The search starts two characters before the number, to pass over the space between them. In
    // "stage 30" the number is at 6, the search from 4 finds no space, and npos + 1 wraps round to
    // 0, the start of the word. The assertion above keeps number - 2 from wrapping.
    const std::size_t word = text.find_last_of(U' ', number - 2) + 1;
    // Characters on one line share the height of their pen, so a break between word and number
    // would show here.
    EXPECT_EQ(layout.places[word].pen.y, layout.places[number].pen.y) << lock.GetText();
    EXPECT_THAT(TextsBelowFloor("MenuArea/Store"), testing::IsEmpty());
    Shot(Format("menu_store_locked_{0}", std::string_view(GetParam()).substr(0, 2)));
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuInEachLanguage, testing::Values("en-US", "fr-FR"));

namespace {

class SettingsScreen : public MetaScreens {
protected:
    void OpenSettings()
    {
        game->Tap("MenuBut");
        game->Tap("MenuArea/Settings");
        game->Wait("SettingsPanel");
        game->Run(0.5);
    }

    void Flip(const std::string& row) { game->Tap(row + "/Toggle"); }

    /// The reminders that wait to be shown, by id, with their repeat in seconds.
    static std::map<int, std::int64_t> WaitingReminders()
    {
        std::map<int, std::int64_t> waiting;
        // A file that is missing or cannot be parsed counts as no reminders. The id is taken from
        // inside the entry, not from its key.
        const Json saved = json::Parse(ReadFile(platform::Folders::Home() / "notifications.json").value_or("{}"))
                               .value_or(Json::object());
        for (const auto& [id, entry] : saved.items())
            waiting[json::Int(entry, "id")] = json::Int(entry, "interval");
        return waiting;
    }

    static int FloatingTexts()
    {
        int count = 0;
        // The cast gives null for effects of other kinds, so only floating texts add to the count.
        for (const auto& effect : World::self->Effects())
            count += std::dynamic_pointer_cast<TextEffect>(effect) != nullptr;
        return count;
    }
};

constexpr std::string_view kGamePage = "SettingsPanel/Game/";
constexpr std::string_view kSystemPage = "SettingsPanel/System/";

} // namespace

TEST_F(SettingsScreen, EverySwitchActsAtOnce)
{
    Begin({.round = 20, .heroLevel = 30});
    const DateTime now = Time::UtcNow();
    // The two times lie ahead so that there are reminders to switch off and on again further down.
    TheAccount().SetPrestigeLock(now.AddHours(2));
    TheAccount().SetGuildPlaytime(now.AddHours(5));
    EXPECT_EQ(WaitingReminders().at(LocalNotificationAndroid::kClubBattle), 86'400) << "the club's play hour, daily";
    OpenSettings();
    const std::string audio = std::string(kGamePage) + "Audio/VLG/";
    ASSERT_TRUE(AudioManager::self->MusicOn());
    Flip(audio + "Music");
    EXPECT_FALSE(AudioManager::self->MusicOn());
    // Music that is off is stored as 2, while the bug reporter's off is stored as 0.
    EXPECT_EQ(platform::Preferences::GetInt("Music"), 2);
    Flip(audio + "SoundEffects");
    EXPECT_FALSE(AudioManager::self->FxOn());
    EXPECT_FALSE(game->IsShown(audio + "BugReporting/Toggle/Check")) << "the reporter is off until asked for";
    Flip(audio + "BugReporting");
    EXPECT_TRUE(Game::self->BugReporter()->IsActiveSelf());
    Flip(audio + "BugReporting");
    EXPECT_FALSE(Game::self->BugReporter()->IsActiveSelf());
    // The fallback of 1 makes the check fail if the switch stored nothing at all.
    EXPECT_EQ(platform::Preferences::GetInt("BugReporting", 1), 0);

    // Flipped here, but checked only at the end of the test, when a fight must leave no floating
    // text.
    for (const std::string key : {"TeamText", "EnemyText", "TapText"})
        Flip(std::string(kGamePage) + "TextEffects/VLG/" + key);
    // Opens the system page, which holds the reminders, the links and the version.
    game->Tap("TeamBG/HLG/But1");
    const std::string reminders = std::string(kSystemPage) + "Notifications/VLG/";
    // Off must take the waiting reminder away, and on must set it again from the time still stored
    // in the account. An interval of 0 means that it does not repeat.
    Flip(reminders + "PrestigeLock");
    EXPECT_FALSE(WaitingReminders().contains(LocalNotificationAndroid::kPrestige));
    Flip(reminders + "PrestigeLock");
    EXPECT_EQ(WaitingReminders().at(LocalNotificationAndroid::kPrestige), 0);
    Flip(reminders + "Playtime");
    EXPECT_FALSE(WaitingReminders().contains(LocalNotificationAndroid::kClubBattle));
    Flip(reminders + "Playtime");
    EXPECT_EQ(WaitingReminders().at(LocalNotificationAndroid::kClubBattle), 0) << "the switch sets it once";

    // Gives the button an address of the test's own, which must then turn up in the outbox where
    // opened links are written.
    platform::Settings::Current().links["news"] = "https://news.example.org/pelorin";
    game->Tap(std::string(kSystemPage) + "Links/HLG/News");
    EXPECT_THAT(ReadFile(platform::Folders::Home() / "outbox/browser.jsonl").value_or(""),
                HasSubstr("https://news.example.org/pelorin"));
    EXPECT_THAT(game->TextOf(std::string(kSystemPage) + "Version"), HasSubstr(GameVersion::GetVersion()));

    // Without floating numbers, a fight leaves none.
    game->Tap("SettingsPanel/CloseBut/But");
    game->WaitUntilGone("SettingsPanel");
    WaitForOpponent();
    game->Taps(20, kOnEnemy);
    EXPECT_EQ(FloatingTexts(), 0);
}

TEST_F(SettingsScreen, ALanguageNotChosenIsNotSwitchedTo)
{
    Begin({});
    // Changes the stored language behind the running game's back, so that the two differ. If
    // saving without a pick wrote the running language, the last check would find it.
    platform::Preferences::SetString("Locale", "fr-FR");
    OpenSettings();
    const std::string languages = std::string(kGamePage) + "Language/Scroll/Viewport/Content/";
    EXPECT_EQ(At(languages + "1").Get<Image>()->GetColor(), Color::White()) << "the stored language is marked";
    EXPECT_EQ(At(languages + "0").Get<Image>()->GetColor(), Color::Gray());
    game->Tap(std::string(kGamePage) + "Language/YesBut");
    game->Tap("Choice/YesBut");
    EXPECT_EQ(platform::Preferences::GetString("Locale"), "fr-FR") << "saving without a pick keeps the language";
}

TEST_F(SettingsScreen, OnlyTheLanguagesThatHaveTextsAreOffered)
{
    Begin({});
    OpenSettings();
    const std::string languages = std::string(kGamePage) + "Language/Scroll/Viewport/Content/";
    EXPECT_EQ(game->TextOf(languages + "0/btnText"), "English");
    EXPECT_EQ(game->TextOf(languages + "1/btnText"), "French");
    EXPECT_FALSE(game->IsShown(languages + "2")) << "a switch to a language without texts would show English";
}

TEST_F(SettingsScreen, TheLoadingScreenOverAChangeOfLanguageIsDrawnWithoutAFailedLookup)
{
    Begin({});
    OpenSettings();
    game->Tap(std::string(kGamePage) + "Language/Scroll/Viewport/Content/1/btnText");
    game->Tap(std::string(kGamePage) + "Language/YesBut");
    game->Tap("Choice/YesBut");
    // The loading screen that covers the reload is first drawn while no language is open, and then in the new one.
    bool drawnClosed = false;
    // Collects what is seen over many frames, since the caption may change while the game reloads;
    // one caption in French is enough.
    std::set<std::string> captions;
    game->WaitUntil(
        [&] {
            // Builds the draw list at the very moment when no language is open, which is when a
            // text lookup would fail.
            if (!Locale::self->IsActive()) {
                game->Window().BuildDrawList();
                drawnClosed = true;
            } else if (drawnClosed && game->IsShown("Door/Scene/Caption")) {
                captions.insert(game->TextOf("Door/Scene/Caption"));
            }
            // The game is still in its Game state when the wait begins, so without drawnClosed the
            // wait could end before the reload has started.
            return drawnClosed && Game::self->State() == Game::kState::Game;
        },
        90, "the game in French");
    EXPECT_TRUE(drawnClosed);
    EXPECT_THAT(captions, testing::Contains("Au-delà de la porte d'Ilvera"));
}

TEST_F(SettingsScreen, TheSettingsAndTheLanguageOutliveARestart)
{
    // The common start of the scripts: into a battle, then to the settings, on the game page.
    const std::string open = R"(
        account {"tutorial":[]}
        battle
        run 2
        dismiss
        tap MenuBut
        tap MenuArea/Settings
        run 1
    )";
    // Flips one switch of each group once and leaves its neighbours alone, so that the next script
    // can tell a kept change from a default. The language comes last, as it reloads the game.
    const std::string change = open + R"(
        tap Audio/VLG/Music/Toggle
        tap Audio/VLG/BugReporting/Toggle
        tap TextEffects/VLG/TapText/Toggle
        tap TeamBG/HLG/But1
        tap Notifications/VLG/SeasonEnd/Toggle
        tap TeamBG/HLG/But0
        tap Language/Scroll/Viewport/Content/1/btnText
        tap Language/YesBut
        tap Choice/YesBut
        state Game 60
    )";
    // A check mark shows a switch that is on. Music, TapText and SeasonEnd were on and must now be
    // off; BugReporting was off and must be on. The other three were never touched. The header is
    // printed to tell the language.
    const std::string look = open + R"(
        gone Audio/VLG/Music/Toggle/Check 1
        wait Audio/VLG/SoundEffects/Toggle/Check 1
        wait Audio/VLG/BugReporting/Toggle/Check 1
        wait BugReporter 1
        gone TextEffects/VLG/TapText/Toggle/Check 1
        wait TextEffects/VLG/TeamText/Toggle/Check 1
        print SettingsPanel/Header/Text
        tap TeamBG/HLG/But1
        gone Notifications/VLG/SeasonEnd/Toggle/Check 1
        wait Notifications/VLG/Playtime/Toggle/Check 1
    )";
    const std::string back = open + R"(
        tap Language/Scroll/Viewport/Content/0/btnText
        tap Language/YesBut
        tap Choice/YesBut
        state Game 60
    )";
    // The scripts run in processes of their own and share only this folder, so whatever the next
    // one finds must have been saved there. Only the print command is expected to write anything.
    // The last look repeats the same checks in English: going back to the first language must not
    // reset the switches.
    const TempFolder home;
    EXPECT_EQ(PlayInNewProcess(home.Path(), change), "");
    EXPECT_EQ(PlayInNewProcess(home.Path(), look), "Réglages\n");
    EXPECT_EQ(PlayInNewProcess(home.Path(), back), "");
    EXPECT_EQ(PlayInNewProcess(home.Path(), look), "Settings\n");
}

namespace {

class AccountScreen : public MetaScreens {
protected:
    void BeginAt(int vipPoints, int iconId = 3)
    {
        Begin({.edit = [=](backend::Account& account) {
            account.vipPoints = vipPoints;
            account.iconId = iconId;
        }});
        game->Tap("MenuBut");
        game->Tap("MenuArea/Profile");
        game->Wait("AccountPanel");
        game->Run(0.5);
    }

    static constexpr std::string_view kIcons = "IconChange/BG/Scroll/Viewport/Content/";
    static std::string Benefits() { return "AccountPanel/BG/InfoRect/Bonuses/"; }

    /// The benefit rows of the page shown, with "+" before those the player has not got yet.
    std::vector<std::string> BenefitRows() const
    {
        std::vector<std::string> rows;
        // Rows for benefits still to be reached are named "New0", and that name is the only thing
        // the "+" is taken from.
        for (Node* row : At(Benefits() + "Scroll/Viewport/Content")->Children())
            rows.push_back((row->Name() == "New0" ? "+" : "") + row->Find<Text>("Text")->GetText());
        return rows;
    }
};

} // namespace

TEST_F(AccountScreen, AChosenIconIsKeptByTheServer)
{
    // The bar counts within the level: 99 of 100 at 149 points means that the level began at 50
    // and the next one comes at 150.
    BeginAt(149);
    EXPECT_EQ(game->TextOf("Levels/Lvl/Bar/PointsNeeded"), "99/100");
    EXPECT_NEAR(FillOf("Levels/Lvl/Bar"), 0.99f, 1e-6);
    EXPECT_EQ(game->TextOf("InfoRect/Header/Text"), GameValues::self->Username());

    game->Tap("ChangeButBG/ChangeBut");
    game->Wait("IconChange");
    EXPECT_TRUE(game->IsShown(std::string(kIcons) + "3/BGselect"));
    game->Tap(std::string(kIcons) + "5");
    EXPECT_TRUE(game->IsShown(std::string(kIcons) + "5/BGselect"));
    EXPECT_FALSE(game->IsShown(std::string(kIcons) + "3/BGselect"));
    // The refusal comes back while the account still holds icon 3, and it must stay that way.
    ExpectRefusal("update-icon", [this] { game->Tap("IconChange/BG/YesBut"); });
    EXPECT_EQ(TheAccount().IconID(), 3u);

    // The refused pick is forgotten: the popup marks the icon in use, and Yes without a pick asks nothing.
    game->Tap("ChangeButBG/ChangeBut");
    game->Wait("IconChange");
    EXPECT_TRUE(game->IsShown(std::string(kIcons) + "3/BGselect"));
    EXPECT_FALSE(game->IsShown(std::string(kIcons) + "5/BGselect"));
    // Throws away the requests made so far, the refused one among them, so that the check below
    // sees only what this Yes sends.
    game->Backend().TakeRequests();
    game->Tap("IconChange/BG/YesBut");
    game->Run(0.5);
    for (const auto& request : game->Backend().TakeRequests())
        EXPECT_THAT(request.target, testing::Not(HasSubstr("update-icon")));

    game->Tap("ChangeButBG/ChangeBut");
    game->Tap(std::string(kIcons) + "7");
    game->Tap("IconChange/BG/YesBut");
    game->WaitUntil([] { return TheAccount().IconID() == 7u; }, 5, "the new icon");
    // The picture on the panel has to follow the account, and the server has to hold the new icon
    // as well.
    EXPECT_THAT(At("IconArea/Icon").Get<Image>()->GetSprite()->Name(), testing::EndsWith("7"));
    EXPECT_EQ(SavedAccount().iconId, 7);

    // The invitation carries the link that the backend's settings give, to a page it serves.
    game->Tap("SocialMedia/Invite");
    game->Run(0.5);
    EXPECT_THAT(ReadFile(platform::Folders::Home() / "outbox/invitations.jsonl").value_or(""),
                HasSubstr("/pages/store.html#invite"));
}

TEST_F(AccountScreen, TheBenefitsArePagedFromTheLevelReached)
{
    BeginAt(300); // level 3
    EXPECT_EQ(game->TextOf(Benefits() + "Title"), "VIP 3 benefits");
    // The pages open at the level reached, so two steps lead from 3 to 5.
    game->Tap(Benefits() + "NextBut");
    game->Tap(Benefits() + "NextBut");
    EXPECT_EQ(game->TextOf(Benefits() + "Title"), "VIP 5 benefits");
    const std::vector<std::string> page5 = BenefitRows();
    ASSERT_GE(page5.size(), 3u);
    // The first two rows are better than at level 3 and carry the "+"; the third is already the
    // player's and carries none.
    EXPECT_EQ(page5[0], "+Battle tickets to buy each day: +4");
    EXPECT_EQ(page5[1], "+Soulstones from each auction: +4");
    EXPECT_EQ(page5[2], "30 minutes less between auctions") << "no more than at level 3";
    // Eight steps from page 5 would lead to 13, but the pages end at 11. Likewise twelve steps
    // back from there stop at 1.
    for (int i = 0; i < 8; ++i)
        game->Tap(Benefits() + "NextBut");
    EXPECT_EQ(game->TextOf(Benefits() + "Title"), "VIP 11 benefits");
    for (int i = 0; i < 12; ++i)
        game->Tap(Benefits() + "PrevBut");
    EXPECT_EQ(game->TextOf(Benefits() + "Title"), "VIP 1 benefits");
    EXPECT_THAT(BenefitRows(), testing::ElementsAre("Powerups last 4% longer")) << "and not once more in words";
}

TEST_F(AccountScreen, TheTopLevelShowsAFullBar)
{
    // Far more points than the top level asks for: 99,999 / 37,500 would fill the bar more than
    // twice, so both the text and the fill must stop at the full amount.
    BeginAt(99'999);
    EXPECT_EQ(game->TextOf("Levels/VIP"), Locale::self->GetString(LocaleIds::kStrings::Account_VIPLvl) + " 11");
    EXPECT_EQ(game->TextOf("Levels/Lvl/Bar/PointsNeeded"), "37500/37500");
    EXPECT_EQ(FillOf("Levels/Lvl/Bar"), 1);
}
