#pragma once

#include "app/Prelude.h"

#include <map>

/// Knows which boss carries the relic that raises each hero statistic.
class RelicsManager : public Tracked {
public:
    static inline Lazy<RelicsManager> self;

    /// Queues one query per statistic; until its answer is in, a statistic has no relic.
    void Init();
    const std::map<int, int>& StatIdToBossId() const { return mStatIdToBossId; }

private:
    std::map<int, int> mStatIdToBossId;
};
