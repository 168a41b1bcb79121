/*
 * Drives the application's managers (operations queue, state machines, log, saves, pool, console,
 * audio, menus) frame by frame and compares what they leave behind. Tests on the Shell fixture
 * start with an empty call list and no preferences, while the settings test stands alone and puts
 * back what it changes. Several managers outlive a single test, so tests that swap a mixer, add a
 * track or attach a listener must undo it or tie it to their own lifetime. Step and Run move the
 * frames on; without them queued work, fades and new console rows do not appear.
 */
#include "app/ConsolePanel.h"
#include "app/GameSave.h"
#include "app/GameVersion.h"
#include "app/LogManager.h"
#include "app/ObjectPoolMgr.h"
#include "app/State.h"
#include "app/audio/AudioManager.h"
#include "app/audio/AudioOperations.h"
#include "app/audio/SoundComponents.h"
#include "app/framework/Admiral.h"
#include "app/framework/SceneManager.h"
#include "app/framework/UserInterface.h"
#include "content/design/GameValues.h"
#include "engine/core/Files.h"
#include "engine/widgets/Text.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "tests/support/Support.h"
#include "tests/ui/UIFixture.h"

#include <gmock/gmock.h>
#include <thread>

namespace {

using namespace Quorvane::States;
using testing::ElementsAre;
namespace Preferences = platform::Preferences;

// The one record of order that the helper operations, the stages and the scene listener share;
// whole sequences are compared, so an extra call fails a test just as a missing one does.
std::vector<std::string> gCalls;

/// Each test notes its calls afresh, and finds none of the preferences (sound settings, status saves) that an earlier
/// test of the process left.
class Shell : public UIFixture {
protected:
    Shell()
    {
        gCalls.clear();
        Preferences::DeleteAll();
    }
};

struct Noted : Operation {
    explicit Noted(std::string label) : name(std::move(label)) {}
    // Done is set at the start already, which lets the queue test prove that an operation still
    // gets one step before it is finished.
    void Execute() override { gCalls.push_back(name + " starts"), mIsDone = true; }
    void Update(float) override { gCalls.push_back(name + " steps"); }
    void Finish() override
    {
        // Enqueues from inside the queue's own handling of a finished operation, so the queue must
        // bear growing at that moment.
        if (name == "b")
            OperationsManager::self->Enqueue<Noted>("c");
    }
    std::string name;
};

// Bars mark the ends of frames. In the second frame "a" steps and ends, and "b" starts at once; in
// the third "b" steps, its Finish adds "c", and "c" still starts before the bar.
TEST_F(Shell, TheQueueStartsOneOperationAFrameAndStepsEachAtLeastOnce)
{
    OperationsManager::self->Enqueue<Noted>("a");
    // Joining at once fixes the order: "b" is in the queue before the first frame, though it came
    // from another thread.
    std::jthread([] { OperationsManager::self->Enqueue<Noted>("b"); }).join();
    for (int frame = 0; frame < 3; ++frame, gCalls.emplace_back("|"))
        Step();
    EXPECT_THAT(gCalls, ElementsAre("a starts", "|", "a steps", "b starts", "|", "b steps", "c starts", "|"));
}

// The letter makes each instance a type of its own, which matters because transitions are looked
// up by typeid: two stages of one type could not be told apart.
template <char Name>
struct Stage : State {
    explicit Stage(IState* parent) : State(parent, nullptr) {}
    void Enter() override { gCalls.push_back({'+', Name}), mStateMachine->Execute(); }
    void Exit() override { gCalls.push_back({'-', Name}), State::Exit(); }
    // A stage with a running child passes the update down. One without, either a leaf or a group
    // whose child has ended, reports itself complete to its parent, so a root may not get that
    // far.
    void Update() override { mStateMachine->CurrentState() ? State::Update() : Parent()->ChildStateCompleted(*this); }
};

// Entering runs from the root down: r, g, a. When "a" completes, the first transition added for it
// leads to "b" and the second, to "x", is not taken. "b" has no transition, so completion climbs
// to the group, whose exit clears the machine; the root's own exit is therefore absent from the
// list.
TEST_F(Shell, CompletionFollowsTransitionsThenClimbsAndMayClearTheHierarchy)
{
    auto root = std::make_shared<Stage<'r'>>(nullptr);
    auto group = std::make_shared<Stage<'g'>>(root.get());
    root->GetStateMachine()->SetInitialState(group);
    group->GetStateMachine()->SetInitialState(std::make_shared<Stage<'a'>>(group.get()));
    group->AddTransition(typeid(Stage<'a'>), std::make_shared<Stage<'b'>>(group.get()));
    group->AddTransition(typeid(Stage<'a'>), std::make_shared<Stage<'x'>>(group.get()));

    StateMachine machine(std::move(root));
    group->Exited.Add([&] { machine.Clear(); });
    // Gives up the test's own reference, so that the clearing inside the Exited handler meets a
    // group that this test does not keep alive.
    group.reset();
    machine.Execute();
    // The second call must not enter the states again; "+r" stands in the list once.
    machine.Execute();
    for (int frame = 0; frame < 3; ++frame)
        machine.Update();
    EXPECT_THAT(gCalls, ElementsAre("+r", "+g", "+a", "-a", "+b", "-b", "-g"));
    EXPECT_FALSE(machine.IsExecuting());
}

// The Quests line stays out of the capture even after EnableAllLogTypes. A line written before
// there are game values says None for the user, and one from another thread after SampleGame
// carries the id 7.
TEST_F(Shell, LinesCarryCategoryUserAndMethodAlsoFromOtherThreads)
{
    const LogCapture log;
    LogManager::self->EnableAllLogTypes();
    LogManager::Info(LogTypes::Quests, "unheard");
    LogManager::Info(LogTypes::Game, "early");
    GameValues::self = Node::Create("Values")->Add<GameValues>();
    GameValues::self->m_UserID = 7;
    LogManager::self->SampleGame();
    std::jthread([] { LogManager::Warning(LogTypes::Web, "late"); }).join();

    EXPECT_EQ(log.Count("unheard"), 0);
    EXPECT_EQ(log.Count("(Game) User Id: None, early"), 1);
    EXPECT_EQ(log.Count("(Web) User Id: 7, late"), 1);
    // Return type, arguments, template arguments, the anonymous namespace and a lambda's call
    // operator all have to fall away, leaving class and method.
    for (const char* signature : {"void A::B(int)", "static const std::map<int, X *> &N::A<T>::B() [T = int]",
                                  "auto (anonymous namespace)::A::B(C)::(anonymous class)::operator()() const"})
        EXPECT_EQ(LogManager::MethodName(signature), "A::B");
    EXPECT_EQ((GameVersion::Number{2, 0, 1, 3}.Short()), "2.0.1.3");
}

TEST(GameVersionTest, AddressesAndKeysComeFromTheSettingsAndTestingMovesToStaging)
{
    const std::filesystem::path file = platform::Folders::Home() / platform::Settings::kFileName;
    // Fatal on failure, since without the file the checks below would read other settings.
    ASSERT_TRUE(ReplaceFile(file, R"({
        "production": {"webUrl": "https://live"}, "staging": {"webUrl": "https://trial"},
        "engagementAppKey": "one", "attributionDeveloperKey": "two"})"));
    // As the next start would: the process may have read other settings before.
    platform::Settings::Current() = platform::Settings::Load(file);
    EXPECT_EQ(GameVersion::EngagementAppKey(), "one");
    EXPECT_EQ(GameVersion::AttributionDeveloperKey(), "two");
    EXPECT_EQ(GameVersion::WebURL(), "https://live");
    // Testing changes which of the two address sets is read, without loading the file again.
    GameVersion::SetTesting(true);
    EXPECT_EQ(GameVersion::WebURL(), "https://trial");
    // Nor do these addresses lead the tests that follow.
    GameVersion::SetTesting(false);
    std::filesystem::remove(file);
    // The current settings belong to the whole process, so removing the file alone would leave
    // them in force.
    platform::Settings::Current() = {};
}

// Saves for user 12, reloads the preferences and compares, then turns to user 13, who has no save
// until one is written by hand. The id is part of the key, as in "Status13".
TEST_F(Shell, TheStatusSurvivesARestartPerUserAndItsSecretsStayOutOfTheLog)
{
    const LogCapture log;
    GameValues::self = Node::Create("Values")->Add<GameValues>();
    GameValues::self->m_UserID = 12;
    GameSave::Status status;
    // The sum is 0.30000000000000004 as a double, so a save that rounds to fewer digits would
    // return 0.3 and fail the exact comparison.
    status.mGold = 0.1 + 0.2;
    status.mKey.assign(64, 251);
    status.mLastDailyUpdate = GameSave::StoreTime(Time::UtcNow());
    // The gift id has all 64 bits set, which a double cannot hold exactly, so it must be written
    // and read as an integer. The local price is given only to show that it is not saved: it comes
    // back as 0.
    status.mTransactions.push_back({.mId = "t1", .mReceipt = "proof", .mLocalPrice = 2, .mGiftIDs = {~0ULL}});
    GameSave::Save(status);
    Preferences::Reload();

    const GameSave::Status read = GameSave::Load();
    EXPECT_EQ(read.mGold, status.mGold);
    EXPECT_EQ(read.mKey, status.mKey);
    EXPECT_EQ(GameSave::RestoreTime(read.mLastDailyUpdate), Time::UtcNow());
    EXPECT_EQ(read.mTransactions.at(0).mReceipt, "proof");
    EXPECT_EQ(read.mTransactions.at(0).mLocalPrice, 0);
    EXPECT_THAT(read.mTransactions.at(0).mGiftIDs, ElementsAre(~0ULL));
    EXPECT_EQ(log.Count("t1"), 2);
    // Neither the receipt nor the key's bytes, which would show as repeated 251s, may appear in
    // what was logged during the save and the load.
    EXPECT_EQ(log.Count("proof") + log.Count("251,251"), 0);

    GameValues::self->m_UserID = 13;
    EXPECT_FALSE(GameSave::Exists());
    // A field of the wrong type and an unknown one must not spoil the rest: the ads count is still
    // read, and fields that are absent keep their defaults.
    Preferences::SetString("Status13", R"({"mDailyAds": 3, "mKey": "wrong", "unknown": 1})");
    EXPECT_EQ(GameSave::Load().mDailyAds, 3);
    EXPECT_TRUE(GameSave::Load().mStoreOpened);
    EXPECT_FALSE(GameSave::Load().mGiftsReceivedIds);
}

// Switching a copy off is what frees it. Copy 1 was both made and freed after copy 0, so it is
// handed out first, and the destroyed copy 2 is passed over.
TEST_F(Shell, ThePoolHandsOutTheNewestFreeCopyAndNeverADestroyedOne)
{
    const auto take = [] { return ObjectPoolMgr::self->GetObject("UI/Kit/Dot"); };
    const std::array copies = {take(), take(), take()};
    copies[0]->SetActive(false);
    copies[1]->SetActive(false);
    copies[2]->Destroy();
    EXPECT_EQ(take(), copies[1]);
    // A request by loaded node does not get the free copy that came from a request by path, which
    // leaves copy 0 for the next line.
    EXPECT_NE(ObjectPoolMgr::self->GetObject(Resources::Load<Node>("UI/Kit/Dot")), copies[0]);
    EXPECT_EQ(take(), copies[0]);
    EXPECT_TRUE(copies[0]->IsActiveSelf());
}

// Of 150 lines, numbers 50 to 149 remain. The content holds one more child ahead of the rows, so
// the oldest row is child 1.
TEST_F(Shell, TheConsoleKeepsTheLastHundredLines)
{
    const Ref<Node> root = Node::Create("Root");
    root->Add<ConsolePanel>();
    for (int line = 0; line < 150; ++line)
        Log::Info(Format("line\n{0}", line));
    Step();
    const Ref<Node> content = root->Find("ConsolePanel/View/Scroll/Viewport/Content");
    ASSERT_EQ(content->ChildCount(), 1 + 100);
    const Ref<RectTransform> oldest = content->Child(1)->Get<RectTransform>();
    EXPECT_THAT(content->Child(1)->Find<Text>("Text")->GetText(), testing::HasSubstr(" : line 50\n"));
    EXPECT_EQ(oldest->AnchoredPosition().y, -50 * oldest->Height());
    root->Get<ConsolePanel>()->Destroy();
    EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(Shell, TheConsoleShowsEachLineWithItsStackTraceOnOneLine)
{
    const Ref<Node> root = Node::Create("Root");
    root->Add<ConsolePanel>();
    LogManager::Info(LogTypes::UI, "first\nsecond");
    Step();
    const Ref<Node> content = root->Find("ConsolePanel/View/Scroll/Viewport/Content");
    ASSERT_EQ(content->ChildCount(), 1 + 1);
    // Splitting must give just two parts: the message, whose own line break has become a blank,
    // and the whole trace.
    const std::vector<std::string> lines = Split(content->Child(1)->Find<Text>("Text")->GetText(), '\n');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], testing::MatchesRegex("[0-9]+ : \\(UI\\) User Id: .*first second"));
    // The game's logger is the first call, the engine's own are left out.
    EXPECT_THAT(lines[1], testing::StartsWith("Quorvane::Logging::LogManager::Write("));
    EXPECT_THAT(lines[1], testing::HasSubstr("), Quorvane::Logging::LogManager::_Info("));
    EXPECT_THAT(lines[1], testing::EndsWith(", "));
    EXPECT_THAT(lines[1], testing::Not(testing::HasSubstr("engine::Log::Write")));
    root->Get<ConsolePanel>()->Destroy();
}

