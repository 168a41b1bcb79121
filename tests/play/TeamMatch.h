#pragma once

// Team battles between real processes. The test's own process is the backend, which runs the match server; each client
// is a forked copy of the test. They keep in step by leaving notes in a folder.

#include "backend/lobby/MatchManager.h"
#include "battle/flow/World.h"
#include "battle/units/UnitMan.h"
#include "engine/core/Files.h"
#include "engine/net/EnetTransport.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "multiplayer/HelloMsg.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "platform/sqlite/Connection.h"
#include "tests/play/BattleTest.h"
#include "tests/play/LossyRelay.h"
#include "tests/play/ProcessNotes.h"
#include "tests/support/ClubMembers.h"

#include <csignal>
#include <list>
#include <sys/wait.h>

namespace teamplay {

constexpr int kBoss = 37;
constexpr std::uint32_t kHost = 1;
constexpr std::uint32_t kGuest = 2;

class RelayedTransport : public EnetTransport {
    void Connect(const std::string& address, std::uint16_t port) override
    {
        static std::list<LossyRelay> relays;
        EnetTransport::Connect(address, relays.emplace_back(port).Port());
    }
};

/// What this process logs, which is the backend's.
class Transcript {
public:
    bool Contains(std::string_view text) const
    {
        const std::scoped_lock lock(mMutex);
        return engine::Contains(mText, text);
    }

private:
    mutable std::mutex mMutex;
    std::string mText;
    Log::Subscription mSubscription{[this](Log::Severity, std::string_view line) {
        const std::scoped_lock lock(mMutex);
        mText.append(line).append("\n");
    }};
};

/// One player's game, in its own process.
class Client {
public:
    Client(const Notes& notes, std::string name)
        : game({.home = notes.folder / name, .now = notes.noon, .ownBackend = false, .realTime = true}), mNotes(notes),
          mName(std::move(name))
    {
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        platform::Preferences::SetString("DoNotShowSalesPopupDate", "9999-01-01");
    }

    void Until(const std::function<bool()>& condition, std::string_view what)
    {
        game.WaitUntil([&] { return !mNotes.Has("failed") && condition(); }, kPatience, what);
    }

    void UntilNote(const std::string& note)
    {
        Until([&] { return mNotes.Has(note); }, note);
    }

    /// Logs in, and stays on one round of single play.
    void Settle()
    {
        game.WaitForBattle(kPatience);
        game.Run(1);
        ThePlayer().SetIsReady(false);
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
    }

    void Host()
    {
        Settle();
        MatchmakerClient& lobbies = *MatchmakerClient::self;
        lobbies.ConnectAndCreateLobby();
        Until([&] { return lobbies.IsInLobby(); }, "the lobby");
        mNotes.Write("lobby");
        Until([&] { return lobbies.GetLobbySlotsNames().value()[1].has_value(); }, "a guest");
        lobbies.StartLobbyMatch();
        AwaitStart();
    }

    void Join()
    {
        Settle();
        UntilNote("lobby");
        MatchmakerClient::self->ConnectAndJoin(kHost);
        AwaitStart();
    }

    void AwaitBattle(int boss = kBoss)
    {
        const auto stands = [] {
            int heroes = 0;
            PlayerMan::self->CallPlayers([&](Player& player) {
                heroes += player.IsLoaded() ? static_cast<int>(player.SpawnedHeroes().size()) : 0;
            });
            return !HostsBattle() && NetState::self && NetState::self->MatchStarted() && Boss() && Boss()->IsLoaded() &&
                   heroes == PlayerMan::kTeamMax * Player::kTeamSize;
        };
        Until(stands, "the boss and all four teams");
        EXPECT_EQ(Boss()->DBId(), boss);
    }

