#include "app/Application.h"
#include "engine/input/Pointers.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/widgets/RectTransform.h"
#include "online/MessageClient.h"
#include "screens/battle/GamePanel.h"
#include "tests/play/BattleTest.h"

#include <random>

namespace {

/// PELORIN_SEED and PELORIN_MINUTES choose another or a longer run; `./test soak` goes through many.
int Setting(const char* name, int usual)
{
    const char* text = std::getenv(name);
    return text ? ParseNumber<int>(text).value_or(usual) : usual;
}

/// Touches anything in any way, and suffers what a player suffers. Logged exceptions and failed lookups fail the test.
class RandomPlayerTest : public BattleTest {
protected:
    int Below(int limit) { return std::uniform_int_distribution(0, limit - 1)(mDice); }
    Vec2 Anywhere() { return {Below(Screen::kWidth), Below(Screen::kHeight)}; }

    /// The middle of the controls that a finger can reach now.
    std::vector<std::pair<std::string, Vec2>> Controls() const
    {
        std::vector<std::pair<std::string, Vec2>> controls;
        for (const Ref<RectTransform>& rect : Node::FindAllInScene<RectTransform>()) {
            const Node& node = rect->GetNode();
            if (!node.Peek<PointerClickHandler>() && !node.Peek<PointerDownHandler>())
                continue;
            const Vec2 point = rect->ScreenRect().Center();
            const Ref<Node> top =
                Rect{0, 0, Screen::kWidth, Screen::kHeight}.Contains(point) ? Pointers::HitTest(point) : nullptr;
            if (top && top->IsInside(node))
                controls.emplace_back(node.Path(), Screen::FlipY(point));
        }
        return controls;
    }

    /// Prefers what it has touched least, so that it gets into the corners of the game.
    Vec2 SomeControl()
    {
        auto controls = Controls();
        if (controls.empty())
            return Anywhere();
        std::ranges::shuffle(controls, mDice);
        const auto chosen = Below(2) == 0
                                ? controls.begin()
                                : std::ranges::min_element(controls, {}, [this](auto& c) { return mTouches[c.first]; });
        ++mTouches[chosen->first];
        return chosen->second;
    }

    /// A control that looks as if it closes something, or else any.
    Vec2 WayOut()
    {
        for (const auto& [path, point] : Controls()) {
            for (const char* word : {"Close", "Exit", "Continue", "NoBut"}) {
                if (Contains(path, word))
                    return point;
            }
        }
        return SomeControl();
    }

    void Hold(Vec2 point)
    {
        game->Press(point, 1);
        game->Tap(Anywhere());
        game->Run(Below(20) * 0.1);
        game->Release(point, 1);
    }

    void Pause(double seconds)
    {
        Application::sOnPause.Raise(true);
        game->Sleep(seconds);
        Application::sOnPause.Raise(false);
    }

    void LoseTheBackend()
    {
        game->StopBackend();
        for (int touches = Below(20); touches > 0; --touches)
            game->Tap(SomeControl());
        game->StartBackend();
    }

    void Act()
    {
        const std::pair<int, std::function<void()>> acts[] = {
            {300, [this] { game->Tap(SomeControl()); }},
            // Without a way out now and then, screens would keep it from the battle most of the time.
            {100, [this] { game->Tap(WayOut()); }},
            {150, [this] { game->Taps(8, kOnEnemy); }},
            {120, [this] { game->Tap(Anywhere()); }},
            {60, [this] { Hold(SomeControl()); }},
            {60, [this] { game->Drag(SomeControl(), SomeControl()); }},
            {60, [this] { game->Drag(Anywhere(), Anywhere(), 0.2); }},
            {143, [this] { game->Run(0.7); }},
            {3,
             [this] {
                 Pause(std::array{5, 90, 8 * 3600}[Below(3)]);
             }},
            {2, [this] { game->Backend().DropConnections(); }},
            {2, [this] { LoseTheBackend(); }},
        };
        int roll = Below(1000);
        std::ranges::find_if(acts, [&](const auto& act) { return (roll -= act.first) < 0; })->second();
        game->Window().BuildDrawList();
    }

    /// From wherever it is, touches alone must lead back to a battle in which a tap counts.
    bool FindsBackToTheBattle()
    {
        for (int tries = 0; tries < 400; ++tries) {
            // The heroes wear the enemy down by themselves, so only the tap counter tells that a tap has landed.
            const bool fighting = Level::self && Opponent() && Opponent()->Health() > 0 && GamePanel::self;
            if (fighting && MessageClient::self->Active() && !Pointers::HitTest(Screen::FlipY(kOnEnemy))) {
                const int taps = GamePanel::self->TapCount();
                game->Taps(2, kOnEnemy);
                if (GamePanel::self && GamePanel::self->TapCount() > taps)
                    return true;
            }
            game->Tap(Below(5) == 0 ? Anywhere() : WayOut());
            game->Run(0.5);
        }
        return false;
    }

    const int mSeed = Setting("PELORIN_SEED", 1);
    std::mt19937 mDice{static_cast<std::uint32_t>(mSeed)};
    std::map<std::string, int> mTouches;
};

TEST_F(RandomPlayerTest, MeetsNoFaultAndNoDeadEnd)
{
    SCOPED_TRACE(Format("seed {0}", mSeed));
    const int round = std::array{0, 640, 95, 2400}[mSeed % 4];
    const auto enrich = [](backend::Account& account) {
        account.gems = 5000;
        account.gold = 1e9;
        account.vipPoints = 40000;
        account.lastLoginReward = 0;
        for (const int id : {1, 9, 12, 15, 16, 34})
            account.soulstones[id] = 600;
        for (const int id : {1, 2, 3, 4, 5, 6, 7, 8, 194})
            account.fragments[id] = 40;
        account.powerups = {{7, 3}, {9, 3}, {11, 3}, {13, 3}, {15, 3}, {17, 3}};
    };
    Start({.round = round, .heroLevel = 1 + round / 2, .edit = enrich, .seed = static_cast<std::uint32_t>(mSeed)});

    // Counted in frames: the game's clock stands still while an ad plays, and the run must end all the same.
    const std::int64_t end =
        Time::FrameCount() + std::int64_t{60} * Time::kFramesPerSecond * Setting("PELORIN_MINUTES", 3);
    while (Time::FrameCount() < end && !HasFailure())
        Act();
    EXPECT_TRUE(FindsBackToTheBattle()) << game->Tree();
}

} // namespace