// Calls of the engine's log are dropped wherever they stand, blank lines too. Each call that is
// kept gets ", " after it, including the last, whether or not the trace ends in a line break.
TEST_F(Shell, TheConsoleCompactsAStackTrace)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"A::f()\n", "A::f(), "},
        {"engine::Log::Write(engine::Log::Severity)\n\nA::f()\n\nB::g(int)\nmain\n", "A::f(), B::g(int), main, "},
        {"A::f()\nengine::Log::Info(std::string_view)\nB::g()", "A::f(), B::g(), "},
    };
    for (const auto& [trace, compact] : cases)
        EXPECT_EQ(ConsolePanel::CompactStackTrace(trace), compact) << trace;
}

// A stored Music value of 3 is brought down to 2, and the missing SoundEffects value becomes 1;
// both are written back. With Music at 2 the gain is 0, and a change of snapshot must not raise
// it.
TEST_F(Shell, SoundSettingsAreNormalisedAndHoldAgainstSnapshots)
{
    AudioManager& audio = *AudioManager::self;
    audio.Init();
    Preferences::SetInt("Music", 3);
    audio.LoadSettings(false);
    EXPECT_EQ(Preferences::GetInt("Music"), 2);
    EXPECT_EQ(Preferences::GetInt("SoundEffects"), 1);
    audio.TransitionToSnapshot("Boss", 0);
    audio.PlayRandomMusic("BossMusic", 0, 0, true);
    EXPECT_EQ(audio.m_MainMixer->LevelsOf("Music").gain, 0);
    EXPECT_FALSE(AudioManager::MusicSource()->IsPlaying());

    // The name of the effect does not choose it: the group's last effect plays.
    const auto& taps = audio.GetFxGroup("TapNormal")->m_Fx;
    audio.PlayFx("TapNormal", taps.front()->Name());
    EXPECT_EQ(AudioManager::GeneralFxSource()->Clip(), taps.back()->m_AudioClip);
    audio.DisableFx();
    // After DisableFx the snapshot stays at "Boss" and the random effect does not sound.
    audio.TransitionToSnapshot("Idle");
    audio.PlayRandomFx(AudioManager::UISource(), "EquipItem");
    EXPECT_EQ(audio.m_MainMixer->Snapshot(), "Boss");
    EXPECT_FALSE(AudioManager::UISource()->IsPlaying());
}