    /// Taps the boss until a popup ends the battle.
    void Fight(const std::function<void()>& afterEachTap = [] {})
    {
        const auto isOver = [&] {
            if (UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
                return true;
            game.Tap(Vec2(360, 640));
            afterEachTap();
            return false;
        };
        game.WaitUntil(isOver, kPatience / 4, "the end of the battle");
    }

    void Collect()
    {
        if (NetMan::LocalPlayer() && NetMan::LocalPlayer()->IsMatchOwner())
            game.Tap("RewardSelection/BG/SelectBut");
        Close("TeamBattleFanfare");
    }

    /// Closes the result once the server has hung up.
    void Close(const std::string& result)
    {
        game.Wait(result, kPatience);
        Until([] { return !NetMan::self->IsClientConnected(); }, "the server to hang up");
        game.Run(1);
        Shot("result");
        game.Tap(result + "/OKBut");
        ExpectBackHome();
    }

    void LeaveDeadServer()
    {
        Until([] { return !NetMan::self->IsClientActive(); }, "the last attempt to reconnect");
        game.Tap("Connecting/DisconnectBut");
        ExpectBackHome();
    }

    void ExpectBackHome()
    {
        Until([] { return !IsInMatch() && World::self->IsSceneLoaded() && Boss() && Boss()->IsLoaded(); },
              "single play");
        EXPECT_EQ(Level::self->Round(), mRound);
        EXPECT_GE(ThePlayer().Gold(), mGold);
        EXPECT_LT(ThePlayer().Gold(), mGold * 1.01);
        EXPECT_EQ(ThePlayer().GetHero(0)->CharLevel(), mHeroLevel);
        EXPECT_EQ(TheAccount().mPort, 0);
        game.Run(1);
        EXPECT_EQ(UnitMan::self->Count(Unit::kType::Player), Player::kTeamSize);
        Shot("home");
    }

    /// Notes single play's state and the match key as the game turns to the match.
    void AwaitStart()
    {
        Until(IsInMatch, "the match");
        const NetBytes& key = NetMan::self->MatchKey();
        mNotes.Write(mName + "-key", std::string(key.begin(), key.end()));
        mRound = Level::self->Round();
        mGold = ThePlayer().Gold();
        mHeroLevel = ThePlayer().GetRoster()->GetSelectedTeam()->GetHero(0)->Level();
    }

    void Shot(const std::string& moment)
    {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        game.Shot(Resources::ContentFolder().parent_path() / "shots" / test / Format("{0}-{1}.png", mName, moment));
    }

    static Enemy* Boss() { return Level::self->EnemyUnit(); }

    tools::Driver game;

private:
    const Notes& mNotes;
    const std::string mName;
    int mRound = 0;
    double mGold = 0;
    int mHeroLevel = 0;
};

struct Odds {
    int heroLevel;
    int bossLevel;
    int boss = kBoss;
};

class TeamBattle : public testing::Test {
protected:
    /// The bosses grow with the teams' speed, so the match is won soon after its timer also on a slow machine.
    static constexpr Odds kEasyStart{.heroLevel = 60, .bossLevel = 1};

    /// Forks a client, which starts its game when the note `cue` appears. Must come before the backend's threads.
    pid_t AddClient(const std::string& name, const std::function<void(Client&)>& play, std::string cue = {})
    {
        return mClients.emplace_back(ForkProcess(notes, name, [&] {
            notes.Read(cue.empty() ? name + "/settings.json" : cue);
            Client client(notes, name);
            try {
                play(client);
            } catch (const std::exception&) {
                client.Shot("failure");
                throw;
            }
        }));
    }

    void StartBackend(Odds odds)
    {
        mBackendLog.emplace();
        setenv("PELORIN_VERBOSE", "1", 1); // The match server logs all it has to say.
        Time::SetUtcNow(notes.noon);
        servers.emplace(backend::Options{notes.folder / "backend", Resources::ContentFolder() / "server"});
        // The same boss whatever the day, since the length of a match depends on it.
        platform::sqlite::Connection(notes.folder / "backend" / "design.sqlite",
                                     platform::sqlite::OpenMode::ReadWriteCreate)
            .Execute("UPDATE multiplayer_boss_schedule SET resource_id = ?;", {odds.boss});
        servers->OnNewAccount([odds](backend::Account& account, backend::Clubs& clubs) {
            backend::PastTheTutorial(account);
            JoinClub(clubs, account, "Larks");
            account.round = 3 + 10 * static_cast<int>(account.id);
            account.gold = 1e9 * account.id;
            account.tickets = account.TicketCap();
            account.lastLoginReward = Time::UtcNow().UnixSeconds();
            for (auto& entry : account.heroes)
                entry.second.level = entry.second.highestLevel = odds.heroLevel + 2 * (account.id == kGuest);
            account.topics["bossLevels"][std::to_string(odds.boss)] = odds.bossLevel;
        });
        // One after the other, so that the host gets the first account.
        servers->OnNewAccount([this](backend::Account&) { notes.Write("account"); });
        servers->WriteClientSettings(notes.folder / "host");
        notes.Read("account");
        servers->WriteClientSettings(notes.folder / "guest");
    }

    void Kill(pid_t client)
    {
        kill(client, SIGKILL);
        waitpid(client, nullptr, 0);
        std::erase(mClients, client);
    }

