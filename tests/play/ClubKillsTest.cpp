// Two club members, each in a process of their own, and the backend in a third, killed at random moments while the
// members buy gem bundles for each other, put soulstones up at auction and bid on each other's auctions, start a boss
// match from a club lobby and fight it, and while their auctions end, all by touch. After every restart each member's
// game shows what the server holds, and the server holds every purchase that the store charged, granted once to the
// buyer and once to the clubmate, and paid for every match it settled once.

#include "app/GameSave.h"
#include "backend/Account.h"
#include "backend/Backend.h"
#include "backend/Realm.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/Enemy.h"
#include "clubs/Auction.h"
#include "clubs/AuctionsManager.h"
#include "content/design/GameValues.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "platform/Preferences.h"
#include "platform/sqlite/Connection.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "profile/UserData.h"
#include "screens/shop/ShopPanel.h"
#include "tests/play/Lives.h"
#include "tests/play/ProcessNotes.h"
#include "tests/support/Dice.h"
#include "ui/UIMan.h"

#include <csignal>
#include <random>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace json = engine::json;
using namespace std::chrono_literals;

constexpr int kGems = 1000;
constexpr int kBundleGems = 550;
/// The hero whose soulstones the members trade, and what each has of them at first.
constexpr int kHero = 9;
constexpr int kSoulstones = 40;
/// Club VIP points of level 5, which opens the auctions.
constexpr int kAuctionVipPoints = 31500;
/// More than the daily refill fills up to, so that only the matches that the server settles change them.
constexpr int kTickets = 100;
/// The boss of every day, whom heroes of this level beat soon after the match's timer.
constexpr int kBoss = 37;
constexpr int kHeroLevel = 60;
/// As long as an auction runs, and a minute more.
constexpr std::int64_t kAuctionEnds = 6 * 3600 + 60;
constexpr const char* kMembers[] = {"owner", "mate"};
constexpr std::uint32_t kOwner = 1;

/// What a round is about: the members trade, or their auctions end while they trade, or they play a match from a club
/// lobby.
enum class Kind { Trade, End, Lobby };
constexpr const char* kKinds[] = {"trade", "end", "lobby"};

