// Two players in one club, each in a process of their own against one backend, by touch: one founds the club, the
// other finds it and applies; they go through every rank and back, chat, and find it all again after a restart. Two
// members trade soulstones at an auction, and see a season of the ladder end.

#include "backend/Account.h"
#include "backend/Backend.h"
#include "backend/Realm.h"
#include "battle/flow/BattleContext.h"
#include "content/design/GameValues.h"
#include "engine/input/Input.h"
#include "engine/widgets/Text.h"
#include "online/MessageClient.h"
#include "platform/Preferences.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/SocialPanel.h"
#include "tests/play/ProcessNotes.h"
#include "tests/support/ClubMembers.h"
#include "ui/UIMan.h"

#include <gmock/gmock.h>

#include <sys/wait.h>

#include <csignal>

namespace {

using Str = LocaleIds::kStrings;

constexpr std::uint32_t kGuest = 2;
/// How soon news must reach the other player. A push takes a second or two on a quiet machine and several on a
/// loaded one; the bound stays far below the 60 s keep-alive and the 120 s check-in, so news that only a poll or a
/// new login would bring still fails.
constexpr double kNewsSeconds = 10;
/// How long a player waits for its cue: as long as the test may run, since the test ends a player that waits in vain.
/// A player that comes back after a restart waits for the whole first part, which takes minutes on a loaded machine.
constexpr double kCueSeconds = 900;
/// How long the test waits for a player's note: longer than any step of a player, so that a player that is stuck
/// reports the step itself.
constexpr double kNoteSeconds = 2 * kPatience;

/// Where the backend's clock stands: at noon until the test moves it.
DateTime BackendClock(const Notes& notes)
{
    return notes.Has("clock") ? DateTime::FromUnixSeconds(std::stod(notes.Read("clock"))) : notes.noon;
}

/// One player's game, by touch.
class Member {
public:
    Member(const Notes& notes, const std::string& name)
        : game({.home = notes.folder / name, .now = BackendClock(notes), .ownBackend = false, .realTime = true}),
          mNotes(notes)
    {
        platform::Preferences::SetInt("SeenRatingPopup", 1);
        platform::Preferences::SetString("DoNotShowSalesPopupDate", "9999-01-01");
        game.WaitForBattle(kPatience);
        game.Run(1);
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
    }

    void Until(const std::function<bool()>& condition, std::string_view what, double seconds = kPatience)
    {
        game.WaitUntil([&] { return !mNotes.Has("failed") && condition(); }, seconds, what);
    }

    void Note(const std::string& note, const std::string& text = {}) const { mNotes.Write(note, text); }
    void UntilNote(const std::string& note)
    {
        Until([&] { return mNotes.Has(note); }, note);
    }
    std::string Read(const std::string& note)
    {
        UntilNote(note);
        return mNotes.Read(note);
    }

    void OpenClub()
    {
        game.Tap("ClubBut");
        game.Wait("SocialPanel", 3);
        game.Run(1);
    }

    void CloseClub()
    {
        game.Tap("SocialPanel/CloseBut/But");
        game.WaitUntilGone("SocialPanel", 3);
    }

    void Write(const std::string& text)
    {
        game.Type(text);
        Input::PressKey(Key::Enter);
        game.Run(0.3);
    }

    /// Closes the error popups until the one with this text has gone. A request of an officer that the
    /// demotion overtook may have been refused meanwhile.
    void Dismiss(const std::string& text)
    {
        for (bool seen = false; !seen;) {
            game.Wait("Error", kNewsSeconds);
            game.Run(0.4);
            seen = TextOf("Error/Text") == text;
            game.Tap(Vec2(360, 640));
            game.Run(0.4);
        }
    }

    std::string TextOf(std::string_view path) { return game.Find(path)->Get<Text>()->GetText(); }
    bool Shown(std::string_view path) { return game.Find(path)->IsActiveInScene(); }

