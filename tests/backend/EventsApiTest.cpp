/*
 * Checks what the store sells during an event occasion and what quests and prestige pay in its
 * currency. Each test first moves the clock into an occasion, then prepares the stored account,
 * then calls the API and compares the answers with the account left behind. The clock decides
 * which occasion runs, so it has to be set before anything is bought or earned.
 */
#include "tests/backend/BackendRules.h"

#include "backend/api/Currencies.h"

namespace backend {
namespace {

constexpr int kLanterns = 9;
constexpr int kRibbons = 2;

/// The rules of the event occasions, on a day when the one under test runs.
class BackendEvents : public BackendRules {
protected:
    /// Noon of the second day of the occasion.
    void LiveIn(int occasion)
    {
        // The start comes from the design table, so the tests follow the occasion when its dates
        // move.
        const auto start = realm.design.QueryFirst<SQL::Occasions>("SELECT * FROM occasions WHERE id = ?;", {occasion});
        Time::SetUtcNow(engine::DateTime::ParseDate(start.value().Start).value().AddDays(1).AddHours(12));
    }

    void Hold(int currency, int amount)
    {
        // Adds to the balance and does not set it: 119 and then 1 make 120.
        Edit([=](Account& account) { EarnCurrency(account, currency, amount); });
    }

    int Held(int currency)
    {
        Account account = Stored();
        return json::Int(CurrencyOf(account, currency), "a");
    }

    /// Buys one chest under a sale's ruleset, which the store sends as the query's "r".
    HttpAnswer Buy(int chest, int ruleset)
    {
        return api.Handle({.method = "GET",
                           .path = Format("chest/{0}/1", chest),
                           .query = {{"r", std::to_string(ruleset)}},
                           .authorization = "Bearer " + Stored().token});
    }

    // Doubled braces come out as single ones, so code 1 gives {"e":[1]}.
    static std::string ErrorOf(ApiError error) { return Format(R"({{"e":[{0}]}})", static_cast<int>(error)); }
};

TEST_F(BackendEvents, ACaseCostsTheEventsCurrencyAndIsRefusedWhenItIsShort)
{
    LiveIn(8);
    Hold(kLanterns, 119);
    const HttpAnswer refused = Buy(62, 25);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body, ErrorOf(ApiError::NotEnoughCurrency));
    EXPECT_EQ(Held(kLanterns), 119);

    // One more makes 120, the price of the case. The refused try took nothing, so the balance ends
    // at 0.
    Hold(kLanterns, 1);
    EXPECT_EQ(Buy(62, 25).status, 200);
    EXPECT_EQ(Held(kLanterns), 0);
    EXPECT_EQ(Buy(62, 999).status, 422) << "an unknown ruleset sells nothing";
}

TEST_F(BackendEvents, APrizeNeedsItsHeroesAndItsTotalAndIsGivenOnce)
{
    LiveIn(8);
    const auto claim = [&] { return Buy(64, 26); };
    EXPECT_EQ(claim().body, ErrorOf(ApiError::NotAvailable)) << "no hero has three stars";

    Edit([](Account& account) {
        for (const int hero : {12, 15, 17})
            account.heroes[hero].stars = 3;
    });
    // With the stars in place, the total is what still holds the prize back.
    Hold(kLanterns, 599);
    EXPECT_EQ(claim().body, ErrorOf(ApiError::NotAvailable)) << "599 of the 600 lanterns";

    Hold(kLanterns, 1);
    EXPECT_EQ(claim().status, 200);
    EXPECT_EQ(claim().body, ErrorOf(ApiError::LimitReached));
    EXPECT_EQ(Stored().soulstones.at(12), 60);
}

TEST_F(BackendEvents, TheSecondOfferWaitsForTheFirst)
{
    LiveIn(13);
    // The balance is full from the start, so the first refusal comes from the order of the offers
    // and not from a shortage.
    Hold(kRibbons, 20000);
    EXPECT_EQ(Buy(45, 22).body, ErrorOf(ApiError::NotAvailable));
    EXPECT_EQ(Buy(44, 21).status, 200);
    EXPECT_EQ(Buy(45, 22).status, 200);
    EXPECT_EQ(Held(kRibbons), 20000) << "the offers cost nothing";
}

TEST_F(BackendEvents, TheLanternStepsAreSoldOneAfterTheOther)
{
    constexpr int kStepCost = 199;
    LiveIn(8);
    // 398 gems pay for exactly two steps. Had the early or the repeated try cost anything, the
    // second step could not be paid.
    Edit([](Account& account) { account.gems = 2 * kStepCost; });
    EXPECT_EQ(Buy(31, 6).body, ErrorOf(ApiError::NotAvailable)) << "the second step before the first";
    EXPECT_EQ(Buy(30, 5).status, 200);
    EXPECT_EQ(Buy(30, 5).body, ErrorOf(ApiError::LimitReached));
    EXPECT_EQ(Buy(31, 6).status, 200);
    EXPECT_EQ(Stored().gems, 0);
}

TEST_F(BackendEvents, DeedsPayTheRunningOccasionsCurrency)
{
    struct Case {
        int occasion;
        int currency;
        int perQuest;
        int perPrestige;
    };
    for (const Case& run : {Case{8, kLanterns, 40, 60}, Case{13, kRibbons, 100, 300}, Case{11, kRibbons, 100, 0}}) {
        SCOPED_TRACE(run.occasion);
        LiveIn(run.occasion);
        // Each run starts afresh. Occasions 13 and 11 share the ribbons, so without the erase the
        // 400 from the first of them would be added to the 100 of the second, and the last check
        // would see 500.
        Edit([](Account& account) {
            account.topics.erase("currencies");
            account.quests = {{1, 1000}};
            account.round = 700;
            account.prestigeLock = 0;
        });
        const Json quest = Accepts("complete-quest/1");
        EXPECT_EQ(json::Int(json::Object(quest, "oc"), std::to_string(run.currency)), run.perQuest);
        const Json prestige = Accepts("prestige");
        EXPECT_EQ(json::Int(json::Object(prestige, "oc"), std::to_string(run.currency)), run.perPrestige);
        EXPECT_EQ(Held(run.currency), run.perQuest + run.perPrestige);
    }
    Time::SetUtcNow(engine::DateTime::ParseDate("2001-01-01").value());
    Edit([](Account& account) { account.quests = {{1, 1000}}; });
    EXPECT_FALSE(Accepts("complete-quest/1").contains("oc")) << "no occasion runs";
}

} // namespace
} // namespace backend