DateTime MachineNow()
{
    return DateTime::FromUnixSeconds(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
}

/// How far the test has moved the clocks on, in seconds: the backend's, and so every device's.
std::int64_t ClockOffset(const Notes& notes)
{
    return notes.Has("offset") ? std::stoll(notes.Read("offset")) : 0;
}

/// The account's gems, soulstones by hero, auction points, the points withheld until the owner has seen an auction's
/// end, the running auction it owns, the bids it leads with, its tickets and club, as the game or the server has them.
struct View {
    int gems = 0;
    std::map<int, int> soulstones;
    int auctionPoints = 0;
    int withheld = 0;
    std::string ownAuction;
    std::map<std::string, int> leads;
    int tickets = 0;
    std::string club;
    int rank = 0;

    Json ToJson() const
    {
        Json stones = Json::object();
        for (const auto& [hero, count] : soulstones) {
            if (count != 0)
                stones[std::to_string(hero)] = count;
        }
        return {{"gems", gems},         {"soulstones", stones}, {"auction_points", auctionPoints},
                {"withheld", withheld}, {"own", ownAuction},    {"leads", leads},
                {"tickets", tickets},   {"club", club},         {"rank", rank}};
    }
};

Json GameView()
{
    View view{.gems = TheAccount().Gems(),
              .auctionPoints = TheAccount().AuctionPoints(),
              .withheld = Quorvane::Auctions::AuctionsManager::self->mAuctionPointsWithheld,
              .tickets = TheAccount().Tickets(),
              .club = TheAccount().GuildID().value_or(""),
              .rank = TheAccount().GuildRank()};
    for (const RosterHero* hero : ThePlayer().GetRoster()->HeroList())
        view.soulstones[hero->Id()] = hero->SoulStones();
    if (const UserData::AuctionPtr own = TheAccount().GetOwnedAuction(); own && !own->mIsFinished)
        view.ownAuction = own->mAuctionId;
    // The bids that lead on auctions that still run, as the auctions tab tells them: the list holds the highest bid.
    for (const UserData::AuctionPtr& auction : TheAccount().AuctionList()) {
        const UserData::AuctionPtr active = TheAccount().GetActiveAuction(auction->mAuctionId);
        if (active && auction->mUserId != GameValues::self->m_UserID && active->mLastBid > 0 &&
            active->mLastBid == auction->mBidQuantity)
            view.leads[auction->mAuctionId] = active->mLastBid;
    }
    return view.ToJson();
}

/// The transactions that the desktop store has charged and not yet seen completed, in a client's home.
std::vector<std::string> Unfinished(const std::filesystem::path& home)
{
    std::vector<std::string> ids;
    const Json file = json::Parse(engine::ReadFile(home / "test-store.json").value_or("{}")).value_or(Json::object());
    for (const auto& entry : file.items())
        ids.push_back(entry.key());
    return ids;
}

bool IsInLobby()
{
    return MatchmakerClient::self && MatchmakerClient::self->IsInLobby();
}

/// One member's game. It trades with the clubmate, or plays a match with it, until told to settle, then reports what
/// it shows.
class Member {
public:
    Member(const Notes& notes, const std::string& name)
        : mNotes(notes), mName(name), mHome(notes.folder / name),
          game({.home = mHome,
                .now = MachineNow().AddSeconds(static_cast<double>(ClockOffset(notes))),
                .ownBackend = false,
                .realTime = true})
    {
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        platform::Preferences::SetString("DoNotShowSalesPopupDate", "9999-01-01");
        game.WaitForBattle(kPatience);
    }

    void Live(std::uint32_t seed)
    {
        std::mt19937 dice(seed);
        for (mRound = std::stoi(mNotes.Read("round"));; ++mRound) {
            const std::string kind = mNotes.Read(Format("act-{0}", mRound));
            if (kind == kKinds[static_cast<int>(Kind::Lobby)] && !RoundIsOver())
                PlayALobby();
            while (!RoundIsOver()) {
                if (kind == kKinds[static_cast<int>(Kind::Lobby)])
                    game.Run(0.5);
                else
                    Act(dice);
            }
            Settle();
            // The clubmate's last gift may still be on its way.
            mNotes.Write(Format("settled-{0}-{1}", mRound, mName));
            for (const char* member : kMembers)
                mNotes.Read(Format("settled-{0}-{1}", mRound, member));
            Settle();
            mNotes.Write(Format("view-{0}-{1}", mRound, mName), json::Dump(GameView()));
        }
    }

private:
    bool RoundIsOver() const { return mNotes.Has(Format("settle-{0}", mRound)); }

    /// A match plays on without a member who has left it or been killed, and may take the owner's ticket after that
    /// member has looked. The members wait for its end, so that the server's accounts are read as they stay.
    bool MatchesUnderWay() const { return mNotes.Read("matches") != "0"; }

    void Act(std::mt19937& dice)
    {
        try {
            const bool inClub = TheAccount().GuildMembersSorted().size() == 2;
            switch (std::uniform_int_distribution(0, 5)(dice)) {
            case 0:
                if (inClub)
                    BuyForTheClubmate();
                break;
            case 1:
            case 2:
            case 3:
                if (inClub)
                    TradeAtTheAuctions(dice);
                break;
            default: break;
            }
            game.Run(std::uniform_real_distribution(0.2, 2.0)(dice));
        } catch (const tools::StepFailed& error) {
            // The backend may have died under the purchase or bid: its error is closed, and the player goes on.
            std::cout << mName << " gave up: " << error.what() << std::endl;
        }
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
        CloseScreens();
    }

    // Club lobbies

    /// Waits until the condition holds, or throws once the round is over or the wait too long.
    void Until(const std::function<bool()>& condition, std::string_view what, double seconds = 120)
    {
        game.WaitUntil([&] { return condition() || RoundIsOver(); }, seconds, what);
        if (!condition())
            throw tools::StepFailed(Format("the round ended before {0}", what));
    }

    void Phase(const std::string& phase) const { mNotes.Write(Format("lobby-{0}-{1}", mRound, phase)); }
    bool HasPhase(const std::string& phase) const { return mNotes.Has(Format("lobby-{0}-{1}", mRound, phase)); }

    /// The owner opens a lobby on the club's Play view and starts it once the mate sits in it; the mate joins it
    /// there. Both fight the boss and collect their rewards.
    void PlayALobby()
    {
        try {
            OpenThePlayView();
            if (mName == kMembers[0])
                OpenAndStart();
            else
                Join();
            PlayTheMatch();
        } catch (const tools::StepFailed& error) {
            std::cout << mName << " left the lobby: " << error.what() << std::endl;
        }
        Phase("over-" + mName);
    }

    void OpenThePlayView()
    {
        game.Tap("ClubBut");
        game.Wait("PlayTabTest/Boss/Info/TicketButBG/TicketBut", 10);
        game.Tap("SocialPanel/Tabs/btnSocial");
        game.Run(0.5);
    }

    void OpenAndStart()
    {
        game.Tap("TicketBut");
        Until(IsInLobby, "the lobby");
        Phase("open");
        // The lobby goes with the backend, if that is killed meanwhile.
        const auto seated = [] {
            const auto slots = MatchmakerClient::self->GetLobbySlotsNames();
            return slots && (*slots)[1].has_value();
        };
        Until([&] { return seated() || !IsInLobby(); }, "the mate");
        if (!seated())
            throw tools::StepFailed("the lobby closed before the mate came");
        game.Run(0.5);
        // Noted before the press, since the start may reach the matchmaker before a kill.
        Phase("start");
        game.Tap("TicketBut");
        Until(IsInMatch, "the match");
    }

    void Join()
    {
        Until([this] { return HasPhase("open"); }, "the owner's lobby");
        const std::string row = Format("GLG/Lobby{0}", kOwner);
        Until([&] { return game.IsShown(row + "/BG/JoinBut"); }, "the lobby's row", 20);
        game.Tap(row + "/BG/JoinBut");
        Until(IsInLobby, "a seat");
        Phase("joined");
        game.Tap("SocialPanel/CloseBut/But");
        Until(IsInMatch, "the match");
    }

    void PlayTheMatch()
    {
        Phase("match-" + mName);
        if (UIMan::self->OverlayState() == UIMan::kState::Social)
            game.Tap("SocialPanel/CloseBut/But");
        Until(
            [this] {
                if (IsInMatch() && !UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
                    game.Tap(Vec2(360, 640));
                return ShowsResult() || !IsInMatch();
            },
            "the end of the match", 240);
        if (!ShowsResult())
            return;
        // The result comes with the reward that the server granted.
        Phase("rewarded-" + mName);
        Until([this] { return !TowardsSinglePlay(); }, "single play");
        Phase("home-" + mName);
    }

    bool ShowsResult() const { return game.IsShown("TeamBattleFanfare/OKBut") || game.IsShown("MPLossFanfare/OKBut"); }

    /// One step out of a lobby or a match and back to single play, and true while there is more to do. A match that
    /// still runs is fought to its end.
    bool TowardsSinglePlay()
    {
        const auto tapIfShown = [this](std::string_view path) {
            if (!game.IsShown(path))
                return false;
            try {
                game.Tap(path);
            } catch (const tools::StepFailed&) {
                // Still coming in: the next step taps it.
            }
            return true;
        };
        // A request that the backend's death cut off, or the matchmaker's refusal.
        if (game.IsShown("Error/OK")) {
            std::cout << mName << " closes an error: " << game.TextOf("Error/Text") << std::endl;
            return tapIfShown("Error/OK");
        }
        if (tapIfShown("RewardSelection/BG/SelectBut"))
            return true;
        if (!NetMan::self->IsClientConnected() &&
            (tapIfShown("TeamBattleFanfare/OKBut") || tapIfShown("MPLossFanfare/OKBut")))
            return true;
        if (tapIfShown("Connecting/DisconnectBut"))
            return true;
        if (IsInMatch()) {
            if (!UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
                game.Tap(Vec2(360, 640));
            return true;
        }
        if (IsInLobby()) {
            MatchmakerClient::self->LeaveLobby();
            return true;
        }
        return !World::self->IsSceneLoaded() || !Level::self->EnemyUnit() || !Level::self->EnemyUnit()->IsLoaded();
    }

    // Trading

    /// Puts one soulstone up at auction while the member may, or else outbids the clubmate's auction by one. The
    /// auction chest is left alone: its gems would hide a bundle granted twice.
    void TradeAtTheAuctions(std::mt19937& dice)
    {
        OpenTheAuctions();
        const std::string cards = "Bottom/Scroll/Viewport/Content/";
        const UserData::AuctionPtr theirs = ClubmatesAuction();
        if (game.IsShown("Top/Creation/CreateBut") && (!theirs || std::uniform_int_distribution(0, 1)(dice) == 0)) {
            game.Tap("Top/Creation/CreateBut");
            game.Tap(Format("CreateScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
            game.Tap("CreateScreen/Bid/HeroDetails/ConfirmBut");
        } else if (theirs && theirs->mBidQuantity + 1 < theirs->mQuantity * 10) {
            game.Tap(cards + theirs->mAuctionId + "/BidBut");
            game.Wait("AuctionTab/BidScreen", 2);
            for (int stone = 0; stone <= theirs->mBidQuantity; ++stone)
                game.Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
            game.Tap("BidScreen/Cards/MyBid/ConfirmBut");
        }
        game.Run(1);
    }

    void OpenTheAuctions()
    {
        game.Tap("ClubBut");
        game.Tap("SocialPanel/Tabs/btnAuctions");
        game.Run(0.5);
    }

    /// Looks at the auctions, and the owner sees the end of its auction, which releases the points that it earned.
    void LookAtTheAuctions()
    {
        try {
            if (UIMan::self->OverlayState() != UIMan::kState::Social)
                OpenTheAuctions();
            game.Run(1);
            if (HasEndedOwnAuction())
                game.Tap("Top/PlayerAuction/ConfirmBut");
            game.Run(0.5);
        } catch (const tools::StepFailed& error) {
            std::cout << mName << " could not confirm: " << error.what() << std::endl;
        }
    }

    static bool HasEndedOwnAuction()
    {
        const UserData::AuctionPtr own = TheAccount().GetOwnedAuction();
        return own && own->mIsFinished;
    }

    static UserData::AuctionPtr ClubmatesAuction()
    {
        for (const UserData::AuctionPtr& auction : TheAccount().AuctionList()) {
            if (auction->mUserId != GameValues::self->m_UserID && !auction->mIsFinished)
                return auction;
        }
        return nullptr;
    }

    void BuyForTheClubmate()
    {
        game.Tap("MenuBut");
        game.Tap("MenuArea/Store");
        game.WaitUntil([] { return ShopPanel::self && ShopPanel::self->State() == ShopPanel::kState::Full; }, 5,
                       "the shop");
        game.Tap("btnGems");
        game.Tap("GemsTab/3");
        game.Tap("IAP(Clone)/BG/YesBut");
        // Pressed frame by frame, so that the charge is seen at once, in the store's file or in the game's save.
        game.Wait("StoreSheet/Sheet/BuyBut");
        game.Run(0.5);
        const Vec2 point = game.PointOf(*game.Find("StoreSheet/Sheet/BuyBut"));
        game.Press(point);
        game.Step();
        game.Release(point);
        // Charged as the sheet closes: a kill from then on must not lose it.
        for (int frame = 0; frame < 30; ++frame) {
            game.Step();
            std::vector<std::string> charged = Unfinished(mHome);
            for (const GameSave::PendingTransaction& pending : GameSave::Load().mTransactions) {
                if (!pending.mId.empty())
                    charged.push_back(pending.mId);
            }
            for (const std::string& id : charged)
                mNotes.Write(Format("charged-{0}-{1}", mName, id));
            if (!charged.empty())
                break;
        }
        game.Run(1);
    }

    /// The purchases that the game keeps as paid and not yet granted. One that the store never charged, which a kill
    /// between the card and the payment leaves behind, holds no money.
    static std::vector<GameSave::PendingTransaction> Charged()
    {
        std::vector<GameSave::PendingTransaction> charged = GameSave::Load().mTransactions;
        std::erase_if(charged, [](const auto& pending) { return pending.mId.empty(); });
        return charged;
    }

    void CloseScreens()
    {
        try {
            if (ShopPanel::self)
                game.Tap("ShopPanel/CloseBut/But");
        } catch (const tools::StepFailed&) {
            // Still sliding in or out, or under a popup: the next turn closes it.
        }
        try {
            if (UIMan::self->OverlayState() == UIMan::kState::Social)
                game.Tap("SocialPanel/CloseBut/But");
        } catch (const tools::StepFailed&) {
            // A bid or an auction that the server refused leaves its screen over the button.
            UIMan::self->SetOverlayState(UIMan::kState::None);
        }
    }

    /// Lets every purchase and report reach the server, comes back from any match, sees the end of its own auction,
    /// and checks in.
    void Settle()
    {
        const auto settled = [this] {
            return !MatchesUnderWay() && MessageClient::self->Connected() && !MessageClient::self->AwaitsLogin() &&
                   WebAPI::self->IsIdle() && Charged().empty() && Unfinished(mHome).empty() && !ShopPanel::self &&
                   !IsInMatch() && !IsInLobby() && TheAccount().HasAuctions() && !HasEndedOwnAuction() &&
                   UIMan::self->OverlayState() == UIMan::kState::None;
        };
        for (int tries = 0; !settled(); ++tries) {
            if (tries > 1200) {
                throw tools::StepFailed(Format(
                    "the game does not settle: connected {0}, logging in {1}, requests idle {2}, game's pending "
                    "purchases {3}, store's {4}, shop open {5}, screen {6}, in a match {7}, in a lobby {8}, "
                    "an ended auction unseen {9}, matches on the server {10}",
                    MessageClient::self->Connected(), MessageClient::self->AwaitsLogin(), WebAPI::self->IsIdle(),
                    GameSave::Load().mTransactions.size(), Unfinished(mHome).size(), static_cast<bool>(ShopPanel::self),
                    UIMan::self->OverlayState(), IsInMatch(), IsInLobby(), HasEndedOwnAuction(), MatchesUnderWay()));
            }
            if (!TowardsSinglePlay()) {
                UIMan::self->ClearMenuPopups();
                UIMan::self->ClearRewardPopups(0);
                // The club screen asks for the auctions once a run, as a player who looks at them sees them.
                if (HasEndedOwnAuction() || !TheAccount().HasAuctions())
                    LookAtTheAuctions();
                CloseScreens();
            }
            game.Run(0.2);
        }
        bool checkedIn = false;
        TheAccount().Save([&](const WebRequest* checkin) { checkedIn = !checkin || checkin->IsOK(); });
        game.WaitUntil([&] { return checkedIn; }, 30, "the check-in");
        // The clubmate's gifts that the server has pushed meanwhile.
        game.Run(1);
    }

    const Notes& mNotes;
    std::string mName;
    std::filesystem::path mHome;
    int mRound = 0;

public:
    tools::Driver game;
};

/// A row of the records that the backend's servers share.
struct SharedRow {
    static constexpr std::string_view kTable = "shared";

    std::string Record;

    platform::sqlite::Columns Map() { return {{"record", Record}}; }
};

class ClubKills : public testing::Test {
protected:
    ~ClubKills() override
    {
        for (const auto& [name, process] : mProcesses) {
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
        }
    }

    /// Starts a process that runs `life` and is killed, or fails the test when it ends by itself.
    void Spawn(const std::string& name, const std::function<void()>& life)
    {
        const pid_t child = ForkProcess(notes, name, [&] {
            life();
            ADD_FAILURE() << name << " ended by itself";
        });
        ASSERT_GE(child, 0);
        mProcesses[name] = child;
    }

    void Kill(const std::string& name)
    {
        ASSERT_TRUE(KillAndReap(mProcesses.at(name))) << name;
        mProcesses.erase(name);
        ++kills;
    }

    void StartBackend()
    {
        Spawn("backend", [this] {
            // The backend's clock is the machine's, moved on as far as the test has moved it.
            std::int64_t offset = ClockOffset(notes);
            Time::SetUtcNow(MachineNow().AddSeconds(static_cast<double>(offset)));
            backend::Backend servers({notes.folder / "backend", Resources::ContentFolder() / "server"});
            // The same boss every day, since the length of a match depends on it.
            platform::sqlite::Connection(notes.folder / "backend" / "design.sqlite",
                                         platform::sqlite::OpenMode::ReadWriteCreate)
                .Execute("UPDATE multiplayer_boss_schedule SET resource_id = ?;", {kBoss});
            servers.OnNewAccount([](backend::Account& account) {
                backend::PastTheTutorial(account);
                account.topics.erase("moments");
                account.round = 56;
                account.gems = kGems;
                account.tickets = kTickets;
                account.soulstones[kHero] = kSoulstones;
                for (auto& [id, hero] : account.heroes)
                    hero.level = hero.highestLevel = kHeroLevel;
                account.topics["bossLevels"][std::to_string(kBoss)] = 1;
                // Not due again however far the clock moves: its gems would hide a bundle granted twice.
                account.lastLoginReward = Time::UtcNow().AddDays(30).UnixSeconds();
            });
            for (const char* member : kMembers)
                servers.WriteClientSettings(notes.folder / member);
            for (;;) {
                // Once both have come, the first founds a club that the second is in.
                bool founded = false;
                servers.EditRealm([&founded](backend::Realm& realm) {
                    auto owner = realm.accounts.Find(1);
                    auto mate = realm.accounts.Find(2);
                    if (!owner || !mate || realm.clubs.MembershipOf(1))
                        return;
                    const int club = realm.clubs.Create({.name = "Kill Hall", .vipPoints = kAuctionVipPoints}, *owner);
                    realm.clubs.Join(club, *mate, backend::ClubRank::Member);
                    realm.accounts.Save(*owner);
                    realm.accounts.Save(*mate);
                    founded = true;
                });
                // Both log in again to hear of it, whatever they had heard before.
                if (founded)
                    servers.DropConnections();
                notes.Write("matches", std::to_string(servers.MatchesUnderWay()));
                notes.Write("backend-up");
                std::this_thread::sleep_for(100ms);
                const std::int64_t jumped = ClockOffset(notes) - std::exchange(offset, ClockOffset(notes));
                // Moved on, never back, so that the real clock moves with it.
                const double behind =
                    (MachineNow().AddSeconds(static_cast<double>(offset)) - Time::UtcNow()).TotalSeconds();
                if (behind > 0)
                    Time::Advance(behind);
                if (jumped > 0)
                    std::cout << Format("The backend's clock moves on by {0} s\n", jumped) << std::flush;
            }
        });
    }

    void StartMember(int index, int round)
    {
        const std::string name = kMembers[index];
        Spawn(name, [this, name, index, round] {
            Member member(notes, name);
            notes.Write(name + "-in");
            member.game.WaitUntil([] { return TheAccount().GuildMembersSorted().size() == 2; }, kPatience, "the club");
            notes.Write(name + "-up");
            member.Live(seed + static_cast<std::uint32_t>(round * 2 + index));
        });
    }

    void Down(int victim, int round)
    {
        std::cout << Format("Round {0}: the {1} is killed\n", round, victim == 2 ? "backend" : kMembers[victim])
                  << std::flush;
        if (victim == 2)
            return Kill("backend");
        Kill(kMembers[victim]);
        for (const std::string& id : Unfinished(notes.folder / kMembers[victim]))
            charged[victim].insert(id);
    }

    void Up(int victim, int round)
    {
        if (victim == 2)
            return StartBackend();
        std::filesystem::remove(notes.folder / "round");
        notes.Write("round", std::to_string(round));
        StartMember(victim, round);
    }

    /// Every device's clock and the backend's move on past the end of the auctions that run.
    void MoveTheClocksOn()
    {
        notes.Write("offset", std::to_string(ClockOffset(notes) + kAuctionEnds));
        ++clockMoves;
    }

    /// Waits until one of the notes appears, for a while at most.
    bool AwaitAnyOf(const std::vector<std::string>& names, std::chrono::seconds patience) const
    {
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (std::ranges::any_of(names, [this](const std::string& name) { return notes.Has(name); }))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::vector<std::string> NotesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(notes.folder.Path())) {
            if (const std::string name = entry.path().filename().string(); name.starts_with(prefix))
                names.push_back(name.substr(prefix.size()));
        }
        return names;
    }

    void Play(Kind kind, int round, std::mt19937& dice)
    {
        const auto pause = [&dice](int least, int most) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(least, most)(dice)));
        };
        const int victim = std::uniform_int_distribution(0, 2)(dice);
        switch (kind) {
        case Kind::Trade:
            pause(500, 8000);
            Down(victim, round);
            Up(victim, round);
            break;
        case Kind::Lobby: {
            // Around the lobby's opening, the seat, the start, the match, its reward or the way home.
            static const std::vector<std::string> phases = {"open",          "joined",     "start",
                                                            "match-owner",   "match-mate", "rewarded-owner",
                                                            "rewarded-mate", "home-owner", "home-mate"};
            const std::string phase = phases[std::uniform_int_distribution<std::size_t>(0, phases.size() - 1)(dice)];
            const std::string lobby = Format("lobby-{0}-", round);
            AwaitAnyOf({lobby + phase, lobby + "over-owner", lobby + "over-mate"}, 300s);
            std::cout << Format("Round {0}: a lobby, killed at {1}\n", round, phase);
            pause(0, 2500);
            Down(victim, round);
            Up(victim, round);
            break;
        }
        case Kind::End: {
            // Long enough for some more auctions and bids.
            pause(3000, 12000);
            // The players come back after the end of the auctions: each is killed right before it or right after,
            // and so is the backend now and then.
            std::vector<int> victims = {0, 1};
            if (std::uniform_int_distribution(0, 1)(dice) == 0)
                victims.push_back(2);
            std::ranges::shuffle(victims, dice);
            const auto beforeTheEnd = std::uniform_int_distribution<std::size_t>(0, victims.size())(dice);
            for (std::size_t index = 0; index <= victims.size(); ++index) {
                if (index == beforeTheEnd)
                    MoveTheClocksOn();
                if (index == victims.size())
                    break;
                pause(0, 800);
                Down(victims[index], round);
            }
            for (const int each : victims)
                Up(each, round);
            break;
        }
        }
    }

    /// What the server holds of each member, read while the backend is down.
    std::map<std::string, View> ServerViews(const std::string& club)
    {
        backend::Accounts accounts(notes.folder / "backend/accounts.sqlite");
        const auto record =
            accounts.Database().QueryFirst<SharedRow>("SELECT record FROM shared WHERE name = 'auctions';");
        const Json auctions = record ? json::Parse(record->Record).value_or(Json::object()) : Json::object();
        std::map<std::string, View> views;
        for (const std::uint32_t id : {1u, 2u}) {
            const backend::Account account = accounts.Find(id).value();
            View view{.gems = account.gems,
                      .soulstones = account.soulstones,
                      .auctionPoints = account.auctionPoints,
                      .tickets = account.tickets,
                      .club = club,
                      .rank = id == kOwner ? 3 : 1};
            for (const Json& auction : json::Array(auctions, "running")) {
                const std::string auctionId = json::String(auction, "id");
                if (json::Long(auction, "owner") == id)
                    view.ownAuction = auctionId;
                if (json::Long(auction, "bidder") == id)
                    view.leads[auctionId] = json::Int(auction, "bid");
            }
            views[kMembers[id - 1]] = view;
            servers[kMembers[id - 1]] = account;
        }
        return views;
    }

    /// Every charge was granted, each once to the buyer and once to the clubmate, however often it was sent.
    void ExpectEveryChargeGrantedOnce(int round)
    {
        std::size_t granted = 0;
        for (int index = 0; index < 2; ++index) {
            for (const std::string& id : NotesStartingWith(Format("charged-{0}-", kMembers[index])))
                charged[index].insert(id);
            const Json& transactions =
                json::Object(json::Object(servers.at(kMembers[index]).topics, "store"), "transactions");
            for (const std::string& id : charged[index])
                EXPECT_TRUE(json::Has(transactions, id)) << kMembers[index] << " paid for " << id << ", never granted";
            granted += transactions.size();
        }
        bought = granted;
        for (const auto& [name, account] : servers)
            EXPECT_EQ(account.gems, kGems + kBundleGems * static_cast<int>(granted)) << name << ", round " << round;
    }

    /// The server settled each match once at most, and every match whose result a member saw: each settlement takes
    /// the owner's ticket along with paying both.
    void ExpectEveryMatchSettledOnce(int round)
    {
        const int settled = kTickets - servers.at("owner").tickets;
        int seen = 0;
        starts = 0;
        for (int past = 0; past <= round; ++past) {
            const std::string lobby = Format("lobby-{0}-", past);
            starts += notes.Has(lobby + "start");
            seen += notes.Has(lobby + "rewarded-owner") || notes.Has(lobby + "rewarded-mate");
        }
        EXPECT_LE(settled, starts) << "round " << round;
        EXPECT_GE(settled, seen) << "round " << round;
        EXPECT_EQ(servers.at("mate").tickets, kTickets) << "round " << round;
        matches = settled;
    }

    Notes notes;
    /// The dice of the test and of every member's game; PELORIN_SEED replays a run.
    std::uint32_t seed = 0;
    int kills = 0;
    int clockMoves = 0;
    int starts = 0;
    int matches = 0;
    std::size_t bought = 0;
    std::set<std::string> charged[2];
    std::map<std::string, backend::Account> servers;
    std::map<std::string, pid_t> mProcesses;
};

TEST_F(ClubKills, EachMemberShowsWhatTheServerHoldsAndEveryChargeAndMatchIsGrantedOnce)
{
    const int rounds = KillCount(6);
    seed = DiceSeed();
    std::mt19937 dice(seed);

    notes.Write("round", "0");
    StartBackend();
    notes.Read("backend-up");
    // The owner's account comes first.
    StartMember(0, 0);
    notes.Read("owner-in");
    StartMember(1, 0);
    notes.Read("owner-up");
    notes.Read("mate-up");

    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        // Each kind in turn: the auctions that end are those of the rounds before.
        const auto kind = static_cast<Kind>(round % 3);
        notes.Write(Format("act-{0}", round), kKinds[static_cast<int>(kind)]);
        Play(kind, round, dice);
        notes.Write(Format("settle-{0}", round));
        const Json views[] = {json::Parse(notes.Read(Format("view-{0}-owner", round))).value(),
                              json::Parse(notes.Read(Format("view-{0}-mate", round))).value()};
        std::cout << Format("Round {0} ({1}): the owner shows {2}, the mate {3}\n", round,
                            kKinds[static_cast<int>(kind)], json::Dump(views[0]), json::Dump(views[1]));
        // The backend goes down too, so that its accounts can be read as they stand.
        Kill("backend");
        const std::string club = json::String(views[0], "club");
        EXPECT_FALSE(club.empty());
        const auto server = ServerViews(club);
        EXPECT_EQ(views[0], server.at("owner").ToJson()) << "round " << round;
        EXPECT_EQ(views[1], server.at("mate").ToJson()) << "round " << round;
        ExpectEveryChargeGrantedOnce(round);
        ExpectEveryMatchSettledOnce(round);
        StartBackend();
    }
    std::cout << Format("{0} kills over {1} rounds; {2} bundles seen charged, {3} granted; {4} matches started, {5} "
                        "settled; the clocks moved on {6} times\n",
                        kills, rounds, charged[0].size() + charged[1].size(), bought, starts, matches, clockMoves);
}

} // namespace
