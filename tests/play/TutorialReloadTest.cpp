// A new content published while a new player is in the tutorial: the game reloads everything, as it does for any
// player, and the tutorial goes on from the module that the server still lists.

#include "app/Game.h"
#include "backend/net/HttpsServer.h"
#include "platform/Settings.h"
#include "screens/meta/LoadPanel.h"
#include "tests/play/BattleTest.h"

namespace {

class TutorialReload : public BattleTest {
protected:
    /// Serves a copy of the content with another design bundle, and makes the game log in again to find it.
    void PublishNewContent(int version)
    {
        const TempFolder& copy = mCopies.emplace_back();
        std::filesystem::copy(Resources::ContentFolder() / "server", copy.Path(),
                              std::filesystem::copy_options::recursive);
        const auto list = copy.Path() / "Prod/01.02.16/AssetBundles/Android/BundleInfo.txt";
        std::string lines = ReadFile(list).value();
        const std::size_t start = lines.find("\ndesign=") + 8;
        lines.replace(start, lines.find(',', start) - start, std::to_string(version));
        ASSERT_TRUE(ReplaceFile(list, lines));
        mServer.emplace(backend::Authority(game->Home() / "backend").Issue({"127.0.0.1"}), 0, copy.Path());
        platform::Settings::Current().contentUrl = mServer->Url();
        const Ref<Player> before = Game::self->GetPlayer();
        game->Backend().DropConnections();
        game->WaitUntil([&] { return !before; }, 120, "the reload");
    }

    void Continue()
    {
        game->Wait("Dialog/imgBackground/Caret", 90);
        game->Tap("Dialog/BtnOK");
    }

    std::vector<int> ModulesLeft() { return game->Backend().GetAccount(1).tutorial; }

private:
    std::list<TempFolder> mCopies;
    std::optional<backend::HttpsServer> mServer;
};

TEST_F(TutorialReload, GoesOnFromTheModuleThatTheServerStillLists)
{
    Start({.newPlayer = true});
    const std::vector<int> all = ModulesLeft();
    Continue();
    PublishNewContent(7);
    // Ilvera's door again, from its first line, over the loading screen that it then takes away.
    Continue();
    Continue();
    game->Wait("AgeCheck/imgBackground/InputField", 10);
    EXPECT_EQ(ModulesLeft(), all);
    game->Tap("AgeCheck/imgBackground/InputField");
    game->Type("25");
    game->Tap("AgeCheck/imgBackground/btnOK");
    game->WaitUntilGone("AgeCheck", 10);
    game->Wait("Dialog/imgBackground/Caret", 10);
    const std::vector<int> afterTheAge = ModulesLeft();
    ASSERT_LT(afterTheAge.size(), all.size());

    PublishNewContent(8);
    game->Wait("Dialog/imgBackground/Caret", 90);
    game->WaitUntil([] { return !LoadPanel::self; }, 30, "the loading screen to go");
    EXPECT_EQ(ModulesLeft(), afterTheAge);
    EXPECT_FALSE(game->IsShown("AgeCheck"));
}

} // namespace
