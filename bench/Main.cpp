// Measures the real game in a boss fight, and prints one "name value" line for each figure.

#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "bench/Apart.h"
#include "bench/BackendApart.h"
#include "bench/BackendFlood.h"
#include "bench/BareReplay.h"
#include "bench/FullClub.h"
#include "bench/RealWindow.h"
#include "engine/core/Strings.h"
#include "engine/render/DrawList.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/Frame.h"
#include "platform/Preferences.h"
#include "screens/battle/GamePanel.h"
#include "screens/shop/ShopPanel.h"
#include "tests/support/Occasions.h"
#include "tools/script/Driver.h"
#include "ui/UIMan.h"

#include <malloc.h>
#include <sys/resource.h>

#include <iostream>

namespace {

using tools::Driver;

constexpr Vec2 kOnEnemy{360, 640};
constexpr int kBossRound = 99;
/// Heroes of this level hold the boss of kBossRound off without beating it.
constexpr int kFightingLevel = 30;
/// Heroes of this level beat a boss in moments.
constexpr int kOutclassingLevel = 1000;
constexpr std::array kScreens{UIMan::kState::Barracks,   UIMan::kState::Inventory, UIMan::kState::Zone,
                              UIMan::kState::Account,    UIMan::kState::Quest,     UIMan::kState::Settings,
                              UIMan::kState::Achievement};
/// The screens that the long session looks at every minute, as it has from the start, so that its peak stays
/// comparable.
constexpr std::array kLookedAtScreens{UIMan::kState::Barracks, UIMan::kState::Inventory, UIMan::kState::Zone};
constexpr std::string_view kMemberRows = "GuildMemberList/Scroll/Viewport/Content";
/// The places of a club at the highest club VIP level.
constexpr int kFullClub = 50;
/// The club screen's tabs, and those of its club's own view, in the order that a player finds them.
constexpr std::array<std::string_view, 7> kClubTabs{"Tabs/btnSocial",
                                                    "Tabs/btnAuctions",
                                                    "Tabs/btnLadder",
                                                    "Tabs/btnInfo",
                                                    "Members/Header/InfoTabs/btnMembers",
                                                    "Members/Header/InfoTabs/btnRequests",
                                                    "Members/Header/InfoTabs/btnManage"};

/// The lanterns' occasion, during which their step gacha and its sale run.
constexpr int kLanternNight = 8;
/// The cards that the shop must hold in each of its tabs for its opening to count: every kind that it builds. Cards are
/// named by their chest's or purchasable's id: 30 is the lanterns' first step, 1 the newcomer's pack and 6 the
/// subscription; the offers tab holds whichever sales run.
struct ShopCards {
    int tab;
    std::string_view name;
    std::vector<std::string_view> cards;
};
const std::array kShopCards{
    ShopCards{ShopPanel::kChestsTab, "ChestsTab", {"Ticket", "30", "GuildChest"}},
    ShopCards{ShopPanel::kGemsTab, "GemsTab", {"1", "6"}},
    ShopCards{ShopPanel::kOffersTab, "SalesTab", {}},
};
/// The lock that the club chest's card shows until the club is of a VIP level that may buy it.
constexpr std::string_view kClubChestLock = "ChestsTab/GuildChest/imgBackground/VerticalLayoutGroup/Image";

void Report(std::string_view name, double value)
{
    std::cout << Format("{0} {1:0.###}", name, value) << std::endl;
}

/// The processor time that the main thread spends in `work`, which other programs on the machine hardly change.
double Milliseconds(const std::function<void()>& work)
{
    const auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
    };
    const double start = now();
    work();
    return now() - start;
}

