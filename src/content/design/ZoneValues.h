#pragma once

#include "content/design/Values.h"

/// The zones and stages of the adventure, and who is fought in which round.
class ZoneValues : public Values {
public:
    /// One entry of a stage's plan: a boss, or (with boss id 0) the grunts from this round on.
    struct RoundEnemyIds {
        int mRound = 0;
        int mBossId = 0;
        std::vector<int> mGruntIds;
    };

    static inline Ref<ZoneValues> self;

    void Init() override { self = this; }

    std::vector<int> GetZones() const;
    std::vector<SQL::Stages> GetStages(int zoneNum) const;
    /// In ascending order of rounds.
    std::vector<RoundEnemyIds> GetStageEnemies(const SQL::Stages& stage) const;
    /// Also a boss that is not enabled.
    std::optional<SQL::Bosses> GetBossEnemy(int id) const;
    std::optional<SQL::Grunts> GetGruntEnemy(int id) const;
};
