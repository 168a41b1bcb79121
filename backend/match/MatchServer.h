#pragma once

#include "app/Prelude.h"

class Level;
class WebRequest;

namespace backend {

/// Makes a game server of the game: takes it past the login into the battle, fields the teams that the manager
/// announces, starts the match, and reports its result. The battle itself is the game's own.
class MatchServer : public Tracked {
public:
    /// Must come before the application, which shows no screens once it finds the link to the manager.
    MatchServer();

    /// Call once after each frame.
    void Update();

private:
    enum class Phase { Booting, Downloading, Loading, Idle, Gathering, Fighting, Reporting };

    void Enter(Phase phase);
    double PhaseTime() const;
    void Advance();
    void FieldTeams();
    void Gather();
    void WatchBattle();
    void OnEndRound(Level* level, bool victory);
    void Report();
    void OnReported(const WebRequest& answer);
    void FailRewards();

    Phase mPhase = Phase::Booting;
    double mPhaseBegan = 0;
    int mBossesBeaten = 0;
    bool mWonLastFight = false;
};

} // namespace backend
