/*
 * Drives the store's purchase paths through the request handler and checks what the account holds
 * afterwards. Most tests set a balance or club in the realm, post a request through Accepts or
 * Refuses, then read the account back with Stored or the login reply. Receipt builds the form that
 * most of the purchase tests share, while the gift test builds its own because it names a
 * recipient. Waiting times and daily payouts are tested by moving the clock with Time::Advance, so
 * the order of purchase, login and advance decides each result.
 */
#include "backend/api/Ads.h"
#include "platform/desktop/TestAds.h"
#include "platform/desktop/TestStore.h"
#include "tests/backend/BackendRules.h"

namespace backend {
namespace {

using BackendStore = BackendRules;

// The payload is made from the same product and id that the form carries, so an untouched receipt
// agrees with itself. The order of the fields matters: the payload sits at index 1, where a test
// below swaps it.
platform::HttpFields Receipt(const std::string& identifier, const std::string& id)
{
    const std::string product = "com.quorvane.pelorin." + identifier;
    return {{"transaction_id", id},
            {"payload", platform::test_store::Payload(product, id)},
            {"product_id", product},
            {"store", "Fake"}};
}

TEST_F(BackendStore, ChestsCostTheirPriceAndTheFreeOneHasToBeWaitedFor)
{
    // The balance is the price of ten chests, 2690, plus 298. The remainder proves the exact price
    // and is also too little for a single chest, which the next refusal relies on.
    Edit([](Account& account) { account.gems = 2690 + 298; });
    EXPECT_FALSE(Accepts("chest/13/10").at("soulstones").empty());
    EXPECT_EQ(Stored().gems, 298);
    Refuses(ApiError::NotEnoughGems, "chest/13/1");
    // With 298 gems left these still answer NotAvailable and not NotEnoughGems: a count of 0 or 7
    // of a chest that is sold, and chests that cannot be bought at all.
    for (const char* path : {"chest/13/0", "chest/13/7", "chest/16/1", "chest/41/1", "chest/43/1", "chest/999/1"})
        Refuses(ApiError::NotAvailable, path);

    EXPECT_FALSE(Accepts("chest/11/1").empty());
    Refuses(ApiError::NotYet, "chest/11/1");
    EXPECT_EQ(Login().at("free_pull").at("11"), Time::UtcNow().AddHours(4).UnixSeconds());
    // Four hours are 14400 seconds, so the clock lands exactly on the time that login announced.
    // The chest must open at that second, not one later.
    Time::Advance(4 * 3600);
    Accepts("chest/11/1");
}

// Asked for directly, as a client that skips the shop's own check would.
TEST_F(BackendStore, TheClubChestIsSoldOnlyInAClubOfClubVipFifteen)
{
    const int cost = Scalar("SELECT MAX(cost) FROM guild_chests;");
    // Equal highest and lowest cost means one price holds for the whole table, so the balance
    // check at the end does not depend on which row is sold.
    ASSERT_EQ(cost, Scalar("SELECT MIN(cost) FROM guild_chests;"));
    Edit([](Account& account) { account.gems = 1000; });
    Refuses(ApiError::NotInClub, "guild-chest-purchase");

    Account me = Stored();
    // The club starts at 203999 points, one short of the level needed, so the single point added
    // later is what turns the refusal into a sale. The account is a local copy and has to be saved
    // after joining.
    const int club = realm.clubs.Create({.name = "Owl Court", .vipPoints = 204'000 - 1}, me);
    realm.accounts.Save(me);
    Refuses(ApiError::VipRequired, "guild-chest-purchase");

    realm.clubs.AddPoints(club, {}, 1);
    EXPECT_FALSE(Accepts("guild-chest-purchase").at("soulstones").empty());
    EXPECT_EQ(Stored().gems, 1000 - cost);
}

TEST_F(BackendStore, AReceiptIsGrantedOnceAndToOneAccount)
{
    const int gems = Stored().gems;
    const auto receipt = Receipt("gems.1", "t1");
    const Json first = Accepts("validate-transaction", receipt);
    // Sending the same receipt again must succeed with an identical reply, so a client that lost
    // the first answer can retry. The balance check then shows that the 100 gems came once.
    EXPECT_EQ(Accepts("validate-transaction", receipt), first);
    EXPECT_EQ(Stored().gems, gems + 100);

    // The request is built by hand because it must carry another account's token along with a
    // receipt that has already been used.
    const std::string thief = "Bearer " + api.FindOrCreateAccount("another device").token;
    EXPECT_EQ(
        api.Handle({.method = "POST", .path = "validate-transaction", .form = receipt, .authorization = thief}).status,
        422);
    auto forged = Receipt("gems.4", "t2");
    // The form now claims gems.4 under t2 but carries the payload made for gems.1 under t1. The
    // mismatch alone must be enough for a refusal.
    forged[1] = receipt[1];
    Refuses(ApiError::Invalid, "validate-transaction", forged);
    Refuses(ApiError::Invalid, "validate-transaction", Receipt("nothing", "t3"));
    EXPECT_EQ(Stored().gems, gems + 100);
}

// Each receipt is kept by its id: one that names nothing, or one long enough to swell every account it reaches, is
// turned away.
TEST_F(BackendStore, AReceiptIdIsNeitherBlankNorLong)
{
    const int gems = Stored().gems;
    for (const std::string& id :
         {std::string(), std::string(" "), std::string("\t\n"), std::string(kLongestId + 1, 't')})
        Refuses(ApiError::Invalid, "validate-transaction", Receipt("gems.1", id));
    EXPECT_EQ(Stored().gems, gems);
    // The limit itself is still allowed, and spaces around a letter do not make an id blank. Two
    // grants of 100 give the 200 checked below.
    Accepts("validate-transaction", Receipt("gems.1", std::string(kLongestId, 't')));
    Accepts("validate-transaction", Receipt("gems.1", " t "));
    EXPECT_EQ(Stored().gems, gems + 200);
}

// A receipt sent again gets its first answer again. Of the answers the account keeps the latest only, so that it stays
// the same size however much is bought; an older receipt is still never granted twice.
TEST_F(BackendStore, AnAccountKeepsTheAnswersToItsLatestPurchasesOnly)
{
    const auto receipt = [](int purchase) {
        // The number runs from 1000 to 1063, four digits throughout, so each id is exactly
        // kLongestId long. Differences in account size therefore cannot come from ids of different
        // length.
        return Receipt("gems.1", std::to_string(1000 + purchase) + std::string(kLongestId - 4, 't'));
    };
    const int gems = Stored().gems;
    constexpr int kPurchases = 64;
    std::vector<Json> answers;
    std::size_t halfway = 0;
    for (int purchase = 0; purchase < kPurchases; ++purchase) {
        answers.push_back(Accepts("validate-transaction", receipt(purchase)));
        // Taken after the 33rd purchase, by when the kept answers must have reached their full
        // number. The 31 purchases that follow may add no more than 8 characters.
        if (purchase == kPurchases / 2)
            halfway = json::Dump(ToJson(Stored())).size();
    }
    EXPECT_LE(json::Dump(ToJson(Stored())).size(), halfway + 8) << "a few more digits of gems and points, and no more";
    // Purchase 32 is the 32nd latest of 64, so at least that many answers have to survive.
    // Purchase 0 has lost its answer but is still refused, which means the refusal cannot depend
    // on the answer being kept.
    for (const int purchase : {kPurchases - 1, kPurchases / 2})
        EXPECT_EQ(Accepts("validate-transaction", receipt(purchase)), answers[purchase]);
    Refuses(ApiError::Invalid, "validate-transaction", receipt(0));
    EXPECT_EQ(Stored().gems, gems + kPurchases * 100);
}

// The gifts are the clubmate's at once; their notices wait for the next login, the latest of them only, however many
// are bought while the clubmate stays away.
TEST_F(BackendStore, AClubmateWhoStaysAwayIsToldOfTheLatestGiftsOnly)
{
    Account me = Stored();
    const int club = realm.clubs.Create({.name = "Owl Court"}, me);
    realm.accounts.Save(me);
    Account mate = api.FindOrCreateAccount("mate");
    realm.clubs.Join(club, mate, ClubRank::Member);
    realm.accounts.Save(mate);

    const auto bundle = realm.design.QueryFirst<SQL::Purchasables>(
        "SELECT * FROM purchasables WHERE gifting_allowed != 0 AND type = 1 LIMIT 1;");
    ASSERT_TRUE(bundle);
    const int rows = Scalar(Format("SELECT COUNT(*) FROM purchasable_step_rewards WHERE step_id = (SELECT id FROM "
                                   "purchasable_steps WHERE purchasable_id = {0} ORDER BY purchase LIMIT 1);",
                                   bundle->Id));
    // The row count divides 128 on the next line, so zero has to stop the test here.
    ASSERT_GT(rows, 0);
    // Enough purchases to pass 128 notices by more than one whole gift. With 3 rows it is 42 + 2 =
    // 44 purchases and 132 notices: four must go, which covers all three of gift-0.
    const int purchases = 128 / rows + 2;
    for (int purchase = 0; purchase < purchases; ++purchase) {
        const std::string id = Format("gift-{0}", purchase);
        Accepts("validate-transaction", {{"transaction_id", id},
                                         {"payload", platform::test_store::Payload(bundle->BundleID(), id)},
                                         {"product_id", bundle->BundleID()},
                                         {"store", "Fake"},
                                         {"users[]", std::to_string(mate.id)}});
    }
    const Json notices = json::Object(json::Member(realm.accounts.Find(mate.id)->topics, "store"), "gifts");
    EXPECT_LE(notices.size(), 128u);
    // The count may fall short of 128 by less than one gift, which leaves room for dropping
    // notices gift by gift. With 3 rows, 126 to 128 pass.
    EXPECT_GT(notices.size(), 128u - static_cast<std::size_t>(rows));
    EXPECT_TRUE(notices.contains(Format("gift-{0}/0", purchases - 1)));
    EXPECT_FALSE(notices.contains("gift-0/0"));
}

TEST_F(BackendStore, ASubscriptionPaysOnceADay)
{
    Accepts("validate-transaction", Receipt("subscription.1", "t1"));
    // Login itself pays out, so the second call on the same day finds nothing left to give.
    EXPECT_EQ(Login().at("subscription_rewards").at("gems"), 50);
    EXPECT_FALSE(Login().contains("subscription_rewards"));
    Time::Advance(86400);
    EXPECT_TRUE(Login().contains("subscription_rewards"));
    // This is day 32 after the purchase, when the subscription has run out.
    Time::Advance(31 * 86400);
    EXPECT_FALSE(Login().contains("subscription_rewards"));
}

TEST_F(BackendStore, AnAdViewCountsOnlyWhenSignedAndOnlyOnce)
{
    platform::Settings settings;
    WriteAdSettings(realm, settings);
    const auto report = [&](const std::string& view, const std::string& token) {
        platform::HttpFields form = {
            {"appid", settings.standardAds.appId}, {"uid", std::to_string(Stored().id)}, {"view", view}, {"pub5", "1"}};
        // The signature is computed before the field is appended, so it covers the four fields
        // above and not itself.
        form.emplace_back("sid", platform::test_ads::Signature(token, form));
        return api.Handle({.method = "POST", .path = "ad-callback", .form = form}).status;
    };

    // A token belonging to the other set of ads does not fit this appid. The refused view is not
    // used up, since "a" is accepted right after.
    EXPECT_EQ(report("a", settings.coppaAds.securityToken), 403);
    for (const char* view : {"a", "b", "c", "d", "e", "f", "over the day's limit"})
        EXPECT_EQ(report(view, settings.standardAds.securityToken), 200);
    EXPECT_EQ(report("a", settings.standardAds.securityToken), 422);
    for (const std::string& view : {std::string(), std::string("\t"), std::string(kLongestId + 1, 'v')})
        EXPECT_EQ(report(view, settings.standardAds.securityToken), 422) << view.size();
    // The seven accepted views each pushed once, including the one over the limit, while the
    // refused ones pushed nothing. Only six of them count towards the 6 * 60 = 360 below.
    EXPECT_EQ(pushed.size(), 7u);
    EXPECT_EQ(Login().at("oc").at(0).at("a"), 6 * 60);
}

} // namespace
} // namespace backend
