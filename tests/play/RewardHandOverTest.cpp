// A grant of many kinds hands one reward popup over to the next, card and chest alike, while the player taps through
// them: on no frame does the screen show two of them, nor two "Tap to continue", in English or French.

#include "content/Locale.h"
#include "profile/TicketsManager.h"
#include "tests/play/ScreenTest.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

namespace {

/// Gold, tickets and powerups come on cards of their own outside a chest, the rest in chest reveals.
constexpr std::string_view kManyKinds =
    R"({"soulstones": {"15": 6, "1": [7, 8]}, "gold": 3e9, "tickets": 2, "gems": 5, "powerups": {"7": "3"}})";

class RewardHandOver : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Begin({.round = 60, .locale = GetParam()}); }

    /// The hints to tap on that are drawn now, by path.
    static std::vector<std::string> ShownHints()
    {
        const std::string hint = Locale::self->GetStringByTag("TapToContinue");
        std::vector<std::string> shown;
        for (const Ref<Text>& text : Node::FindAllInScene<Text>()) {
            const Node& node = text->GetNode();
            if (node.IsActiveInScene() && text->GetText() == hint && text->GetColor().a > 0.01f &&
                node.Get<RectTransform>()->ScreenRect().height > 1)
                shown.push_back(node.Path());
        }
        return shown;
    }
};

TEST_P(RewardHandOver, EachPopupShowsOneHintAndHandsOverCleanly)
{
    ASSERT_TRUE(TheAccount().SetRewardData(Json::parse(kManyKinds), UserData::kRewardSource::Moment, "chest_7", true));
    const std::size_t popups = UIMan::self->Rewards().size();
    EXPECT_EQ(popups, 7u);
    for (std::size_t popup = 0; popup < popups && !HasFailure(); ++popup) {
        // Each popup is shown whole, then tapped away, frame by frame.
        for (int frame = 0; frame < 200 && !HasFailure(); ++frame) {
            game->Step();
            EXPECT_LE(ShownHints().size(), 1u) << testing::PrintToString(ShownHints());
            if (frame == 150) {
                EXPECT_EQ(ShownHints().size(), 1u) << "popup " << popup;
                game->Tap(Vec2(360, 900));
            }
        }
        EXPECT_EQ(UIMan::self->Rewards().size(), popups - popup - 1);
    }
    EXPECT_THAT(ShownHints(), testing::IsEmpty());
}

TEST_P(RewardHandOver, ATicketBoughtWhileARewardShowsWaitsForIt)
{
    game->Backend().EditAccount(1, [](backend::Account& account) {
        account.gems = 1000;
        account.tickets = 0;
    });
    TheAccount().AddGems(1000, UserData::kRewardSource::Admin);
    TheAccount().SetTickets(0);
    ASSERT_TRUE(TheAccount().SetRewardData(Json::parse(R"({"gold": 3e9})"), UserData::kRewardSource::Moment, "", true));
    game->Run(1);
    ASSERT_EQ(ShownHints().size(), 1u);
    Quorvane::Currencies::Tickets::TicketsManager::self->PurchaseTicket();
    game->WaitUntil([] { return TheAccount().Tickets() == 1; }, 5, "a ticket");
    for (int tap = 0; tap < 2 && !HasFailure(); ++tap) {
        for (int frame = 0; frame < 150 && !HasFailure(); ++frame) {
            game->Step();
            EXPECT_LE(ShownHints().size(), 1u) << testing::PrintToString(ShownHints());
        }
        EXPECT_EQ(ShownHints().size(), 1u) << "popup " << tap;
        game->Tap(Vec2(360, 900));
    }
    game->Run(1);
    EXPECT_THAT(ShownHints(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, RewardHandOver, testing::Values("en-US", "fr-FR"),
                         [](const auto& info) { return std::string(info.param, 2); });

} // namespace
