#include "app/Application.h"
#include "backend/Realm.h"
#include "engine/input/Input.h"
#include "engine/input/Pointers.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/widgets/RectTransform.h"
#include "guided/tutorial/TutorialManager.h"
#include "online/MessageClient.h"
#include "screens/battle/GamePanel.h"
#include "tests/play/BattleTest.h"

#include <iostream>
#include <random>
#include <set>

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

    /// Prefers what it has touched least, so that it gets into the corners of the game.
    Vec2 SomeControl()
    {
        auto controls = game->Controls();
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
        for (const auto& [path, point] : game->Controls()) {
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

    /// What a finger types into whatever field has the focus: an age, a name, a line of chat, or nonsense.
    void TypeSomething()
    {
        const std::array texts{
            "25", "7", "1990", "", "Ilvera", "hello <color=#ff0000>all", "\u00e9t\u00e9 \U0001F600", "%s%n{0}"};
        const std::string text = texts[static_cast<std::size_t>(Below(texts.size()))];
        Below(2) == 0 ? Retype(text) : game->Type(text);
        if (Below(2) == 0)
            Input::PressKey(Key::Enter);
    }

    /// Clears the field that has the focus, as a player deletes what stands there, and types anew.
    void Retype(const std::string& text)
    {
        for (int key = 0; key < 24; ++key)
            Input::PressKey(Key::Backspace);
        game->Step();
        game->Type(text);
    }

    /// Notes the screens and popups that stand on the main canvas now, and now and then the views inside them.
    void Look()
    {
        if (!UIMan::self)
            return;
        for (const Node* child : UIMan::self->CanvasT()->Children()) {
            if (child->IsActiveInScene())
                mSeen.insert(std::string(child->Name().substr(0, child->Name().find("(Clone)"))));
        }
        if (++mLooks % 25 != 0)
            return;
        for (const char* view : {"GemsTab", "ChestsTab", "SalesTab", "PlayTabTest", "AuctionTab", "LadderTab",
                                 "GuildTab", "NoGuildTab", "GuildCreateTab", "InvitesTab"}) {
            if (game->IsShown(view))
                mSeen.insert(view);
        }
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
            {20, [this] { TypeSomething(); }},
            {123, [this] { game->Run(0.7); }},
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
        Look();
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

    /// A new player who has stopped playing at random still gets through the rest of the tutorial as a player would:
    /// by the dialogs' buttons, taps on the enemy and the things that the pointer shows, an age and a name.
    bool FinishesTheTutorial()
    {
        for (int tries = 0; tries < 3000; ++tries) {
            if (tries % 20 == 0 && game->Backend().GetAccount(1).tutorial.empty() &&
                !TutorialManager::self->IsRunning())
                return true;
            switch (Below(8)) {
            case 0: game->Tap(Anywhere()); break;
            case 1: game->Taps(6, kOnEnemy); break;
            case 2: Retype(std::array{"25", "Pim"}[static_cast<std::size_t>(Below(2))]); break;
            default: game->Tap(SomeControl());
            }
            game->Run(0.3);
        }
        return false;
    }

    const int mSeed = Setting("PELORIN_SEED", 1);
    std::mt19937 mDice{static_cast<std::uint32_t>(mSeed)};
    std::map<std::string, int> mTouches;
    std::set<std::string> mSeen;
    int mLooks = 0;
};

/// The lives that the seeds take turns at: a new player in the tutorial, one with the lessons ahead, and veterans in
/// and out of clubs, some of them during an event.
enum class Life { Newcomer, Learner, ClubOwner, ClubMember, Loner };

constexpr std::array kLifeNames{"a new player", "a player with the lessons ahead", "a club's owner", "a club's member",
                                "a player without a club"};

void Enrich(backend::Account& account)
{
    account.gems = 5000;
    account.gold = 1e9;
    account.vipPoints = 40000;
    account.lastLoginReward = 0;
    for (const int id : {1, 9, 12, 15, 16, 34})
        account.soulstones[id] = 600;
    for (const int id : {1, 2, 3, 4, 5, 6, 7, 8, 194})
        account.fragments[id] = 40;
    account.powerups = {{7, 3}, {9, 3}, {11, 3}, {13, 3}, {15, 3}, {17, 3}};
    account.auctionPoints = 120;
}

/// The days of the events, as the design dates them.
std::vector<int> Occasions()
{
    const TempFolder folder;
    backend::Design design(Resources::ContentFolder() / "server", folder.Path() / "design.sqlite");
    std::vector<int> ids;
    for (const auto& occasion : design.Query<SQL::Occasions>("SELECT * FROM occasions ORDER BY id;"))
        ids.push_back(occasion.Id);
    return ids;
}

/// Puts the player into a club, as its owner (with residents, rich enough for auctions) or as a member of a
/// resident's club, and logs in again to hear of it.
void JoinAClub(tools::Driver& game, bool asOwner)
{
    game.Backend().EditRealm([asOwner](backend::Realm& realm) {
        backend::Account account = realm.accounts.Find(1).value();
        if (asOwner) {
            const int club = realm.clubs.Create({.name = "Random Hall", .vipPoints = 60000}, account);
            for (const char* name : {"Tansy", "Orrin", "Wen"})
                realm.clubs.JoinResident(club, realm.clubs.AddResident({.username = name, .iconId = 3}),
                                         backend::ClubRank::Member);
        } else {
            realm.clubs.Join(realm.clubs.All().front().id, account, backend::ClubRank::Member);
        }
        realm.accounts.Save(account);
    });
    game.Backend().DropConnections();
    game.WaitUntil([] { return TheAccount().GuildID().has_value(); }, 60, "the club");
}

TEST_F(RandomPlayerTest, MeetsNoFaultAndNoDeadEnd)
{
    const auto life = static_cast<Life>(mSeed % 5);
    const std::vector<int> occasions = Occasions();
    const int occasion = occasions.at(static_cast<std::size_t>(mSeed / 5) % occasions.size());
    const bool duringEvent = life == Life::ClubMember || life == Life::Loner;
    const std::string story = Format("seed {0}, {1}{2}", mSeed, kLifeNames.at(static_cast<std::size_t>(life)),
                                     duringEvent ? Format(" during event {0}", occasion) : std::string());
    SCOPED_TRACE(story);

    Setup setup{.seed = static_cast<std::uint32_t>(mSeed)};
    if (duringEvent)
        setup.now = DuringOccasion(occasion);
    switch (life) {
    case Life::Newcomer: setup.newPlayer = setup.lessons = true; break;
    case Life::Learner: setup.lessons = true; break;
    default:
        setup.round = std::array{640, 95, 2400}[mSeed / 5 % 3];
        setup.heroLevel = 1 + setup.round / 2;
        setup.edit = Enrich;
    }
    Start(setup);
    if (life == Life::ClubOwner || life == Life::ClubMember)
        JoinAClub(*game, life == Life::ClubOwner);

    // Counted in frames: the game's clock stands still while an ad plays, and the run must end all the same.
    const std::int64_t end =
        Time::FrameCount() + std::int64_t{60} * Time::kFramesPerSecond * Setting("PELORIN_MINUTES", 3);
    while (Time::FrameCount() < end && !HasFailure())
        Act();
    if (life == Life::Newcomer)
        EXPECT_TRUE(FinishesTheTutorial()) << game->Tree();
    EXPECT_TRUE(FindsBackToTheBattle()) << game->Tree();

    const backend::Account account = game->Backend().GetAccount(1);
    std::string seen;
    for (const std::string& name : mSeen)
        seen += (seen.empty() ? "" : ", ") + name;
    std::string modules;
    for (const int module : account.tutorial)
        modules += Format(" {0}", module);
    std::cout << Format("Reach of {0}: round {1}, tutorial modules left:{2}, {3} moments pending; seen {4}\n", story,
                        Level::self->Round(), modules.empty() ? std::string(" none") : modules,
                        json::Array(json::Object(account.topics, "moments"), "pending").size(), seen);
}

} // namespace
