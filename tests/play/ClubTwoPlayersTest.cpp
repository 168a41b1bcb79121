// Two players in one club, each in a process of their own against one backend, by touch: one founds the club, the
// other finds it and applies; they go through every rank and back, chat, and find it all again after a restart.

#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/flow/BattleContext.h"
#include "content/design/GameValues.h"
#include "engine/input/Input.h"
#include "engine/widgets/Text.h"
#include "online/MessageClient.h"
#include "platform/Preferences.h"
#include "profile/UserData.h"
#include "screens/clubs/SocialPanel.h"
#include "tests/play/ProcessNotes.h"
#include "ui/UIMan.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>

namespace {

constexpr std::uint32_t kGuest = 2;
/// How soon news must reach the other player. A push takes a second or two on a quiet machine and several on a
/// loaded one; the bound stays far below the 60 s keep-alive and the 120 s check-in, so news that only a poll or a
/// new login would bring still fails.
constexpr double kNewsSeconds = 10;

/// One player's game, by touch.
class Member {
public:
    Member(const Notes& notes, const std::string& name)
        : game({.home = notes.folder / name, .now = notes.noon, .ownBackend = false, .realTime = true}), mNotes(notes)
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

    void Note(const std::string& note) const { mNotes.Write(note); }
    void UntilNote(const std::string& note)
    {
        Until([&] { return mNotes.Has(note); }, note);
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
    owner.game.Wait(Format("GuildApplications/Scroll/Viewport/Content/{0}", kGuest), kNewsSeconds);
    owner.game.Tap(Format("GuildApplications/Scroll/Viewport/Content/{0}/AcceptBut", kGuest));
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
    owner.game.Tap("Social/Chat/ChatButs/ChatBut");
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
    guest.game.Tap("Social/Chat/ChatButs/ChatBut");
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
        std::fflush(nullptr);
        if (const pid_t child = fork(); child != 0)
            return mPlayers.push_back(child);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        try {
            notes.Read(cue);
            {
                Member member(notes, name);
                play(member);
            }
            notes.Write(name + "-quit");
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << ": " << error.what();
        }
        if (HasFailure())
            notes.Write("failed");
        std::fflush(nullptr);
        _exit(HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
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

    Notes notes;
    std::vector<pid_t> mPlayers;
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

    Time::SetUtcNow(notes.noon);
    backend::Backend servers(backend::Options{notes.folder / "backend", Resources::ContentFolder() / "server"});
    servers.OnNewAccount([](backend::Account& account) {
        backend::PastTheTutorial(account);
        account.round = 56;
        account.gems = 200;
        account.lastLoginReward = Time::UtcNow().UnixSeconds();
    });
    servers.OnNewAccount([this](backend::Account&) { notes.Write("account"); });
    servers.WriteClientSettings(notes.folder / "owner");
    notes.Read("account");
    servers.WriteClientSettings(notes.folder / "guest");

    // The first two quit before the second two start.
    notes.Read("owner-quit");
    notes.Read("guest-quit");
    notes.Write("restart");
    AwaitPlayers();
    EXPECT_EQ(servers.GetAccount(kGuest).username, "Wanderer2");
}

} // namespace
