#pragma once

#include <functional>

/// The battle's balance as pure functions. Every step between float and double is deliberate: the server and other
/// clients must arrive at the same numbers.
namespace Formulas {

/// What, besides the round, decides an opponent's health.
struct HealthRules {
    float monsterHealth = 0;
    bool inMatch = false;
    bool inTutorial = false;
};

double EnemyHealth(int round, bool boss, const HealthRules& rules);
double EnemyGold(double maxHealth, float monsterGold);

/// How many levels a match moves on after its boss of `round` fell in time to teams dealing `dps` on average.
int MatchLevelJump(int round, double dps, const HealthRules& rules);

/// A team left to fight by itself.
struct Absence {
    float seconds = 0;
    int round = 0;
    double dps = 0;
    float roundDelay = 0;
    int clubRank = 0;
    HealthRules health;
    float monsterGold = 0;
    std::function<bool(int round)> isBossRound;
};

struct OfflineProgress {
    int round = 0;
    double gold = 0;
    /// A boss stopped the team, which then farmed the round before it.
    bool blocked = false;
};

/// The longest fight in which an absent team still gets past a boss.
inline constexpr float kMaxPassiveBossTime = 8.0f;
/// After a longer absence than this, a team that a boss stops gives up on it.
inline constexpr float kPassiveUnreadyTime = 120.0f;

OfflineProgress PlayOffline(const Absence& absence);

} // namespace Formulas