    /// Waits for the clients to finish their parts, and for the match server to go.
    void Finish()
    {
        for (const pid_t client : std::exchange(mClients, {})) {
            int status = -1;
            waitpid(client, &status, 0);
            EXPECT_EQ(status, 0) << "a client failed";
        }
        if (!HasFailure())
            Await([&] { return servers->MatchServerProcesses().empty(); }, "the match server to quit");
        if (!HasFailure())
            ExpectNoSecretLogged();
    }

    /// Neither the backend nor the match server logs a token or a match key.
    void ExpectNoSecretLogged() const
    {
        std::vector<std::string> secrets;
        for (const std::string name : {"host", "guest"}) {
            const std::string key = notes.Read(name + "-key");
            std::ranges::copy(SpellingsOf(NetBytes(key.begin(), key.end())), std::back_inserter(secrets));
        }
        for (const std::uint32_t account : {kHost, kGuest})
            secrets.push_back(servers->GetAccount(account).token);
        ASSERT_EQ(secrets.size(), 14u);
        const std::string serverLog = ServerLog();
        for (const std::string& secret : secrets) {
            EXPECT_FALSE(Contains(serverLog, secret)) << "the match server logs " << secret;
            EXPECT_FALSE(mBackendLog->Contains(secret)) << "the backend logs " << secret;
        }
    }

    std::string ServerLog() const
    {
        return ReadFile(notes.folder / "backend" / "matches" / backend::MatchManager::kLogName).value_or("");
    }

    void TearDown() override
    {
        for (const pid_t client : std::vector(mClients))
            Kill(client);
        for (const char* fault : {"[exception]", "[missing]", "Sanitizer", "runtime error"})
            EXPECT_FALSE(Contains(ServerLog(), fault)) << fault;
        if (HasFailure())
            std::cout << "The match server's log:\n" << ServerLog();
    }

    Notes notes;
    std::optional<backend::Backend> servers;

private:
    std::vector<pid_t> mClients;
    std::optional<Transcript> mBackendLog;
};

/// Where a spawned hero is drawn on the screen, in pixels, with y upwards.
struct HeroOnScreen {
    std::string name;
    Vec2 min;
    Vec2 max;
};

/// Every team's heroes, each by the box of its sprite's frame less the frame's clear margin.
inline std::vector<HeroOnScreen> HeroesOnScreen()
{
    // The drawings leave this much of their frames clear on each side.
    constexpr Vec2 kMargin{0.12f, 0.05f};
    std::vector<HeroOnScreen> heroes;
    PlayerMan::self->CallPlayers([&](Player& player) {
        for (const auto& hero : player.SpawnedHeroes()) {
            const Bounds bounds = hero->Transform()->GetInChildren<engine::SpriteRenderer>()->GetBounds();
            const Vec2 a(engine::Camera::Main()->WorldToScreenPoint(bounds.Min()));
            const Vec2 b(engine::Camera::Main()->WorldToScreenPoint(bounds.Max()));
            const Vec2 inset = glm::abs(b - a) * kMargin;
            heroes.push_back({Format("team {0} slot {1}", player.GetLocalTeamIndex() + 1, hero->HeroIndex() + 1),
                              glm::min(a, b) + inset, glm::max(a, b) - inset});
        }
    });
    return heroes;
}

/// No hero of the four teams stands over another, and each stands on the screen.
inline void ExpectHeroesStandApart()
{
    const std::vector<HeroOnScreen> heroes = HeroesOnScreen();
    EXPECT_EQ(heroes.size(), std::size_t{PlayerMan::kTeamMax * Player::kTeamSize});
    for (auto one = heroes.begin(); one != heroes.end(); ++one) {
        EXPECT_TRUE(one->min.x >= 0 && one->max.x <= engine::Screen::kWidth) << one->name << " leaves the screen";
        for (auto other = std::next(one); other != heroes.end(); ++other) {
            const Vec2 overlap = glm::min(one->max, other->max) - glm::max(one->min, other->min);
            EXPECT_FALSE(overlap.x > 0 && overlap.y > 0) << one->name << " stands over " << other->name;
        }
    }
}

/// As "hero:count ...". A new account has none.
inline std::string Soulstones(const std::map<int, int>& stones)
{
    std::string text;
    for (const auto& [hero, count] : stones)
        text += count > 0 ? Format("{0}:{1} ", hero, count) : "";
    return text;
}

inline std::string ClientSoulstones()
{
    std::map<int, int> stones;
    for (int id = 0; id < 100; ++id) {
        if (const RosterHero* hero = ThePlayer().GetRoster()->FindHero(id))
            stones[id] = hero->SoulStones();
    }
    return Soulstones(stones);
}

} // namespace teamplay