    /// Opens a member row's buttons and presses one of them.
    void OnMember(std::uint32_t id, const std::string& button)
    {
        const std::string row = Format("GuildMemberList/Scroll/Viewport/Content/{0}", id);
        game.Wait(row, 3);
        game.Tap(row + "/EditBut");
        game.Tap(row + "/Buts/" + button);
    }

    static int MemberRank(std::uint32_t id)
    {
        const auto members = TheAccount().GuildMembers();
        return members.contains(id) ? members.at(id).mRank : 0;
    }

    tools::Driver game;

private:
    const Notes& mNotes;
};

void Found(Member& owner)
{
    owner.OpenClub();
    owner.game.Tap("Tabs/btnLadder");
    owner.game.Tap("GuildCreateTab/InputField");
    owner.game.Type("Twin Oaks");
    owner.game.Tap("GuildCreateTab/JoinMode/Box/Right");
    owner.game.Tap("GuildCreateTab/YesBut");
    owner.Until([] { return TheAccount().GuildRank() == 3; }, "the founder's rank");
    owner.Note("founded");
}

/// The owner takes the guest in, through every rank and out again, then invites them back.
void Lead(Member& owner)
{
    Found(owner);
    owner.UntilNote("applied");
    owner.game.Tap("Tabs/btnInfo");
    owner.game.Tap("Members/Header/InfoTabs/btnRequests");
    // The news of the application and the opening of the tab each fetch the applications, and each answer draws the
    // rows anew: a tap across the second would press one button and release on its successor. So the row is tapped
    // once it has stood for a second.
    const std::string application = Format("GuildApplications/Scroll/Viewport/Content/{0}", kGuest);
    owner.game.Wait(application, kNewsSeconds);
    owner.Until(
        [&] {
            const Ref<Node> row = owner.game.Find(application);
            owner.game.Run(1);
            return row && owner.game.Find(application) == row;
        },
        "the applications' last answer", kNewsSeconds);
    owner.game.Tap(application + "/AcceptBut");
    owner.Until([] { return Member::MemberRank(kGuest) == 1; }, "the guest among the members", kNewsSeconds);

    owner.game.Tap("Members/Header/InfoTabs/btnMembers");
    for (const auto& [button, rank, note] : {std::tuple{"PromoteBut", 2, "promoted"}, {"DemoteBut", 1, "demoted"}}) {
        owner.OnMember(kGuest, button);
        owner.Until([rank = rank] { return Member::MemberRank(kGuest) == rank; }, note, kNewsSeconds);
        owner.game.Run(0.5);
        owner.Note(note);
        owner.UntilNote(std::string("seen-") + note);
    }
    owner.OnMember(kGuest, "LeaveBut");
    owner.Until([] { return Member::MemberRank(kGuest) == 0; }, "the kick", kNewsSeconds);
    owner.UntilNote("seen-kicked");

    owner.game.Tap("Members/Header/InfoTabs/btnManage");
    owner.game.Tap("ManageTab/InputField");
    owner.game.Type("Wanderer2");
    owner.game.Tap("ManageTab/InputField/SendBut");
    owner.Until([] { return Member::MemberRank(kGuest) == 1; }, "the guest back");

    owner.game.Tap("ManageTab/PlayTime/Box/Right");
    owner.game.Tap("ManageTab/SaveBut");
    owner.game.Tap("Info/MotD/But");
    owner.Write("Boss at nine");
    owner.Until([] { return TheAccount().GuildMessageOfTheDay() == "Boss at nine"; }, "the message", kNewsSeconds);
    owner.Note("settings");

    // With the club screen closed, the battle screen marks the guest's line as new.
    owner.CloseClub();
    owner.UntilNote("guest-said");
    owner.Until([&] { return owner.Shown("ClubBut/Msgs"); }, "the new message marker", kNewsSeconds);
    owner.OpenClub();
    owner.Until([&] { return owner.game.Find("GLG")->ChildCount() >= 2; }, "the guest's line", kNewsSeconds);
    owner.game.Tap("Social/Chat/ChatButs/Button");
    owner.Write("Hi guest");
    owner.Note("owner-said");
    owner.UntilNote("guest-heard");
}

/// The guest finds the club, follows the owner's decisions and answers in the chat.
void Follow(Member& guest)
{
    guest.UntilNote("founded");
    guest.OpenClub();
    guest.game.Tap("NoGuildTab/Options/InputField");
    guest.game.Type("twin");
    guest.game.Tap("NoGuildTab/Options/SearchBut");
    // Until the answer comes, the list shows what the search on opening found.
    guest.Until([&] { return guest.game.Find("GLG")->ChildCount() == 1 && guest.TextOf("GLG/0/Text") == "Twin Oaks"; },
                "the club that was looked for", kNewsSeconds);
    guest.game.Tap("GLG/0/ApplyBut");
    guest.Note("applied");
    guest.Until([] { return TheAccount().GuildRank() == 1; }, "the acceptance");
    guest.Until([&] { return guest.Shown("PlayTabTest"); }, "the club's Play view", kNewsSeconds);

    for (const auto& [rank, note] : {std::pair{2, "promoted"}, {1, "demoted"}}) {
        guest.UntilNote(note);
        guest.Until([rank = rank] { return TheAccount().GuildRank() == rank; }, note, kNewsSeconds);
        guest.Note(std::string("seen-") + note);
    }
    guest.Until([] { return !TheAccount().GuildID(); }, "the kick");
    guest.Until([&] { return guest.Shown("NoGuildTab"); }, "the search view", kNewsSeconds);
    guest.Dismiss("You are no longer in a club.");
    guest.Note("seen-kicked");

    // The invitation's news marks the list as old; choosing the tab again fetches it.
    guest.Until(
        [&] {
            guest.game.Tap("Tabs/btnAuctions");
            guest.game.Run(0.3);
            return guest.game.Find("VLG")->ChildCount() > 0;
        },
        "the invitation");
    guest.game.Tap("VLG/0/AcceptBut");
    guest.Until([] { return TheAccount().GuildRank() == 1; }, "the way back in", kNewsSeconds);
    guest.UntilNote("settings");
    guest.Until([] { return TheAccount().GuildMessageOfTheDay() == "Boss at nine"; }, "the message", kNewsSeconds);
    // The owner moved the play hour on by one, from the first of the list.
    guest.Until([] { return TheAccount().GuildPlaytimeIndex() == SocialPanel::UtcHour(1); }, "the new play hour",
                kNewsSeconds);
    guest.game.Tap("Tabs/btnInfo");
    guest.game.Run(0.5);
    EXPECT_EQ(guest.TextOf("Info/MotD/Text"), "Boss at nine");
    EXPECT_FALSE(guest.Shown("Info/MotD/But"));

    guest.game.Tap("Tabs/btnSocial");
    guest.game.Tap("Social/Chat/ChatButs/Button");
    guest.Write("Hi owner");
    guest.Note("guest-said");
    guest.UntilNote("owner-said");
    guest.Until(
        [&] {
            const Ref<Node> rows = guest.game.Find("GLG");
            return std::ranges::any_of(rows->Children(), [](Node* row) {
                const Ref<Text> text = row->TryFind<Text>("Container/Text");
                return text && text->GetText() == "Hi guest";
            });
        },
        "the owner's line", kNewsSeconds);
    guest.Note("guest-heard");
}

class ClubTwoPlayers : public testing::Test {
protected:
    /// Forks a player, who starts when the note `cue` appears. Must come before the backend's threads.
    void AddPlayer(const std::string& name, const std::string& cue, const std::function<void(Member&)>& play)
    {
        mPlayers.push_back(ForkProcess(notes, name, [&] {
            notes.Read(cue, kCueSeconds);
            {
                Member member(notes, name);
                play(member);
            }
            notes.Write(name + "-quit");
        }));
    }

