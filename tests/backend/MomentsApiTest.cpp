/*
 * Completes moments one after another on a single account and checks the grants, the refusal of a
 * repeat and the list that login still offers. The steps build on each other, so their order
 * matters.
 */
#include "tests/backend/BackendRules.h"

namespace backend {

TEST_F(BackendRules, EachMomentCompletesOnceWithItsOwnGrant)
{
    EXPECT_EQ(Login()["moments"], Json::parse("[1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13]"));
    EXPECT_FALSE(Login().contains("tm_hero"));

    EXPECT_EQ(Accepts("complete-moment/2"), Json::parse(R"({"soulstones": {"15": 70}})"));
    Refuses(ApiError::AlreadyOwned, "complete-moment/2");
    Refuses(ApiError::AlreadyOwned, "complete-moment/9");
    EXPECT_EQ(Login()["tm_hero"], 15);

    const Json fragments = Accepts("complete-moment/1");
    EXPECT_EQ(fragments["fragments"]["194"], Scalar("SELECT pieces FROM items WHERE id = 194;"));
    EXPECT_EQ(Accepts("complete-moment/10"), Json::parse(R"({"gems": 25})"));
    EXPECT_EQ(Accepts("complete-moment/11"), Json::parse(R"({"tickets": 2})"));
    EXPECT_EQ(Stored().gems, 350 + 25);

    // Unlocking a hero and building gear are the lessons 4 and 5 themselves.
    Accepts("purchase-hero/15");
    constexpr const char* kLessonSet =
        "FROM gearset_item s JOIN gearsets g ON g.id = s.gearset_id WHERE g.hero_id = 15 "
        "AND g.tier_id = 1";
    // Counts the set's entries with a smaller id than the entry of item 194, which gives its slot
    // from zero: two entries before it make slot 2.
    const int slot =
        Scalar(Format("SELECT COUNT(*) {0} AND s.id < (SELECT s.id {0} AND s.item_id = 194);", kLessonSet));
    Accepts(Format("fill-gearset-slot/15/{0}", slot));
    // Of the twelve, 1, 2, 10 and 11 were completed by request, 4 and 5 by the purchase and the
    // gear, which leaves six.
    EXPECT_EQ(Login()["moments"], Json::parse("[3, 6, 7, 8, 12, 13]"));
    Refuses(ApiError::AlreadyOwned, "complete-moment/4");
}

} // namespace backend
