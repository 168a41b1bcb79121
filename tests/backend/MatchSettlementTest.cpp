#include "backend/lobby/Match.h"
#include "tests/backend/BackendRules.h"

namespace backend {
namespace {

TEST_F(BackendRules, AWonCrateGivesTheRelicOfItsOwnBoss)
{
    constexpr int kBoss = 62;
    const int relic = Scalar("SELECT relic_id FROM bosses WHERE id = 62;");
    ASSERT_NE(relic, 0);
    const Match match{.bossId = kBoss, .level = 300, .participants = {{.account = Stored().id}}};
    // From tier 8 up, the boss's crates hold its relic.
    const HttpCall report{.method = "POST",
                          .path = "multiplayer-complete",
                          .form = {{"boss_id", "62"}, {"outcome", "1"}, {"boss_level", "300"}}};
    const HttpAnswer answer = SettleMatch(realm, match, report);
    ASSERT_EQ(answer.status, 200) << answer.body;

    EXPECT_EQ(Stored().relics, (std::map<int, int>{{relic, 1}}));
    const Json rewards = Json::parse(answer.body).at("data").at(std::to_string(Stored().id));
    EXPECT_EQ(rewards.at("relics"), Json({{std::to_string(relic), 1}}));
}

} // namespace
} // namespace backend