    /// A note that a player leaves. A player that fails says so in a note of its own, which ends this wait; one that
    /// crashed cannot, so its end does.
    std::string FromPlayers(const std::string& note)
    {
        Await(
            [&] {
                const bool crashed = std::ranges::any_of(mPlayers, Crashed);
                if (notes.Has(note))
                    return true;
                if (crashed)
                    throw tools::StepFailed("a player ended without " + note);
                return false;
            },
            note, kNoteSeconds);
        return notes.Read(note);
    }

    /// Whether the player has ended with a failure that it did not report, leaving it to be waited for.
    static bool Crashed(pid_t player)
    {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(player), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != player)
            return false;
        return info.si_code != CLD_EXITED || info.si_status != EXIT_SUCCESS;
    }

    void AwaitPlayers()
    {
        for (const pid_t player : std::exchange(mPlayers, {})) {
            int status = -1;
            waitpid(player, &status, 0);
            EXPECT_EQ(status, 0) << "a player failed";
        }
    }

    void TearDown() override
    {
        for (const pid_t player : mPlayers) {
            kill(player, SIGKILL);
            waitpid(player, nullptr, 0);
        }
    }

    /// Starts the backend, on a clock that only `Time::Advance` moves and with residents who never act, and leads the
    /// two players to it, the second once the first has an account.
    void Serve(const std::string& first, const std::string& second,
               const std::function<void(backend::Account&, backend::Clubs&)>& shape = {})
    {
        Time::SetUtcNow(notes.noon);
        servers.emplace(backend::Options{.folder = notes.folder / "backend",
                                         .content = Resources::ContentFolder() / "server",
                                         .residentsOnTheirOwn = false});
        servers->OnNewAccount([shape](backend::Account& account, backend::Clubs& clubs) {
            backend::PastTheTutorial(account);
            account.round = 56;
            account.gems = 200;
            account.lastLoginReward = Time::UtcNow().UnixSeconds();
            if (shape)
                shape(account, clubs);
        });
        servers->OnNewAccount([this](backend::Account&) { notes.Write("account"); });
        servers->WriteClientSettings(notes.folder / first);
        notes.Read("account");
        servers->WriteClientSettings(notes.folder / second);
    }