// Every call here has to return quietly with no mixer set and no music source present, and a
// banner has to live through its start in the same state.
TEST_F(Shell, WithoutAMixerOrSourcesTheGameIsSilentAndUnharmed)
{
    AudioManager& audio = *AudioManager::self;
    // The manager is the game's one asset, which the tests that follow find as they expect it.
    const auto mixer = std::exchange(audio.m_MainMixer, nullptr);
    audio.Init();
    audio.LoadSettings(false);
    audio.TransitionToSnapshot("Boss");
    audio.PlayFx("Multiplayer", "RoundCount");
    audio.PlayRandomFx(AudioManager::UISource(), "EquipItem");
    audio.PlayRandomFx(AudioManager::UISource(), audio.GetFxGroup("EquipItem"));
    audio.PlayRandomMusic("BossMusic", 0, 0, true);
    audio.PlayRandomMusic("BossMusic");
    const Ref<BannerAudio> banner = Node::Create("Banner")->Add<BannerAudio>();
    Run(1);
    // Checks that return early on failure have no place before the last line, or the mixer would
    // not be put back.
    EXPECT_FALSE(AudioManager::MusicSource());
    EXPECT_FALSE(banner->bannerDefaultS);
    audio.m_MainMixer = mixer;
}

// Each operation lacks something or has a fade time of zero: no group, no fade in the last
// argument, no sources at all. They are queued one at a time and run to their end, so a volume
// left low is blamed on the right one.
TEST_F(Shell, EveryMusicFadeEndsAtFullVolumeWhateverIsMissing)
{
    AudioManager& audio = *AudioManager::self;
    audio.Init();
    const Ref<AudioSource> music = AudioManager::MusicSource();
    const auto boss = audio.GetMusicGroup("BossMusic");
    const std::shared_ptr<Operation> fades[] = {
        std::make_shared<TransitionMusicGroupOperation>(music, nullptr, 0.2f, 0.2f),
        std::make_shared<TransitionMusicOperation>(music, boss->m_Music.front(), 0.2f, 0.0f),
        std::make_shared<PlayFxPauseMusicOperation>(nullptr, nullptr, nullptr, 0.2f, 0.2f),
        std::make_shared<ActivateIlverasDoorOperation>(music, AudioManager::GeneralFxSource(), 0.2f, 0.2f),
        std::make_shared<PlayFxPauseMusicTransitionOperation>(music, AudioManager::UISource(),
                                                              audio.GetFxGroup("EquipItem"), boss, 0.2f, 0.2f)};
    for (const auto& fade : fades) {
        OperationsManager::self->Enqueue(fade);
        Run(8);
        EXPECT_TRUE(fade->IsDone());
        EXPECT_EQ(music->Volume(), 1);
    }
    EXPECT_EQ(music->Clip(), boss->m_Music.front()->m_AudioClip);

    boss->m_Music.push_back(audio.GetMusic("LoadingMusic", "main_menu"));
    // A group with two tracks must alternate, since no draw may repeat the one before. Independent
    // draws from two would pass all twenty pairs only about once in a million runs.
    for (int draw = 0; draw < 20; ++draw)
        EXPECT_NE(boss->GetRandom(), boss->GetRandom());
    // The group is the game's one asset's, which the tests that follow find as they expect it.
    boss->m_Music.pop_back();
}

