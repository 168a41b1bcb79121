// Two club members, each in a process of their own, and the backend in a third, killed at random moments while the
// members buy gem bundles for each other, put soulstones up at auction and bid on each other's auctions, all by touch.
// After every restart each member's game shows what the server holds, and the server holds every purchase that the
// store charged, granted once to the buyer and once to the clubmate.

#include "app/GameSave.h"
#include "backend/Account.h"
#include "backend/Backend.h"
#include "backend/Realm.h"
#include "battle/flow/BattleContext.h"
#include "clubs/Auction.h"
#include "content/design/GameValues.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "platform/Preferences.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "profile/UserData.h"
#include "screens/shop/ShopPanel.h"
#include "tests/play/ProcessNotes.h"
#include "ui/UIMan.h"

#include <csignal>
#include <random>
#include <set>
#include <thread>

#include <sys/prctl.h>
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
constexpr const char* kMembers[] = {"owner", "mate"};

/// The account's gems, soulstones by hero, auction points and club, as the game or the server has them.
Json View(int gems, const std::map<int, int>& soulstones, int auctionPoints, const std::string& club, int rank)
{
    Json stones = Json::object();
    for (const auto& [hero, count] : soulstones) {
        if (count != 0)
            stones[std::to_string(hero)] = count;
    }
    return {{"gems", gems}, {"soulstones", stones}, {"auction_points", auctionPoints}, {"club", club}, {"rank", rank}};
}