    Notes notes;
    std::vector<pid_t> mPlayers;
    std::optional<backend::Backend> servers;
};

TEST_F(ClubTwoPlayers, OneFoundsTheOtherJoinsRisesFallsLeavesAndComesBackAndBothChat)
{
    AddPlayer("owner", "owner/settings.json", Lead);
    AddPlayer("guest", "guest/settings.json", Follow);
    // Both come back after the others have quit, and find everything as they left it.
    AddPlayer("owner", "restart", [](Member& owner) {
        EXPECT_EQ(TheAccount().GuildName(), "Twin Oaks");
        EXPECT_EQ(TheAccount().GuildRank(), 3);
        EXPECT_EQ(TheAccount().GuildJoinMode(), 2);
        EXPECT_EQ(TheAccount().GuildMessageOfTheDay(), "Boss at nine");
        owner.Until([] { return Member::MemberRank(kGuest) == 1; }, "the member list");
        owner.Note("owner-back");
    });
    AddPlayer("guest", "owner-back", [](Member& guest) {
        EXPECT_EQ(TheAccount().GuildName(), "Twin Oaks");
        EXPECT_EQ(TheAccount().GuildRank(), 1);
        guest.OpenClub();
        guest.Until([&] { return guest.game.Find("GLG")->ChildCount() >= 3; }, "the chat's history");
    });

    Serve("owner", "guest");

    // The first two quit before the second two start.
    FromPlayers("owner-quit");
    FromPlayers("guest-quit");
    notes.Write("restart");
    AwaitPlayers();
    EXPECT_EQ(servers->GetAccount(kGuest).username, "Wanderer2");
}