TEST_F(Shell, TheFrameworkShowsAScreenThenChangesMenusBehindFades)
{
    using namespace Quorvane;
    // The controller lives for the run and starts its game by itself only once, so the test has one of its own.
    Application::Admiral::Instance.Reset();
    const Ref<Node> root = Make(R"(
        <UserInterface with="Application">
          <m_Menus><m_Mappings m_Name="A" m_SceneObject="A"/><m_Mappings m_Name="B" m_SceneObject="B"/></m_Menus>
          <m_Screens><m_Mappings m_Name="Splash" m_SceneObject="Splash"/></m_Screens>
          <Menu name="A" active="false"/><Menu name="B" active="false"/><Screen name="Splash" active="false"/>
          <FadePanel><Add type="Animator">
            <State name="Rest"/>
            <State name="In" on="FadeIn" length="0.2"><Behaviour type="FadePanel_FadeIn"/></State>
            <State name="Out" on="FadeOut" length="0.2"><Behaviour type="FadePanel_FadeOut"/></State>
          </Add></FadePanel>
        </UserInterface>)");
    const auto isShown = [&](const char* name) { return root->Find(name)->IsActiveSelf(); };
    // Asks the controller anew on each call, so that the same lambda sees the game at the start
    // and its absence at the end.
    const auto game = [] { return Quorvane::Application::Admiral::Instance->Game(); };
    ASSERT_NE(game(), nullptr);

    UI::UserInterface::Instance->DisplayScreen("Splash", 1, true);
    // The screen is asked for with a time of 1: still up after 1.1, gone after 2.1.
    Run(1.1);
    EXPECT_TRUE(isShown("Splash"));
    Run(1);
    EXPECT_FALSE(isShown("Splash"));

    UI::UserInterface::Instance->TransitionToMenu("A");
    Run(1);
    UI::UserInterface::Instance->TransitionToMenu("B");
    // The fade state lasts 0.2, so at 0.1 the old menu must still be showing; the swap waits until
    // the panel covers it.
    Run(0.1);
    EXPECT_TRUE(isShown("A") && !isShown("B"));
    Run(1);
    EXPECT_TRUE(!isShown("A") && isShown("B"));
    EXPECT_EQ(root->Find<UI::Menu>("B")->m_PreviousMenu, "A");

    auto& scenes = *Quorvane::Scenes::SceneManager::Instance;
    scenes.m_SceneMetaData = {{"Update"}};
    // The manager lives for the run: the listener goes with the test.
    scenes.SceneLoaded.Add(this, [](const std::string& name, auto) { gCalls.push_back(name); });
    // Only "Update" is in the metadata, so "Boot" raises nothing, and the repeated request does
    // not raise the event a second time.
    for (const char* name : {"Boot", "Update", "Update"})
        scenes.LoadScene(name, engine::Scenes::Mode::Add);
    Run(1);
    EXPECT_THAT(gCalls, ElementsAre("Update"));

    const Ref<Node> kept = Node::Create("Kept");
    game()->PersistObject(kept);
    // Switching the interface off ends the game, which takes the nodes it was given to persist
    // with it.
    root->SetActive(false);
    EXPECT_EQ(game(), nullptr);
    EXPECT_FALSE(kept);
}

} // namespace
