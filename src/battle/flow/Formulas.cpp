/*
 * Computes opponents' health and gold, and from these the level jump of a match and the progress
 * of an absent team. EnemyHealth is the base of it all: MatchLevelJump compares it with a team's
 * damage, and PlayOffline turns it into fight times and gold. Nothing here keeps state between
 * calls.
 */
#include "battle/flow/Formulas.h"

#include "engine/core/Math.h"

namespace Formulas {
namespace {

constexpr double kEpsilon = 0.00001;

/// The growth per ten rounds dips by 0.04 towards round 4100, and recovers half of that by round 6000.
double GrowthBase(int round, double full)
{
    const double a = round + 1.0;
    const double low = full - 0.04;
    const double late = full - 0.02;
    if (round < 899)
        return full;
    if (round < 4100)
        return low + (4100 - a) / 3200 * (full - low);
    // The divisor is negative, so the second term starts near low - late and shrinks to 0: round
    // 4100 gives almost exactly low, round 5999 gives late.
    if (round < 6000)
        return late + (6000 - a) / -1900 * (late - low);
    return late;
}

/// Early bosses get a hump of extra health that peaks at round 299.
double EarlyBossBonus(int round)
{
    if (round < 99 || round > 499)
        return 0;
    // The parabola gives 50000 at round 299 and still 200 * 200 * -1.2 + 50000 = 2000 at rounds 99
    // and 499, so the bonus starts and ends with a small step.
    const auto distance = static_cast<float>(round - 299);
    return distance * distance * -1.2f + 50000.0f;
}

} // namespace

double EnemyHealth(int round, bool boss, const HealthRules& rules)
{
    constexpr int kTutorialBossRound = 34;

    const double a = round + 1.0;
    // The exponent stays at 1 through round 19 and then grows by 0.1 a round. With monsterHealth
    // 1.5, round 29 has exponent 2 and growth 225: a normal enemy gets 60 - 110 + 225 = 175, a
    // boss (60 + 100 + 225) * 20 = 7700.
    const float exponent = std::max(static_cast<float>(a) / 10.0f - 1.0f, 1.0f);
    const double growth = 100 * std::pow(GrowthBase(round, rules.monsterHealth), double{exponent});
    if (!boss)
        return (2 * a - 110) + growth;

    double health = ((2 * a + 100) + growth) * 20;
    if (!rules.inMatch)
        health += EarlyBossBonus(round);
    return rules.inTutorial && round == kTutorialBossRound ? health * 0.5 : health;
}

double EnemyGold(double maxHealth, float monsterGold)
{
    return std::pow(maxHealth * 0.1, double{monsterGold}) + 1;
}

int MatchLevelJump(int round, double dps, const HealthRules& rules)
{
    const double health = EnemyHealth(round, true, rules);
    const double seconds = health / dps;
    // A fight of 15 seconds gives 6 * log10(10) = 6 levels. Close to 25 seconds the logarithm
    // turns negative, but forStrength is at least 1 and wins the max.
    const int forSpeed = seconds > double{0.1f} && seconds < 25 ? engine::ToInt(6 * std::log10(25 - seconds)) : 0;

    int forStrength = 1;
    // Teams that deal more than the boss's health in a second gain a level for each ten rounds
    // they could still beat that way. The first boss tested is at round + 20.
    if (dps > health) {
        int next = round + 10;
        do {
            next += 10;
            ++forStrength;
        } while (dps > EnemyHealth(next, true, rules));
    }
    return std::max(forStrength, forSpeed);
}

OfflineProgress PlayOffline(const Absence& absence)
{
    const float bossFactor = 1 + 0.01f * static_cast<float>(absence.clubRank);
    OfflineProgress progress{.round = absence.round};
    double remaining = absence.seconds;

    while (std::abs(remaining) > kEpsilon) {
        const bool boss = absence.isBossRound(progress.round);
        const double health = EnemyHealth(progress.round, boss, absence.health);
        const double fight = absence.roundDelay + health / (boss ? absence.dps * bossFactor : absence.dps);
        if (boss && fight > kMaxPassiveBossTime) {
            progress.blocked = absence.seconds > kPassiveUnreadyTime;
            break;
        }
        // Written as a negation so that a NaN fight time also ends the loop.
        if (!(fight <= remaining))
            break;
        progress.gold += EnemyGold(health, absence.monsterGold);
        remaining -= fight;
        ++progress.round;
    }

    if (progress.blocked) {
        // The rest of the time goes into whole kills one round back, without the boss factor: 100
        // seconds left, a delay of 1 and a fight of 4 give floor(100 / 5) = 20 kills.
        --progress.round;
        const double health = EnemyHealth(progress.round, absence.isBossRound(progress.round), absence.health);
        const double kills = std::floor(remaining / (absence.roundDelay + health / absence.dps));
        if (kills > kEpsilon)
            progress.gold += EnemyGold(health, absence.monsterGold) * kills;
    }
    return progress;
}

} // namespace Formulas
