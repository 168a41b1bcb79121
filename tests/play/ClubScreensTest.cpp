// The club screen, played by touch against the real local backend.

#include "backend/Realm.h"
#include "content/design/GameValues.h"
#include "engine/input/Input.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "online/MessageClient.h"
#include "screens/ScreenCommon.h"
#include "tests/play/ScreenTest.h"

namespace {

using testing::HasSubstr;

class ClubScreens : public ScreenTest {
protected:
    void Begin(int gems = 200)
    {
        ScreenTest::Begin({.round = 55, .edit = [gems](backend::Account& account) { account.gems = gems; }});
    }

    void OpenClub()
    {
        game->Tap("ClubBut");
        game->Wait("SocialPanel", 2);
        game->Run(1);
    }

    std::string TextOf(std::string_view path) const { return At(path).Get<Text>()->GetText(); }

    /// Types into the on-screen keyboard that a tap has opened, and finishes with Enter.
    void TypeAndFinish(const std::string& text)
    {
        game->Type(text);
        Input::PressKey(Key::Enter);
        game->Run(0.6);
    }

    void Found(const std::string& name)
    {
        game->Tap("Tabs/btnLadder");
        game->Tap("GuildCreateTab/InputField");
        game->Type(name);
        game->Tap("GuildCreateTab/YesBut");
        game->WaitUntil([] { return TheAccount().GuildRank() == 3; }, 5, "the founder's rank");
        game->Run(0.5);
    }

    static int Self() { return static_cast<int>(GameValues::self->m_UserID); }
};

TEST_F(ClubScreens, AFounderPaysFiftyGemsAndRunsTheClubFromItsScreen)
{
    Begin();
    OpenClub();
    EXPECT_EQ(TextOf("Tabs/btnSocial/Text"), "Search");
    EXPECT_EQ(TextOf("Tabs/btnLadder/Text"), "Create");
    EXPECT_FALSE(At("Tabs/btnInfo").IsShown());
    // Residents' clubs exist from the start.
    game->WaitUntil([this] { return At("NoGuildTab/List/Scroll/Viewport/Content/GLG")->ChildCount() > 0; }, 5,
                    "the clubs that are found");
    Shot("club_search");

    Found("Owl Court");
    EXPECT_EQ(TheAccount().Gems(), 150);
    EXPECT_EQ(TheAccount().GuildName(), "Owl Court");
    EXPECT_TRUE(At("PlayTabTest").IsShown());
    EXPECT_EQ(TextOf("Tabs/btnSocial/Text"), "Club");
    EXPECT_TRUE(At("Tabs/btnInfo").IsShown());

    game->Tap("Tabs/btnInfo");
    game->Run(0.5);
    const std::string row = Format("GuildMemberList/Scroll/Viewport/Content/{0}", Self());
    game->Wait(row, 3);
    EXPECT_EQ(TextOf(row + "/Title"), "Owner");
    EXPECT_EQ(TextOf("Info/Header/Text"), "Owl Court Info");
    EXPECT_EQ(TextOf("Info/MotD/Text"), Screens::Tr(LocaleIds::kStrings::Guild_Info_MotD_Default_Officer))
        << "a new club has no message";

    // The owner's settings go to the server, and come back to every member through it.
    game->Tap("Members/Header/InfoTabs/btnManage");
    game->Tap("ManageTab/JoinMode/Box/Right");
    game->Tap("ManageTab/SaveBut");
    game->WaitUntil([] { return TheAccount().GuildJoinMode() == 2; }, 3, "the new join mode");
    Shot("club_manage");

    game->Tap("Info/MotD/But");
    TypeAndFinish("Boss <b>at</b> nine {0}");
    game->WaitUntil([] { return TheAccount().GuildMessageOfTheDay() == "Boss <b>at</b> nine {0}"; }, 3, "the message");
    game->Run(0.5);
    EXPECT_EQ(TextOf("Info/MotD/Text"), "Boss <b>at</b> nine {0}");

    // A refused save shows its popup and changes nothing.
    ExpectRefusal("guild-update", [&] {
        game->Tap("ManageTab/JoinMode/Box/Right");
        game->Tap("ManageTab/SaveBut");
    });
    EXPECT_EQ(TheAccount().GuildJoinMode(), 2);

    game->Tap("Tabs/btnSocial");
    game->Tap("PlayTabTest/Social/Chat/ChatButs/ChatBut");
    TypeAndFinish("Hello club");
    game->Wait("Social/Chat/Scroll/Viewport/Content/GLG/0", 3);
    EXPECT_EQ(TextOf("GLG/0/Container/Text"), "Hello club");
    EXPECT_TRUE(At("GLG/0/Container/BG1").IsShown());
    Shot("club_chat");

    // Closing while a request is under way loses nothing; the page kept the choice that was refused.
    game->Tap("Tabs/btnInfo");
    game->Tap("Members/Header/InfoTabs/btnManage");
    game->Tap("ManageTab/SaveBut");
    game->Tap("SocialPanel/CloseBut/But");
    game->WaitUntilGone("SocialPanel", 3);
    game->WaitUntil([] { return TheAccount().GuildJoinMode() == 3; }, 3, "the saved join mode");
}

TEST_F(ClubScreens, WithoutEnoughGemsNoClubIsFoundedAndARefusalChangesNothing)
{
    Begin(49);
    OpenClub();
    game->Tap("Tabs/btnLadder");
    EXPECT_FALSE(At("GuildCreateTab/YesBut").Get<Button>()->Interactable());

    TheAccount().AddGems(10, UserData::kRewardSource::Admin);
    game->Tap("Tabs/btnSocial");
    game->Tap("Tabs/btnLadder");
    game->Tap("GuildCreateTab/InputField");
    game->Type("Poor Club");
    game->Tap("GuildCreateTab/YesBut");
    game->Wait("Error", 3);
    EXPECT_THAT(TextOf("Error/Text"), HasSubstr("not have enough gems"));
    EXPECT_FALSE(TheAccount().GuildID());
}

} // namespace