namespace {

constexpr std::uint32_t kSeller = 1;
constexpr int kHero = 9;
constexpr int kOtherHero = 11;
constexpr const char* kClub = "Larks";

/// Members of one club of VIP level 5, which opens the auctions, with soulstones to trade.
void InTheClub(backend::Account& account, backend::Clubs& clubs)
{
    JoinClub(clubs, account, kClub);
    if (account.id == kSeller)
        clubs.AddPoints(clubs.FindByName(kClub)->id, {}, 31500);
    account.soulstones[kHero] = 30;
    account.soulstones[kOtherHero] = 12;
    account.vipPoints = 1000;
    account.auctionPoints = 10;
}

std::string Stones(int hero)
{
    return std::to_string(Screens::LocalRoster().GetHero(hero)->SoulStones());
}

/// Soulstones of both heroes and auction points, as the game shows them.
std::string Balances()
{
    return Format("{0} {1} {2}", Stones(kHero), Stones(kOtherHero), TheAccount().AuctionPoints());
}

std::string Balances(const backend::Account& account)
{
    return Format("{0} {1} {2}", account.soulstones.at(kHero), account.soulstones.at(kOtherHero),
                  account.auctionPoints);
}

void OpenTab(Member& member, const std::string& tab)
{
    member.game.Tap("SocialPanel/Tabs/" + tab);
    member.game.Run(0.4);
}

/// The seller puts two soulstones up, confirms the auction once it has ended and buys the chest with the points.
void Sell(Member& seller)
{
    seller.OpenClub();
    OpenTab(seller, "btnAuctions");
    seller.game.Tap("Top/Creation/CreateBut");
    seller.game.Wait("AuctionTab/CreateScreen", 3);
    for (int stone = 0; stone < 2; ++stone)
        seller.game.Tap(Format("CreateScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
    seller.game.Tap("CreateScreen/Bid/HeroDetails/ConfirmBut");
    seller.Until([] { return TheAccount().GetOwnedAuction() != nullptr; }, "the own auction", kNewsSeconds);
    seller.Note("auctioned", TheAccount().GetOwnedAuction()->mAuctionId);
    EXPECT_EQ(Stones(kHero), "28");

    seller.Until([&] { return seller.Shown("Top/PlayerAuction/ConfirmBut"); }, "the end of the auction");
    EXPECT_EQ(seller.TextOf("Top/PlayerAuction/Image/Text"), "<sprite=2> 40");
    seller.game.Tap("Top/PlayerAuction/ConfirmBut");
    seller.Until([] { return TheAccount().AuctionPoints() == 10 + 6 * 5 + 10; }, "the points of the auction");
    seller.game.Run(3);
    EXPECT_EQ(seller.TextOf("Top/PointsText"), "50");
    seller.game.Tap("Bottom/Chest/ChestBut");
    seller.Until([] { return TheAccount().AuctionPoints() == 0; }, "the chest");
    seller.game.Run(1);
    UIMan::self->ClearRewardPopups(0);
    seller.Note("seller-balances", Balances());
}

/// The buyer bids, is outbid by a member whom the backend plays, bids again and wins.
void Buy(Member& buyer)
{
    const std::string card = "Bottom/Scroll/Viewport/Content/" + buyer.Read("auctioned");
    buyer.OpenClub();
    OpenTab(buyer, "btnAuctions");
    buyer.game.Wait(card, kNewsSeconds);
    const auto state = [&](Str text) {
        return [&buyer, card, text] { return buyer.TextOf(card + "/Description") == Screens::Tr(text); };
    };
    const auto offer = [&](int stones) {
        buyer.game.Tap(card + "/BidBut");
        buyer.game.Wait("AuctionTab/BidScreen", 3);
        for (int stone = 0; stone < stones; ++stone)
            buyer.game.Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
        buyer.game.Tap("BidScreen/Cards/MyBid/ConfirmBut");
        buyer.Until(state(Str::Auction_Winning), "the lead", kNewsSeconds);
    };
    offer(3);
    EXPECT_EQ(Stones(kHero), "27");
    buyer.Note("bid");
    buyer.Until(state(Str::Auction_Outbid), "a simulated member's bid");
    EXPECT_EQ(buyer.TextOf(card + "/CurrentBid/Amount"), "5");
    EXPECT_EQ(Stones(kHero), "30") << "the outbid stones came back";
    offer(6);
    buyer.Note("leads");
    buyer.Until(state(Str::Auction_Won), "the win");
    EXPECT_EQ(Stones(kHero), "26") << "six paid, two won";
    EXPECT_EQ(TheAccount().AuctionPoints(), 10 + 5);
    buyer.Note("buyer-balances", Balances());
}

/// After a restart the game shows what it showed before, which is what the server holds.
void ComeBack(Member& member, const std::string& name)
{
    member.Until([] { return TheAccount().GuildID().has_value(); }, "the club");
    EXPECT_EQ(Balances(), member.Read(name + "-balances"));
    member.OpenClub();
    OpenTab(member, "btnAuctions");
    member.game.Run(1);
    EXPECT_EQ(member.TextOf("Top/PointsText"), std::to_string(TheAccount().AuctionPoints()));
    member.Note(name + "-back");
}

} // namespace

TEST_F(ClubTwoPlayers, OneAuctionsSoulstonesTheOtherAndASimulatedMemberBidAndBothFindTheirBalancesAfterARestart)
{
    AddPlayer("seller", "seller/settings.json", Sell);
    AddPlayer("buyer", "buyer/settings.json", Buy);
    AddPlayer("seller", "restart", [](Member& seller) { ComeBack(seller, "seller"); });
    AddPlayer("buyer", "seller-back", [](Member& buyer) { ComeBack(buyer, "buyer"); });

    Serve("seller", "buyer", InTheClub);
    servers->EditRealm([](backend::Realm& realm) {
        const std::uint32_t resident = realm.clubs.AddResident({.username = "Wren"});
        realm.clubs.JoinResident(realm.clubs.FindByName(kClub)->id, resident, backend::ClubRank::Member);
    });
    // The backend's clock moves only here: a resident outbids after 20 minutes of rest, and the auction ends.
    FromPlayers("bid");
    Time::Advance(20 * 60);
    FromPlayers("leads");
    Time::Advance(6 * 3600);
    FromPlayers("seller-quit");
    FromPlayers("buyer-quit");
    EXPECT_EQ(Balances(servers->GetAccount(kSeller)), FromPlayers("seller-balances"));
    EXPECT_EQ(Balances(servers->GetAccount(kGuest)), FromPlayers("buyer-balances"));
    // The games that start again agree with the backend's clock, as a device's would.
    notes.Write("clock", std::to_string(Time::UtcNow().UnixSeconds()));
    notes.Write("restart");
    AwaitPlayers();
}

} // namespace

namespace {

/// Seasons end on Mondays at 10:00 UTC.
std::int64_t SeasonEndAfter(DateTime now)
{
    DateTime end = now.Date().AddHours(10);
    while (end <= now || end.DayOfWeek() != 1)
        end = end.AddDays(1);
    return end.UnixSeconds();
}

std::string TierName(int tier)
{
    return Screens::Tag("Guild_Ladder_Div{0}", (tier - 1) / 3) + Format(" {0}", 3 - (tier - 1) % 3);
}

/// A member sees the club on the ladder, and collects the season's reward once when the season has ended.
void Climb(Member& member, const std::string& name)
{
    member.UntilNote("scored");
    member.OpenClub();
    const std::string ownRow = "LadderTab/List/Scroll/Viewport/Content/2";
    // The news of the club's entry lets the next opening of the view pull the ladder.
    member.Until(
        [&] {
            OpenTab(member, "btnSocial");
            OpenTab(member, "btnLadder");
            return member.game.IsShown(ownRow);
        },
        "the club on the ladder");
    EXPECT_EQ(member.TextOf("Content/1/ClubText"), "Owls");
    EXPECT_EQ(member.TextOf("Content/2/ClubText"), kClub);
    EXPECT_TRUE(member.Shown("Content/2/Highlight"));
    member.Until(
        [&] {
            OpenTab(member, "btnSocial");
            OpenTab(member, "btnLadder");
            return member.TextOf("Division/Container/Rank") == TierName(1);
        },
        "the club's first tier");
    member.Note(name + "-ranked");

    member.Until([] { return TheAccount().HasLadderReward(); }, "the season's reward");
    OpenTab(member, "btnSocial");
    OpenTab(member, "btnLadder");
    EXPECT_THAT(member.TextOf("LadderTab/Top/Season/Timer"),
                testing::HasSubstr(Screens::Tr(Str::Guild_Ladder_SeasonRecap, 2)));
    const int gems = TheAccount().Gems();
    member.game.Tap("Season/ButBG/But");
    member.game.Wait("LadderRewards", kNewsSeconds);
    member.game.Run(1);
    UIMan::self->ClearRewardPopups(0);
    member.Until([] { return !TheAccount().HasLadderReward(); }, "the claim");
    EXPECT_GT(TheAccount().Gems(), gems);
    member.game.Tap("Season/ButBG/But");
    member.game.Run(1);
    EXPECT_FALSE(member.game.IsShown("LadderRewards")) << "a reward is collected once";
    member.Note(name + "-gems", std::to_string(TheAccount().Gems()));

    // The next season has begun, and runs to the Monday after.
    const std::int64_t next = std::stoll(member.Read("next-season"));
    member.Until([&] { return TheAccount().GuildSeasonTimer() == next; }, "the next season");
    EXPECT_THAT(member.TextOf("LadderTab/Top/Season/Timer"),
                testing::HasSubstr(Screens::Tr(Str::Guild_Ladder_SeasonEnd)));
    // Second in its tier, the club has risen to the next.
    member.Until(
        [&] {
            OpenTab(member, "btnSocial");
            OpenTab(member, "btnLadder");
            return member.TextOf("Division/Container/Rank") == TierName(2);
        },
        "the club's new tier");
}

} // namespace

TEST_F(ClubTwoPlayers, ASeasonEndsWhileBothPlayAndEachCollectsItsRewardOnce)
{
    AddPlayer("owner", "owner/settings.json", [](Member& member) { Climb(member, "owner"); });
    AddPlayer("guest", "guest/settings.json", [](Member& member) { Climb(member, "guest"); });

    Serve("owner", "guest", [](backend::Account& account, backend::Clubs& clubs) { JoinClub(clubs, account, kClub); });
    // Both clubs score in their first season: Larks below Owls, whom the backend plays.
    servers->EditRealm([](backend::Realm& realm) {
        const int owls = realm.clubs.CreateForResident({.name = "Owls"}, realm.clubs.AddResident({.username = "Owl"}));
        realm.clubs.SetStanding(realm.clubs.FindByName(kClub)->id, 120, 0);
        realm.clubs.SetStanding(owls, 300, 0);
    });
    notes.Write("scored");
    FromPlayers("owner-ranked");
    FromPlayers("guest-ranked");
    const std::int64_t end = SeasonEndAfter(Time::UtcNow());
    Time::Advance(static_cast<double>(end - Time::UtcNow().UnixSeconds()) + 1);
    notes.Write("next-season", std::to_string(SeasonEndAfter(Time::UtcNow())));
    AwaitPlayers();
    for (const auto& [name, id] : {std::pair{"owner", kSeller}, {"guest", kGuest}}) {
        const backend::Account account = servers->GetAccount(id);
        EXPECT_EQ(std::to_string(account.gems), FromPlayers(std::string(name) + "-gems")) << name;
        EXPECT_FALSE(account.topics["ladder"].contains("reward")) << name << " has nothing more to claim";
    }
}
