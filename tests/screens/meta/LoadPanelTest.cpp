/*
 * Runs the loading screen inside a whole game against a scripted backend. Two tests let the login
 * succeed and follow the screen until it hands over to the battle; the others refuse the login, so
 * that the screen stays up while its fades, tips, reports and download popup are tried.
 */
#include "screens/meta/LoadPanel.h"

#include "app/Game.h"
#include "content/FileMan.h"
#include "platform/services/Analytics.h"
#include "screens/battle/GamePanel.h"
#include "screens/meta/LoadPanelMB.h"
#include "tests/online/OnlineGame.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

namespace {

// Records what the game hands to its reporting service. CreateReport gives back an empty report
// before it returns, so whatever a sent report holds was added by the game. SendReport leaves its
// completion callback uncalled.
class KeptReports final : public platform::UserReporting {
public:
    bool IsConfigured() const override { return true; }
    void Configure() override {}
    void CreateReport(std::function<void(platform::UserReport)> ready) override { ready({}); }
    void SendReport(const platform::UserReport& report, std::function<void(bool)>) override { sent.push_back(report); }
    void Update() override { ++updates; }

    std::vector<platform::UserReport> sent;
    int updates = 0;
};

class LoadingScreen : public OnlineGame {
protected:
    /// A refused login keeps the screen up.
    void StartStuck()
    {
        Start([](backend::Backend& servers) { servers.AnswerHellosWith({{MessageOf(Wire(1, 3))}}); });
        game->Wait("StatusText", 60);
    }
};

TEST_F(LoadingScreen, TheBarFillsAndTheDoorHandsOverToTheBattle)
{
    Start();
    game->Wait("LoadPanel", 60);
    std::vector<int> shown;
    // The condition doubles as a recorder: it notes the progress at each check and ends the wait
    // once the text is gone. The numbers may repeat but must not fall.
    game->WaitUntil(
        [&] {
            if (!game->IsShown("Scene/Progress"))
                return true;
            shown.push_back(std::stoi(game->TextOf("Scene/Progress")));
            return false;
        },
        60);
    EXPECT_TRUE(std::ranges::is_sorted(shown));
    EXPECT_THAT(shown, testing::IsSupersetOf({0, 25, 50}));
    EXPECT_EQ(game->TextOf("LoadPanel/VersionTxt"), "1.2.16 ");
    // Popups are held back while the loading screen is up and are let through once it has gone.
    EXPECT_FALSE(UIMan::self->ShowingPopups());

    game->WaitUntilGone("LoadPanel", 3);
    EXPECT_FALSE(LoadPanel::self);
    EXPECT_TRUE(UIMan::self->ShowingPopups());
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
}

TEST_F(LoadingScreen, TheBattleTakesATouchOnceTheWhiteHidesTheDoor)
{
    constexpr Vec2 kOnEnemy{360, 640};
    Start();
    game->Wait("LoadPanel", 60);
    // The player taps the enemy again and again while the loading screen is up.
    while (LoadPanel::self) {
        // Read before the press and the step, because the step that lets the tap land may also
        // change the door.
        const bool doorShown = game->IsShown("LoadPanel/Door/Scene");
        game->Press(kOnEnemy);
        game->Step();
        if (GamePanel::self && GamePanel::self->TapCount() > 0) {
            EXPECT_FALSE(doorShown);
            EXPECT_TRUE(LoadPanel::self) << "the tap waited for the end of the fade";
            return;
        }
        // The release gets a step of its own, so that the next press counts as a new touch.
        game->Release(kOnEnemy);
        game->Step();
    }
    FAIL() << "no tap landed while the loading screen faded away";
}

TEST_F(LoadingScreen, ASubscriberTakesOverTheFades)
{
    StartStuck();
    int fades = 0;
    // The subscriber has to start the door's fade itself, as it has taken over that part. Both
    // handlers share one counter, so the 2 expected below is the sum over both events and both
    // activations.
    LoadPanelMB::self->FadeOutToWhite.Add([&] { ++fades, LoadPanelMB::self->FadeIlverasDoorToNothing(); });
    LoadPanelMB::self->FadeInFromWhite.Add([&] { ++fades; });
    LoadPanelMB::self->ActivateIlverasDoor(true);
    game->Run(1);
    LoadPanelMB::self->ActivateIlverasDoor(true);
    game->Run(5);
    EXPECT_EQ(fades, 2);
    EXPECT_TRUE(LoadPanel::self);
    EXPECT_TRUE(game->IsShown("LoginPanel"));
}

TEST_F(LoadingScreen, WhileItStaysTipsRotateAndReportsGoOutWithoutTheDeviceId)
{
    StartStuck();
    const KeptReports& service = platform::UserReporting::Install<KeptReports>();
    const auto& reports = service.sent;
    // One step passes before the count is read, so that the second that follows is measured from a
    // service already in use.
    game->Step();
    const int updates = service.updates;
    game->Run(1);
    EXPECT_EQ(service.updates, updates + Time::kFramesPerSecond) << "the service is kept at work once a frame";
    LoadPanelMB::self->ShowTips(true);
    std::set<std::string> tips;
    // Four readings 4.1 seconds apart must all differ, so a tip lasts no longer than that and none
    // returns within four.
    for (int i = 0; i < 4; ++i) {
        tips.insert(game->TextOf("Scene/Tip"));
        game->Run(4.1);
    }
    EXPECT_EQ(tips.size(), 4u);

    // Each row sleeps on from the one before. After the first report 290 seconds are too short for
    // another, while 290 + 11 = 301 are enough.
    for (const auto& [seconds, count] : {std::pair{270, 0u}, {30, 1u}, {290, 1u}, {11, 2u}}) {
        game->Sleep(seconds);
        game->Step();
        ASSERT_EQ(reports.size(), count);
    }
    EXPECT_EQ(reports[0].summary, "*** DANGER ZONE ***");
    EXPECT_THAT(reports[0].fields, testing::IsEmpty());
}

TEST_F(LoadingScreen, TheDownloadConfirmationStatesTheSize)
{
    StartStuck();
    // 1,572,864 is 1.5 * 1024 * 1024; counted in millions it would read 1.6. The size is set
    // before the popup loads, since the text is read right after without a step.
    FileMan::self->m_TotalDownloadSize = 1'572'864;
    Gfx::Load("UI/Popups/DownloadConfirm", UIMan::self->CanvasT());
    EXPECT_THAT(game->TextOf("DownloadConfirm/BG/Text"), testing::EndsWith("\n1.5MB"));
}

} // namespace
