// The screens whose small print once fell below the look's floor, far into the game where numbers run long, in
// English and French: each of their texts is drawn at 18 px or more.

#include "tests/play/ScreenTest.h"

#include <gmock/gmock.h>

namespace {

class ReadableText : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Begin({.round = 852,
               .edit = [](backend::Account& account) { account.highestPrestigeRound = 850; },
               .locale = GetParam()});
    }

    void ExpectReadable(std::initializer_list<std::string_view> paths, const std::string& view)
    {
        for (const std::string_view path : paths)
            EXPECT_THAT(TextsBelowFloor(path), testing::IsEmpty()) << view;
        Shot(Format("readable_{0}_{1}", view, std::string(GetParam(), 2)));
    }
};

TEST_P(ReadableText, TheAchievementsTheBagAndTheHeroDetailsReadAtTheFloor)
{
    OpenFromMenu("Achievements");
    game->Run(0.6);
    ExpectReadable({"AchievementPanel"}, "achievements");
    game->Tap("AchievementPanel/CloseBut/But");
    game->WaitUntilGone("AchievementPanel");

    OpenFromMenu("Adventure");
    game->Tap("Content/900");
    game->Wait("BagDetails/BG/Rewards/Hint");
    game->Run(0.6);
    ExpectReadable({"BagDetails/BG"}, "bag");
    game->Tap("BagDetails/BG/ExitBut");
    game->Tap("ZonePanel/CloseBut/But");
    game->WaitUntilGone("ZonePanel");

    game->Tap("Currency/XP/BG");
    game->Run(0.5);
    game->Tap("Team/GLG/2/BG/But");
    game->Run(0.6);
    ExpectReadable({"LeftInfoNames", "RightInfoNames"}, "hero");
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, ReadableText, testing::Values("en-US", "fr-FR"),
                         [](const auto& info) { return std::string(info.param, 2); });

} // namespace
