#pragma once

#include "content/design/Values.h"

/// Looks up the bosses that are in the game.
class BossValues : public Values {
public:
    static inline Ref<BossValues> self;

    void Init() override { self = this; }

    std::optional<SQL::Bosses> Get(int id) const;
    std::optional<SQL::Bosses> Get(const std::string& name) const;
    std::vector<SQL::Bosses> GetSpecial() const;
};
