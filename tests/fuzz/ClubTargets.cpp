#include "tests/fuzz/ClubTargets.h"

#include "app/OperationsManager.h"
#include "backend/Account.h"
#include "backend/Api.h"
#include "backend/Backend.h"
#include "backend/Realm.h"
#include "backend/api/Ladder.h"
#include "backend/net/SocketServer.h"
#include "battle/flow/BattleContext.h"
#include "engine/assets/Resources.h"
#include "engine/core/Strings.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/LoginOperation.h"
#include "online/LoginResponse.h"
#include "online/MessageClient.h"
#include "platform/Settings.h"
#include "profile/UserData.h"
#include "tests/fuzz/BackendTargets.h"
#include "tests/fuzz/InGame.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
using backend::ClubRank;

constexpr const char* kClubName = "Fuzz Hall";

/// Logs in again as the game does after a drop, and so hears of the club from the server.
void Relog(tools::Driver& game)
{
    OperationsManager::self->Enqueue<LoginOperation>([](const LoginResponse&) {}, std::nullopt, false, false);
    game.WaitUntil([] { return TheAccount().GuildID().has_value() && !LoginOperation::InProgress(); }, 60, "the club");
}

/// An input may have taken the player out of the club on the client: a new login tells it again. False when the
/// login does not come.
bool BackInClub(tools::Driver& game)
{
    try {
        if (!TheAccount().GuildID())
            Relog(game);
        return true;
    } catch (const tools::StepFailed&) {
        return false;
    }
}

/// Makes the player the owner of a club with a few residents in it, and logs in again to hear of it.
void EnterClub(tools::Driver& game)
{
    game.Backend().EditRealm([](backend::Realm& realm) {
        backend::Account account = realm.accounts.Find(1).value();
        if (realm.clubs.MembershipOf(account.id))
            return;
        const int club = realm.clubs.Create({.name = kClubName, .motd = "Welcome"}, account);
        realm.accounts.Save(account);
        for (const char* name : {"Ann", "Bo", "Cy"}) {
            const std::uint32_t resident = realm.clubs.AddResident({.username = name, .iconId = 2});
            realm.clubs.JoinResident(club, resident, ClubRank::Member);
        }
    });
    Relog(game);
}

/// The club screen, which stays open from one input to the next: opening it, or switching its view, costs far more
/// frames than anything an input does.
class ClubScreen {
public:
    explicit ClubScreen(tools::Driver& game) : mGame(game) {}

    /// Opens the screen, unless it is open, on the view that `choice` picks: the auctions, the ladder, the play view or
    /// the club's info.
    void Show(int choice)
    {
        constexpr const char* kTabs[] = {"Tabs/btnAuctions", "Tabs/btnLadder", "Tabs/btnSocial", "Tabs/btnInfo"};
        const auto view = static_cast<std::size_t>(choice) % std::size(kTabs);
        try {
            if (UIMan::self->OverlayState() != UIMan::kState::Social) {
                mView.reset();
                UIMan::self->SetOverlayState(UIMan::kState::Social);
                mGame.Wait(kTabs[view], 1);
            }
            // Where the tab is now: what an input has put over it takes the touch, as it would a finger's.
            if (mView != view && mGame.IsShown(kTabs[view])) {
                mGame.Tap(mGame.PointOf(*mGame.Find(kTabs[view])));
                mView = view;
            }
        } catch (const tools::StepFailed&) {
            // What came before has left the screen without that tab: the rest goes where it can.
        }
    }

private:
    tools::Driver& mGame;
    /// The view last tapped; none since the screen opened.
    std::optional<std::size_t> mView;
};

class ClubPushes : public InGame {
public:
    ClubPushes()
    {
        EnterClub(mGame);
        mSilentMatchmaker.Start();
        platform::Settings::Current().production.matchmakerPort = mSilentMatchmaker.Port();
    }

