/*
 * Hands a finished match and the report on it to SettleMatch, then compares the answer with the
 * stored account. One test follows the relic of a won crate, the other the ticket that the match
 * owner pays. The ticket test puts a recorder in place of the realm's push, so it sees which
 * messages would go out to the owner.
 */
#include "backend/lobby/Match.h"
#include "online/wire/Protocols.h"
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

    // The whole map is compared, so a second relic or one of another boss fails too.
    EXPECT_EQ(Stored().relics, (std::map<int, int>{{relic, 1}}));
    const Json rewards = Json::parse(answer.body).at("data").at(std::to_string(Stored().id));
    EXPECT_EQ(rewards.at("relics"), Json({{std::to_string(relic), 1}}));
}

// The owner's game takes the ticket as its reward comes in. An owner killed during the match gets none, and its game,
// restarted meanwhile, has read its account before the charge.
TEST_F(BackendRules, TheMatchOwnerHearsOfItsTicketFromItsRewardOrElseFromTheMessageServer)
{
    std::vector<std::pair<std::uint32_t, Message>> sent;
    realm.push = [&sent](std::uint32_t account, const Message& message) { sent.emplace_back(account, message); };
    const std::uint32_t owner = Stored().id;
    Edit([](Account& account) { account.tickets = 5; });
    const Match match{.bossId = 37, .level = 1, .participants = {{.account = owner}}};
    // The order matters, since the recorded messages are not cleared between the runs: the run
    // that stays must find none, and the one that leaves then finds exactly one.
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "stays" : "leaves");
        platform::HttpFields form{{"boss_id", "37"}, {"outcome", "1"}, {"boss_level", "1"}};
        // The owner's id in this field marks it as gone, and the answer then has no entry for it.
        if (!stays)
            form.emplace_back("disconnects[0]", std::to_string(owner));
        const int before = Stored().tickets;
        const HttpAnswer answer =
            SettleMatch(realm, match, {.method = "POST", .path = "multiplayer-complete", .form = form});
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(Stored().tickets, before - 1);
        EXPECT_EQ(json::Has(Json::parse(answer.body).at("data"), std::to_string(owner)), stays);
        if (stays) {
            EXPECT_TRUE(sent.empty()) << "the reward takes the ticket in the game";
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        auto& [account, message] = sent.front();
        EXPECT_EQ(account, owner);
        EXPECT_EQ(message.ReadByte(), Protocols::MessageServer::SV_TICKETS);
        // The tickets go from 5 to 4 in the first run and to 3 in the second, so the message
        // carries 3: the new total, not the charge.
        EXPECT_EQ(message.ReadVarUlong(), static_cast<std::uint64_t>(before - 1));
    }
}

} // namespace
} // namespace backend
