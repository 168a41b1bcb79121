/*
 * Decides whether the local player meets one condition of a store ruleset. The constructor reads
 * the rule's type and parameters from its row; Evaluate checks that a player with user data and a
 * roster exists, finds the type's test in kTests and runs it on a Subject. The tests rely on those
 * checks and follow the player's pointers without their own.
 */
#include "store/sales/Rule.h"

#include "app/Game.h"
#include "battle/flow/Player.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "store/sales/SalesManager.h"

namespace Quorvane::Sales {
namespace {

using Subject = Rule::Subject;

bool HighestRoundAtLeast(const Subject& s)
{
    return s.player.GetUserData()->HighestPrestigeRound() >= s.param;
}

bool NumberOfLoginsAtLeast(const Subject& s)
{
    // cmp_greater_equal compares by value even when one side is unsigned, so a negative parameter
    // passes instead of turning into a huge number.
    return std::cmp_greater_equal(s.player.GetUserData()->LoginCount(), s.param);
}

bool HeroQuantityAtLeast(const Subject& s)
{
    return std::ranges::count_if(s.player.GetRoster()->HeroList(), &RosterHero::IsUnlocked) >= s.param;
}

bool PlayerOwnsHero(const Subject& s)
{
    const RosterHero* hero = s.player.GetRoster()->FindHero(s.param);
    return hero && hero->IsUnlocked();
}

bool HeroStarLevelsAtLeast(const Subject& s)
{
    // The ownership test comes first because it proves that FindHero returns a hero.
    return PlayerOwnsHero(s) && s.player.GetRoster()->FindHero(s.param)->StarLevel() >= s.tierParam;
}

bool RemoteCurrencyTotalAtLeast(const Subject& s)
{
    const auto& totals = s.player.GetUserData()->mRemoteCurrencyTotalAmounts;
    const auto total = totals.find(s.param);
    // A currency with no recorded total fails, even when the asked amount is 0.
    return total != totals.end() && total->second >= s.tierParam;
}

bool PlayerPurchasedSale(const Subject& s)
{
    return SalesManager::self->PurchasedSale(s.param);
}

bool PlayerCompletedLesson(const Subject& s)
{
    return TeachingMomentsManager::self->HasCompletedLesson(s.param);
}

bool PlayerHasNotCompletedTeachingMoment(const Subject& s)
{
    return std::ranges::count(TeachingMomentsManager::self->MomentIDs(), s.param) > 0;
}

// Turns a test round, so a pair cannot both pass for one state: with the parameter 10, round 10
// passes at-least and fails less-than. Evaluate refuses before it gets here when there is no
// player, so the negated rules fail then too.
template <auto Test>
bool Not(const Subject& s)
{
    return !Test(s);
}

constexpr auto HighestRoundLessThan = Not<HighestRoundAtLeast>;
constexpr auto NumberOfLoginsLessThan = Not<NumberOfLoginsAtLeast>;
constexpr auto PlayerDoesNotOwnHero = Not<PlayerOwnsHero>;
constexpr auto PlayerHasNotPurchasedSale = Not<PlayerPurchasedSale>;
constexpr auto PlayerHasNotCompletedLesson = Not<PlayerCompletedLesson>;

// PLAYER_HAS_COMPLETED_TEACHING_MOMENT has no test, and so never passes.
const std::map<int, bool (*)(const Subject&)> kTests = {
    {SalesManager::HIGHEST_ROUND_AT_LEAST, HighestRoundAtLeast},
    {SalesManager::NUM_OF_LOGINS_AT_LEAST, NumberOfLoginsAtLeast},
    {SalesManager::HERO_QUANTITY_AT_LEAST, HeroQuantityAtLeast},
    {SalesManager::PLAYER_OWNS_HERO, PlayerOwnsHero},
    {SalesManager::PLAYER_HAS_PURCHASED_SALE, PlayerPurchasedSale},
    {SalesManager::HIGHEST_ROUND_LESS_THAN, HighestRoundLessThan},
    {SalesManager::NUM_OF_LOGINS_LESS_THAN, NumberOfLoginsLessThan},
    {SalesManager::PLAYER_DOES_NOT_OWN_HERO, PlayerDoesNotOwnHero},
    {SalesManager::PLAYER_HAS_NOT_PURCHASED_SALE, PlayerHasNotPurchasedSale},
    {SalesManager::PLAYER_HAS_COMPLETED_LESSON, PlayerCompletedLesson},
    {SalesManager::PLAYER_HAS_NOT_COMPLETED_LESSON, PlayerHasNotCompletedLesson},
    {SalesManager::PLAYER_HAS_NOT_COMPLETED_TEACHING_MOMENT, PlayerHasNotCompletedTeachingMoment},
    {SalesManager::HERO_STAR_LEVELS_AT_LEAST, HeroStarLevelsAtLeast},
    {SalesManager::REMOTE_CURRENCY_TOTAL_AT_LEAST, RemoteCurrencyTotalAtLeast},
};

} // namespace

// A missing parameter is read as 0, but text that is no number leaves mParam empty, and Evaluate
// then fails.
Rule::Rule(const SQL::StoreRules& row)
    : mId(row.Id), mRuleTypeID(row.RuleTypeId), mParam(ParseNumber<int>(row.Param.value_or("0"))),
      mTierParam(row.TierParam)
{
}

bool Rule::Evaluate() const
{
    const Player* player = Game::self ? Game::self->GetPlayer() : nullptr;
    if (!mParam || !player || !player->GetUserData() || !player->GetRoster())
        return false;
    const auto* test = FindValue(kTests, mRuleTypeID);
    return test && (*test)({*player, *mParam, mTierParam});
}

} // namespace Quorvane::Sales