    void Feed(Input input) override
    {
        if (input.empty())
            return;
        // The view first, since its frames may run a login that the back-off of an earlier input has started.
        mScreen.Show(input[0] / 2);
        if (!ConnectedInClub())
            return;
        if (input[0] % 2 == 0) {
            Socket::DeliverAll(*MessageClient::self, input.subspan(1));
        } else {
            MatchmakerClient& client = *MatchmakerClient::self;
            client.ConnectAndCreateLobby();
            Socket::DeliverAll(client, input.subspan(1));
            client.Disconnect(true);
        }
        // Its frame lets the screen show what they have changed.
        Settle();
        // Now and then the screen opens anew on what they have left.
        if (input[0] / 2 % 5 == 0) {
            UIMan::self->SetOverlayState(UIMan::kState::None);
            mGame.Step();
        }
    }

private:
    /// An input may also have made the client drop its connection, or stop wanting one. It connects again at once:
    /// its back-off would cost the next input seconds of frames.
    bool ConnectedInClub()
    {
        if (!BackInClub(mGame))
            return false;
        // A login under way drops the connection and makes it again in its own frames.
        try {
            mGame.WaitUntil([] { return !LoginOperation::InProgress(); }, 30, "the login");
        } catch (const tools::StepFailed&) {
            return false;
        }
        MessageClient& client = *MessageClient::self;
        if (!Socket::IsOpen(client) || !client.Connected())
            client.Connect([](const LoginResponse&) {});
        return Socket::AwaitLogin(client);
    }

    ClubScreen mScreen{mGame};
    backend::SocketServer mSilentMatchmaker{
        {.identity = backend::Authority(mGame.Home() / "backend").Issue({"127.0.0.1"}),
         .onMessage = [](auto, Message&) {}}};
};

/// A screen of a club's owner that `Open` shows as the first byte picks, touched on the controls that the next two
/// bytes pick, with each request that it sends meanwhile, as many as the fourth byte says, answered with the status
/// that the fifth picks and the rest as the body.
class ScreenAnswers : public InGame {
public:
    ScreenAnswers() { EnterClub(mGame); }

    void Feed(Input input) override
    {
        constexpr std::size_t kHead = 5;
        if (input.size() < kHead)
            return;
        constexpr int kStatuses[] = {200, 200, 422, 500};
        mGame.Backend().AnswerRequestsWith("", kStatuses[input[4] % std::size(kStatuses)],
                                           std::string(AsText(input.subspan(kHead))), 1 + input[3] % 4);
        Open(input[0]);
        for (const std::uint8_t choice : {input[1], input[2]}) {
            const auto controls = mGame.Controls();
            // The tap's own frames send its requests and show what their answers change.
            if (!controls.empty())
                mGame.Tap(controls[choice % controls.size()].second);
        }
        Leave(input[0]);
        Settle();
        // Answers that this input left unused would go to the next one's requests.
        mGame.Backend().DropCannedAnswers();
    }

protected:
    /// The club screen, the shop or a meta screen, on one of its first tabs.
    virtual void Open(std::uint8_t choice)
    {
        constexpr UIMan::kState kScreens[] = {UIMan::kState::Social,  UIMan::kState::Shop,
                                              UIMan::kState::Quest,   UIMan::kState::Achievement,
                                              UIMan::kState::Account, UIMan::kState::Settings};
        UIMan::self->SetOverlayState(kScreens[choice % std::size(kScreens)], choice / std::size(kScreens) % 3);
        mGame.Run(0.3);
    }

    virtual void Leave(std::uint8_t /*choice*/)
    {
        UIMan::self->SetOverlayState(UIMan::kState::None);
        mGame.Step();
    }
};

/// The accounts that the seeds name by their tokens, in the order of their ids.
constexpr const char* kCallers[] = {"owner", "officer", "member", "outsider"};

