#pragma once

#include "tools/script/Driver.h"

#include <ostream>

namespace tools {

/// Plays as an unhurried person does, by touches alone: taps the enemy a few times a second, buys the cheapest level,
/// fires the abilities that are ready, and tries a boss again after farming for a while. It takes no fairy's gift, hits
/// no weak point on purpose and breaks no shot, so a keen player is faster. The game's balance is tuned with it.
class PlausiblePlayer {
public:
    explicit PlausiblePlayer(Driver& game) : mGame(game) {}

    /// Plays for `seconds`, and writes a line on its progress every `reportEvery` seconds.
    void Play(double seconds, double reportEvery, std::ostream& report);
    /// About a second of play.
    void TakeTurn();

private:
    bool TapIfReachable(const std::string& path);
    void ClosePopups();
    void BuyCheapestLevel();
    void UseAbilities();
    void RetryBoss();

    Driver& mGame;
    double mFarmingSince = -1;
    int mBossLosses = 0;
};

} // namespace tools