double Percentile(std::vector<double> values, double share)
{
    std::ranges::sort(values);
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

/// The shape of the accounts that the backend makes: past the tutorial and the lessons, at the boss of the round after
/// kBossRound, with five heroes.
std::function<void(backend::Backend&)> AtTheBoss(int heroLevel)
{
    return [heroLevel](backend::Backend& backend) {
        backend.OnNewAccount([heroLevel](backend::Account& account) {
            backend::PastTheTutorial(account);
            // Past the lessons too, as a veteran at the boss of round 100 is.
            account.topics.erase("moments");
            account.round = kBossRound + 1;
            account.lastLoginReward = Time::UtcNow().UnixSeconds();
            for (auto& entry : account.heroes)
                entry.second.level = heroLevel;
        });
    };
}

/// A game against a backend apart, from the same moment on.
Driver::Options Against(const std::filesystem::path& home, DateTime now)
{
    return {.home = home, .now = now, .ownBackend = false};
}

void KeepPopupsAway()
{
    platform::Preferences::SetInt("SeenRatingPopup", 1);
    platform::Preferences::SetString("DoNotShowSalesPopupDate", "9999-01-01");
}

void ClearPopups()
{
    UIMan::self->ClearMenuPopups();
    UIMan::self->ClearRewardPopups(0);
}

void EnterBattle(Driver& game)
{
    KeepPopupsAway();
    game.WaitForBattle();
    ClearPopups();
}

/// Twenty taps a second, from two fingers in turn.
void FeedTaps(Driver& game)
{
    const auto beat = static_cast<int>(Time::FrameCount() % 3);
    if (beat < 2) {
        game.Press(kOnEnemy + Vec2(beat * 50, 0), beat);
        game.Release(kOnEnemy + Vec2(beat * 50, 0), beat);
    }
}

void KeepHeroesStanding()
{
    for (const auto& hero : Game::self->GetPlayer()->SpawnedHeroes())
        hero->SetHealth(hero->MaxHealth());
}

/// Keeps the boss and all five heroes standing.
void ProlongFight()
{
    Game::self->GetPlayer()->SetIsReady(true);
    KeepHeroesStanding();
    if (Enemy* enemy = Level::self->EnemyUnit(); enemy && enemy->IsLoaded() && Level::self->IsEnemyBoss())
        enemy->SetHealth(enemy->MaxHealth());
}

void MeasureFight(Driver& game)
{
    constexpr std::size_t kMeasured = 600;
    /// Frames of the fight after the measured ones, whose replays are checked as those before them are.
    constexpr int kCheckedAfter = 30;
    std::vector<double> frames;
    std::vector<double> calls;
    double whole = 0;
    double bare = 0;
    BareReplay replay;
    for (int frame = 0, checkedAfter = 0; checkedAfter < kCheckedAfter; ++frame) {
        if (frame > 30'000)
            throw tools::StepFailed("no boss came");
        ProlongFight();
        FeedTaps(game);
        std::size_t batches = 0;
        const double building = Milliseconds([&] {
            Frame::Step();
            batches = game.Window().BuildDrawList().Batches().size();
        });
        // The very calls that the timed draw made: a second draw would find the stretches that the first one kept.
        double drawing = 0;
        replay.Record([&] { drawing = Milliseconds([&] { game.Window().Present(); }); });
        // Checked only where it is not measured: reading the picture between the draw and its replay would change
        // what the replay finds in the caches.
        if (frame < 90 || !Level::self->IsEnemyBoss() || frames.size() == kMeasured) {
            replay.RunChecked();
            checkedAfter += frames.size() == kMeasured ? 1 : 0;
            continue;
        }
        frames.push_back(building);
        calls.push_back(static_cast<double>(batches));
        whole += building + drawing;
        bare += Milliseconds([&] { replay.Run(); });
    }
    Report("frame_ms_p50", Percentile(frames, 0.5));
    Report("frame_ms_p99", Percentile(frames, 0.99));
    Report("draw_calls", Percentile(calls, 0.5));
    Report("frame_over_bare", whole / bare);
}

/// The slowest of the frames from `open` on, until the screen has settled.
double SlowestFrame(Driver& game, const std::function<void()>& open)
{
    double slowest = 0;
    for (int frame = 0; frame < 45; ++frame) {
        slowest = std::max(slowest, Milliseconds([&] {
                               if (frame == 0)
                                   open();
                               Frame::Step();
                               game.Window().BuildDrawList();
                           }));
    }
    game.Window().Present();
    return slowest;
}

/// Opens a view of the screen that is open by a touch of its tab, if the screen shows the tab.
double OpenTab(Driver& game, std::string_view tab)
{
    if (!game.IsShown(tab))
        return 0;
    const Vec2 point = game.PointOf(*game.Find(tab));
    return SlowestFrame(game, [&] {
        game.Press(point);
        game.Release(point);
    });
}

/// The names of a tab's cards, for a failure to tell what the shop did build.
std::vector<std::string> CardsOf(const Node& tab)
{
    std::vector<std::string> names;
    for (const Node* card : tab.Children())
        names.push_back(card->Name());
    return names;
}

/// Fails unless the open tab holds every kind of card that it is measured with, so that a shop that builds fewer cards
/// is never timed as if it were the whole one.
void RequireCards(const Driver& game, const ShopCards& expected)
{
    const std::vector<std::string> cards = CardsOf(*game.Find(expected.name));
    const std::string held = Join(cards, " ");
    if (cards.empty())
        throw tools::StepFailed(Format("the shop's {0} holds no card", expected.name));
    for (const std::string_view card : expected.cards) {
        if (std::ranges::find(cards, card) == cards.end())
            throw tools::StepFailed(
                Format("the shop's {0} lacks the card {1}; it holds {2}", expected.name, card, held));
    }
    if (expected.tab != ShopPanel::kChestsTab)
        return;
    // Finding the lock first makes its hiding mean that the club may buy the chest, not that the card has changed.
    if (!game.Find(kClubChestLock) || game.IsShown(kClubChestLock))
        throw tools::StepFailed("the club chest's card is locked");
}

/// Every screen, the shop in each of its tabs with every kind of card, and the club screen in each of its views.
void MeasureScreens(Driver& game)
{
    double slowest = 0;
    const auto open = [&](UIMan::kState screen, int tab = -1) {
        slowest = std::max(slowest, SlowestFrame(game, [&] { UIMan::self->SetOverlayState(screen, tab); }));
    };
    for (const auto screen : kScreens)
        open(screen);
    for (const ShopCards& tab : kShopCards) {
        open(UIMan::kState::Shop, tab.tab);
        RequireCards(game, tab);
    }
    open(UIMan::kState::Social);
    for (const std::string_view tab : kClubTabs)
        slowest = std::max(slowest, OpenTab(game, tab));
    const Ref<Node> members = game.Find(kMemberRows);
    if (!members || members->ChildCount() < kFullClub)
        throw tools::StepFailed(Format("the club shows {0} members", members ? members->ChildCount() : 0));
    UIMan::self->SetOverlayState(UIMan::kState::None);
    Report("screen_open_ms", slowest);
}

void MeasureFrames(const std::filesystem::path& home)
{
    const DateTime now = Time::UtcNow();
    const BackendApart backend(home, now, AtTheBoss(kFightingLevel));
    Driver game(Against(home, now));
    EnterBattle(game);
    MeasureFight(game);
}

/// The account of a player whom the shop offers every kind of card: its highest round is one that the running sales
/// ask for, and it has logged in twice, as the newcomer's pack asks.
void ShapeForEveryCard(backend::Backend& backend)
{
    backend.OnNewAccount([](backend::Account& account) {
        account.highestPrestigeRound = 600;
        account.logins = 2;
    });
}

/// The screens of a player who owns a club whose lists are full, on a day of the lanterns' occasion.
void MeasureScreensOfAClub(const std::filesystem::path& home)
{
    constexpr const char* kDevice = "bench-club-owner";
    const DateTime now = occasions::During(kLanternNight);
    full_club::NameDevice(home, kDevice);
    const BackendApart backend(home, now, [](backend::Backend& servers) {
        AtTheBoss(kFightingLevel)(servers);
        ShapeForEveryCard(servers);
        full_club::Found(servers, kDevice);
    });
    Driver game(Against(home, now));
    EnterBattle(game);
    MeasureScreens(game);
}

/// A long session's peak: many bosses and every world go by, and each screen is looked at every minute. A third of the
/// frames are drawn, which keeps pages that a player's screen would let go three times as long.
void MeasureMemory(const std::filesystem::path& home)
{
    const DateTime now = Time::UtcNow();
    const BackendApart backend(home, now, AtTheBoss(kOutclassingLevel));
    Driver game(Against(home, now));
    EnterBattle(game);
    // Counted as they change: a prestige, forced or not, starts the rounds again from the first.
    int rounds = 0;
    int round = Level::self->Round();
    const auto play = [&](double seconds) {
        for (int frame = 0; frame < RoundToInt(seconds * Time::kFramesPerSecond); ++frame) {
            KeepHeroesStanding();
            FeedTaps(game);
            game.Step();
            if (Level::self && std::exchange(round, Level::self->Round()) != round)
                ++rounds;
            if (frame % 3 == 0) {
                game.Window().BuildDrawList();
                game.Window().Present();
            }
        }
    };
    for (int minute = 0; minute < 10; ++minute) {
        ClearPopups();
        for (const auto screen : kLookedAtScreens) {
            UIMan::self->SetOverlayState(screen);
            play(1.5);
        }
        UIMan::self->SetOverlayState(UIMan::kState::None);
        play(55);
    }
    if (rounds < 200)
        throw tools::StepFailed(Format("only {0} rounds went by", rounds));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Report("rss_mb", static_cast<double>(usage.ru_maxrss) / 1024);
}

/// From launch, the player taps the enemy until a tap lands. The popups that the first minutes bring are kept away, as
/// in the fight.
void MeasureWarmStart(const std::filesystem::path& home)
{
    const DateTime now = Time::UtcNow();
    const BackendApart backend(home, now);
    const auto start = std::chrono::steady_clock::now();
    Driver::Options options = Against(home, now);
    options.realTime = true;
    Driver game(options);
    KeepPopupsAway();
    for (int taps = 0; !GamePanel::self || GamePanel::self->TapCount() == 0; ++taps) {
        if (taps > 900)
            throw tools::StepFailed("no tap landed in a minute and a half");
        game.Tap(kOnEnemy);
        if (UIMan::self && UIMan::self->ShowingPopups())
            ClearPopups();
    }
    Report("warm_start_s", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

/// What a window's frame of a boss fight that nobody touches costs to draw where it changed, on a stepped clock and
/// into a picture that keeps what it holds, as the software renderer's window does: the same work on every run, which
/// an instruction count can tell apart.
void MeasureWindowDrawing(const std::filesystem::path& home)
{
    constexpr int kFrames = 300;
    const DateTime now = Time::UtcNow();
    const BackendApart backend(home, now, AtTheBoss(kFightingLevel));
    Driver game(Against(home, now));
    EnterBattle(game);
    const engine::SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, engine::Screen::kWidth, engine::Screen::kHeight, 32, SDL_PIXELFORMAT_RGB888));
    const engine::SdlPtr<SDL_Renderer, SDL_DestroyRenderer> renderer(SDL_CreateSoftwareRenderer(picture.get()));
    engine::Rasterizer rasterizer(*renderer);
    const SDL_Rect area{0, 0, picture->w, picture->h};
    std::vector<double> frames;
    for (int frame = 0; frames.size() < kFrames; ++frame) {
        if (frame > 30'000)
            throw tools::StepFailed("no boss came");
        Frame::Step();
        // The list's own glyphs go to the game's picture, which takes them from it as it is drawn.
        engine::DrawList list = game.Window().BuildDrawList();
        game.Window().Present();
        const double drawing = Milliseconds([&] { rasterizer.DrawChanges(list, area, picture->format->format); });
        if (frame >= 90 && Level::self->IsEnemyBoss())
            frames.push_back(drawing);
    }
    Report("window_draw_ms_p50", Percentile(frames, 0.5));
}

/// A boss fight that nobody touches, in a real window of the screen's size, with SDL's software renderer and with the
/// renderer that SDL chooses.
void MeasureWindow(const std::filesystem::path& home)
{
    constexpr double kSettle = 20;
    constexpr double kMeasured = 20;
    const DateTime now = Time::UtcNow();
    BackendApart backend(home, now, AtTheBoss(kFightingLevel));
    setenv("PELORIN_HOME", home.c_str(), 1);
    KeepPopupsAway();
    platform::Preferences::Save();
    real_window::Run run{.home = home, .whileWaiting = [&] { backend.SetNow(Time::UtcNow()); }};
    run.renderer = "software";
    Report("window_cpu_pct", real_window::ProcessorShare(run, kSettle, kMeasured));
    run.renderer.clear();
    Report("window_cpu_pct_default", real_window::ProcessorShare(run, kSettle, kMeasured));
}

void MeasureSoak(const std::filesystem::path& home)
{
    const DateTime now = Time::UtcNow();
    const BackendApart backend(home, now, AtTheBoss(kFightingLevel));
    Driver game(Against(home, now));
    EnterBattle(game);
    // What is in flight at any moment varies, so an hour's figure is the least of its last minutes. Every tenth second
    // is drawn, so that the decoded pages count too, and the renderer has let go of those of the start by hour 1.
    const auto playAnHour = [&] {
        double least = std::numeric_limits<double>::max();
        for (int second = 0; second < 3600; ++second) {
            game.Taps(1, kOnEnemy);
            game.Run(0.9);
            game.Window().BuildDrawList();
            if (second % 10 == 0)
                game.Window().Present();
            if (second > 3300 && second % 10 == 0)
                least = std::min(least, static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd));
        }
        return least;
    };
    const double first = playAnHour();
    double last = first;
    for (int hour = 2; hour <= 8; ++hour)
        last = playAnHour();
    Report("soak_growth_pct", (last / first - 1) * 100);
}

struct Measurement {
    std::string_view name;
    void (*measure)(const std::filesystem::path&);
    /// Measurements of one home follow each other in this order.
    std::string_view home;
};

constexpr std::array kMeasurements{Measurement{"frames", MeasureFrames, "fight"},
                                   Measurement{"start", MeasureWarmStart, "fight"},
                                   Measurement{"screens", MeasureScreensOfAClub, "club"},
                                   Measurement{"window", MeasureWindow, "window"},
                                   Measurement{"memory", MeasureMemory, "run"},
                                   Measurement{"soak", MeasureSoak, "soak"},
                                   Measurement{"drawing", MeasureWindowDrawing, "drawing"},
                                   Measurement{"flood", MeasureBackendFlood, "flood"}};

} // namespace

/// With names of measurements, runs only those. Stops at the first that fails.
int main(int argc, char** argv)
{
    const std::vector<std::string_view> chosen(argv + 1, argv + argc);
    const tools::TempFolder folder;
    for (const Measurement& measurement : kMeasurements) {
        if (!chosen.empty() && std::ranges::find(chosen, measurement.name) == chosen.end())
            continue;
        if (!apart::Run(measurement.name, [&] { measurement.measure(folder / measurement.home); }))
            return 1;
    }
    return 0;
}