Json GameView()
{
    std::map<int, int> stones;
    for (const RosterHero* hero : ThePlayer().GetRoster()->HeroList())
        stones[hero->Id()] = hero->SoulStones();
    return View(TheAccount().Gems(), stones, TheAccount().AuctionPoints(), TheAccount().GuildID().value_or(""),
                TheAccount().GuildRank());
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

/// One member's game. It buys bundles for the clubmate until told to settle, then reports what it shows.
class Member {
public:
    Member(const Notes& notes, const std::string& name)
        : mNotes(notes), mName(name), mHome(notes.folder / name),
          game({.home = mHome, .now = Time::UtcNow(), .ownBackend = false, .realTime = true})
    {
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        platform::Preferences::SetString("DoNotShowSalesPopupDate", "9999-01-01");
        game.WaitForBattle(kPatience);
    }

    void Live(std::uint32_t seed)
    {
        std::mt19937 dice(seed);
        for (int round = std::stoi(mNotes.Read("round"));; ++round) {
            mNotes.Read(Format("act-{0}", round));
            while (!mNotes.Has(Format("settle-{0}", round)))
                Act(dice);
            Settle();
            // The clubmate's last gift may still be on its way.
            mNotes.Write(Format("settled-{0}-{1}", round, mName));
            for (const char* member : kMembers)
                mNotes.Read(Format("settled-{0}-{1}", round, member));
            Settle();
            mNotes.Write(Format("view-{0}-{1}", round, mName), json::Dump(GameView()));
        }
    }

private:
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

    /// Puts one soulstone up at auction while the member may, or else outbids the clubmate's auction by one. The
    /// auction chest is left alone: its gems would hide a bundle granted twice.
    void TradeAtTheAuctions(std::mt19937& dice)
    {
        game.Tap("ClubBut");
        game.Tap("SocialPanel/Tabs/btnAuctions");
        game.Run(0.5);
        const std::string cards = "Bottom/Scroll/Viewport/Content/";
        const UserData::AuctionPtr theirs = ClubmatesAuction();
        if (game.IsShown("Top/Creation/CreateBut") && (!theirs || std::uniform_int_distribution(0, 1)(dice) == 0)) {
            game.Tap("Top/Creation/CreateBut");
            game.Tap(Format("CreateScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
            game.Tap("CreateScreen/Bid/HeroDetails/ConfirmBut");
        } else if (theirs && theirs->mBidQuantity < theirs->mQuantity * 10) {
            game.Tap(cards + theirs->mAuctionId + "/BidBut");
            game.Wait("AuctionTab/BidScreen", 2);
            for (int stone = 0; stone <= theirs->mBidQuantity; ++stone)
                game.Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
            game.Tap("BidScreen/Cards/MyBid/ConfirmBut");
        }
        game.Run(1);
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

    /// Lets every purchase and report reach the server, and checks in.
    void Settle()
    {
        const auto settled = [this] {
            return MessageClient::self->Connected() && !MessageClient::self->AwaitsLogin() && WebAPI::self->IsIdle() &&
                   Charged().empty() && Unfinished(mHome).empty() && !ShopPanel::self &&
                   UIMan::self->OverlayState() == UIMan::kState::None;
        };
        for (int tries = 0; !settled(); ++tries) {
            if (tries > 600) {
                throw tools::StepFailed(
                    Format("the game does not settle: connected {0}, logging in {1}, requests idle {2}, game's pending "
                           "purchases {3}, store's {4}, shop open {5}, screen {6}",
                           MessageClient::self->Connected(), MessageClient::self->AwaitsLogin(), WebAPI::self->IsIdle(),
                           GameSave::Load().mTransactions.size(), Unfinished(mHome).size(),
                           static_cast<bool>(ShopPanel::self), UIMan::self->OverlayState()));
            }
            UIMan::self->ClearMenuPopups();
            UIMan::self->ClearRewardPopups(0);
            CloseScreens();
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

public:
    tools::Driver game;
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
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child != 0) {
            mProcesses[name] = child;
            return;
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        try {
            life();
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << ": " << error.what();
        }
        notes.Write("failed");
        std::fflush(nullptr);
        _exit(EXIT_FAILURE);
    }

    void Kill(const std::string& name)
    {
        const pid_t process = mProcesses.at(name);
        kill(process, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(process, &status, 0), process);
        ASSERT_TRUE(testing::KilledBySignal(SIGKILL)(status)) << name << " ended by itself";
        mProcesses.erase(name);
        ++kills;
    }

    void StartBackend()
    {
        Spawn("backend", [this] {
            backend::Backend servers({notes.folder / "backend", Resources::ContentFolder() / "server"});
            servers.OnNewAccount([](backend::Account& account) {
                backend::PastTheTutorial(account);
                account.topics.erase("moments");
                account.round = 56;
                account.gems = kGems;
                account.soulstones[kHero] = kSoulstones;
                account.lastLoginReward = Time::UtcNow().UnixSeconds();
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
                notes.Write("backend-up");
                std::this_thread::sleep_for(100ms);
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
            member.Live(static_cast<std::uint32_t>(round * 2 + index));
        });
    }

    /// What the server holds of each member, read while the backend is down.
    std::map<std::string, backend::Account> ServerAccounts()
    {
        backend::Accounts accounts(notes.folder / "backend/accounts.sqlite");
        return {{"owner", accounts.Find(1).value()}, {"mate", accounts.Find(2).value()}};
    }

    static Json ServerView(const backend::Account& account, const std::string& club, int rank)
    {
        return View(account.gems, account.soulstones, account.auctionPoints, club, rank);
    }

    Notes notes;
    int kills = 0;
    std::map<std::string, pid_t> mProcesses;
};

TEST_F(ClubKills, EachMemberShowsWhatTheServerHoldsAndEveryChargeIsGrantedOnce)
{
    const char* setting = std::getenv("PELORIN_KILLS");
    const int rounds = setting ? std::stoi(setting) : 4;
    std::mt19937 dice(std::random_device{}());
    std::set<std::string> charged[2];
    std::size_t bought = 0;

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
        notes.Write(Format("act-{0}", round));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(500, 8000)(dice)));
        const int victim = std::uniform_int_distribution(0, 2)(dice);
        std::cout << Format("Round {0}: the {1} is killed\n", round, victim == 2 ? "backend" : kMembers[victim]);
        if (victim == 2) {
            Kill("backend");
            StartBackend();
        } else {
            Kill(kMembers[victim]);
            for (const std::string& id : Unfinished(notes.folder / kMembers[victim]))
                charged[victim].insert(id);
            std::filesystem::remove(notes.folder / "round");
            notes.Write("round", std::to_string(round));
            StartMember(victim, round);
        }
        notes.Write(Format("settle-{0}", round));
        const Json views[] = {json::Parse(notes.Read(Format("view-{0}-owner", round))).value(),
                              json::Parse(notes.Read(Format("view-{0}-mate", round))).value()};

        std::cout << Format("Round {0}: the owner shows {1}, the mate {2}\n", round, json::Dump(views[0]),
                            json::Dump(views[1]));
        // The backend goes down too, so that its accounts can be read as they stand.
        Kill("backend");
        const auto server = ServerAccounts();
        const std::string club = json::String(views[0], "club");
        EXPECT_FALSE(club.empty());
        EXPECT_EQ(views[0], ServerView(server.at("owner"), club, 3)) << "round " << round;
        EXPECT_EQ(views[1], ServerView(server.at("mate"), club, 1)) << "round " << round;

        std::size_t granted = 0;
        for (int index = 0; index < 2; ++index) {
            for (const auto& entry : std::filesystem::directory_iterator(notes.folder.Path())) {
                const std::string prefix = Format("charged-{0}-", kMembers[index]);
                if (entry.path().filename().string().starts_with(prefix))
                    charged[index].insert(entry.path().filename().string().substr(prefix.size()));
            }
            const Json& transactions =
                json::Object(json::Object(server.at(kMembers[index]).topics, "store"), "transactions");
            for (const std::string& id : charged[index])
                EXPECT_TRUE(json::Has(transactions, id)) << kMembers[index] << " paid for " << id << ", never granted";
            granted += transactions.size();
        }
        // Each purchase that the server took paid its buyer and the clubmate once, however often it was sent.
        bought = granted;
        for (const auto& [name, account] : server)
            EXPECT_EQ(account.gems, kGems + kBundleGems * static_cast<int>(granted)) << name << ", round " << round;
        StartBackend();
    }
    std::cout << Format("{0} kills over {1} rounds; {2} bundles seen charged, {3} granted\n", kills, rounds,
                        charged[0].size() + charged[1].size(), bought);
}

} // namespace
