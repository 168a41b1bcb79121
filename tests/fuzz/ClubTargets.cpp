#include "tests/fuzz/ClubTargets.h"

#include "backend/Account.h"
#include "backend/Api.h"
#include "backend/Backend.h"
#include "backend/Realm.h"
#include "backend/net/SocketServer.h"
#include "battle/flow/BattleContext.h"
#include "engine/assets/Resources.h"
#include "engine/core/Strings.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "platform/Settings.h"
#include "profile/UserData.h"
#include "tests/fuzz/InGame.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
using backend::ClubRank;

constexpr const char* kClubName = "Fuzz Hall";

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
    game.Backend().DropConnections();
    game.WaitUntil([] { return TheAccount().GuildID().has_value(); }, 60, "the club");
}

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
        // An input may have taken the player out of the club, on the client or on the server.
        if (!TheAccount().GuildID() && Reconnected(*MessageClient::self)) {
            try {
                EnterClub(mGame);
            } catch (const tools::StepFailed&) {
                return;
            }
        }
        if (UIMan::self->OverlayState() != UIMan::kState::Social)
            UIMan::self->SetOverlayState(UIMan::kState::Social, input[0] / 2 % kTabs);
        Settle();
        if (input[0] % 2 == 0) {
            if (!Reconnected(*MessageClient::self))
                return;
            Socket::DeliverAll(*MessageClient::self, input.subspan(1));
        } else {
            MatchmakerClient& client = *MatchmakerClient::self;
            client.ConnectAndCreateLobby();
            Socket::DeliverAll(client, input.subspan(1));
            client.Disconnect(true);
        }
        mGame.Run(0.2);
        // Now and then the screen opens anew on what the frames have left.
        if (input[0] / 2 % kTabs == 0)
            UIMan::self->SetOverlayState(UIMan::kState::None);
        Settle();
    }

private:
    static constexpr int kTabs = 5;

    /// Frames may have made the client drop its connection, which it makes again in its own time.
    bool Reconnected(ServiceClient& client)
    {
        try {
            mGame.WaitUntil([&] { return Socket::IsOpen(client) && !MessageClient::self->AwaitsLogin(); }, 30,
                            "the connection");
            return true;
        } catch (const tools::StepFailed&) {
            return false;
        }
    }

    backend::SocketServer mSilentMatchmaker{
        {.identity = backend::Authority(mGame.Home() / "backend").Issue({"127.0.0.1"}),
         .onMessage = [](auto, Message&) {}}};
};

class ScreenAnswers : public InGame {
public:
    ScreenAnswers() { EnterClub(mGame); }

    void Feed(Input input) override
    {
        constexpr std::size_t kHead = 5;
        if (input.size() < kHead)
            return;
        constexpr UIMan::kState kScreens[] = {UIMan::kState::Social,  UIMan::kState::Shop,
                                              UIMan::kState::Quest,   UIMan::kState::Achievement,
                                              UIMan::kState::Account, UIMan::kState::Settings};
        constexpr int kStatuses[] = {200, 200, 422, 500};
        const UIMan::kState screen = kScreens[input[0] % std::size(kScreens)];
        mGame.Backend().AnswerRequestsWith("", kStatuses[input[4] % std::size(kStatuses)],
                                           std::string(AsText(input.subspan(kHead))), 1 + input[3] % 4);
        UIMan::self->SetOverlayState(screen, input[0] / std::size(kScreens) % 3);
        mGame.Run(0.3);
        for (const std::uint8_t choice : {input[1], input[2]}) {
            const auto controls = mGame.Controls();
            if (!controls.empty())
                mGame.Tap(controls[choice % controls.size()].second);
            mGame.Run(0.3);
        }
        UIMan::self->SetOverlayState(UIMan::kState::None);
        mGame.Run(0.1);
        Settle();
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
        mRealm.clubs.Create({.name = "Rival Hall"}, rival);
        mRealm.accounts.Save(rival);
    }

    void Feed(Input input) override
    {
        if (input.empty())
            return;
        const auto [target, body] = engine::SplitOnce(AsText(input.subspan(1)), '\n');
        const std::string caller = kCallers[input[0] / 2 % std::size(kCallers)];
        const backend::HttpCall call =
            backend::ReadCall(input[0] % 2 ? "POST" : "GET", std::string(target), body, "Bearer " + caller);
        auto& database = mRealm.accounts.Database();
        database.Execute("SAVEPOINT fuzz;");
        mApi.Handle(call);
        database.Execute("ROLLBACK TO fuzz;");
        database.Execute("RELEASE fuzz;");
    }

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

} // namespace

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