class ClubRequests : public Target {
public:
    ClubRequests()
    {
        Time::SetUtcNow(DateTime::FromUnixSeconds(1'798'804'800));
        mRealm.push = [](std::uint32_t, const Message&) {};
        std::vector<backend::Account> accounts;
        for (const char* device : kCallers) {
            backend::Account account = mApi.FindOrCreateAccount(device);
            backend::PastTheTutorial(account);
            account.token = device;
            account.gems = 500;
            account.soulstones = {{1, 40}, {9, 40}};
            accounts.push_back(account);
        }
        const int club = mRealm.clubs.Create({.name = kClubName, .joinMode = 2, .vipPoints = 40000}, accounts[0]);
        mRealm.clubs.Join(club, accounts[1], ClubRank::Officer);
        mRealm.clubs.Join(club, accounts[2], ClubRank::Member);
        mRealm.clubs.JoinResident(club, mRealm.clubs.AddResident({.username = "Ann"}), ClubRank::Member);
        for (const backend::Account& account : accounts)
            mRealm.accounts.Save(account);
        backend::Account rival = mApi.FindOrCreateAccount("rival");
        backend::PastTheTutorial(rival);
        rival.token = "rival";
        rival.soulstones = {{12, 40}};
        mRealm.clubs.Create({.name = "Rival Hall", .vipPoints = 40000}, rival);
        mRealm.accounts.Save(rival);
    }

    void Feed(Input input) override
    {
        if (input.empty())
            return;
        const auto call = engine::SplitOnce(AsText(input.subspan(1)), '\n');
        Undoing(mRealm, [&] {
            Handle(kCallers[input[0] / 2 % std::size(kCallers)], input[0] % 2 ? "POST" : "GET", call.first,
                   call.second);
        });
    }

protected:
    backend::HttpAnswer Handle(const std::string& caller, const char* method, std::string_view target,
                               std::string_view body)
    {
        return mApi.Handle(backend::ReadCall(method, std::string(target), body, "Bearer " + caller));
    }

    backend::Realm& Realm() { return mRealm; }

private:
    static fs::path Folder()
    {
        fs::path folder = platform::Folders::Home() / "clubs";
        fs::create_directories(folder);
        return folder;
    }

    backend::Realm mRealm{Folder(), engine::Resources::ContentFolder() / "server"};
    backend::Api mApi{mRealm};
};

/// The club's auctions, chest and ladder: the officer's auction A1 runs with the member's bid on it, the rival club's
/// A2 runs beside it, the owner is owed a season's reward, and both clubs stand on the ladder.
class AuctionRequests : public ClubRequests {
public:
    AuctionRequests()
    {
        Arrange("officer", "GET", "/create-auction/9/1", "");
        Arrange("rival", "GET", "/create-auction/12/1", "");
        Arrange("member", "POST", "/bid-auction", "soulstones[1]=4&auction_id=A1");
        const int club = Realm().clubs.MembershipOf(1).value().clubId;
        backend::SetLadderStanding(Realm(), club, 120, 2);
        backend::SetLadderStanding(Realm(), Realm().clubs.MembershipOf(5).value().clubId, 80, 2);
        backend::Account owner = Realm().accounts.Find(1).value();
        owner.topics["ladder"]["reward"] = {
            {"tier", 2}, {"rank", 1}, {"rewards", {{"gems", 40}, {"soulstones", {{"9", 5}}}}}};
        owner.auctionPoints = 60;
        Realm().accounts.Save(owner);
    }

private:
    void Arrange(const std::string& caller, const char* method, std::string_view target, std::string_view body)
    {
        if (const backend::HttpAnswer answer = Handle(caller, method, target, body); answer.status != 200)
            throw std::runtime_error(engine::Format("{0} {1}: {2} {3}", caller, target, answer.status, answer.body));
    }
};

/// The club screen on the view that the first byte picks, answered and touched as ScreenAnswers is. It stays open
/// between inputs, and now and then opens anew on what the answers have left.
class ClubAnswers : public ScreenAnswers {
protected:
    void Open(std::uint8_t choice) override
    {
        if (BackInClub(mGame))
            mScreen.Show(choice);
    }

    void Leave(std::uint8_t choice) override
    {
        if (choice / 4 % 5 == 1)
            ScreenAnswers::Leave(choice);
    }

private:
    ClubScreen mScreen{mGame};
};

} // namespace

std::unique_ptr<Target> MakeAuctionRequests()
{
    return std::make_unique<AuctionRequests>();
}

std::unique_ptr<Target> MakeClubAnswers()
{
    return std::make_unique<ClubAnswers>();
}

std::unique_ptr<Target> MakeClubPushes()
{
    return std::make_unique<ClubPushes>();
}

std::unique_ptr<Target> MakeScreenAnswers()
{
    return std::make_unique<ScreenAnswers>();
}

std::unique_ptr<Target> MakeClubRequests()
{
    return std::make_unique<ClubRequests>();
}

} // namespace fuzz
