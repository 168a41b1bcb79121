#pragma once

#include "content/design/Values.h"

/// Looks up the heroes that are in the game.
class HeroValues : public Values {
public:
    static inline Ref<HeroValues> self;

    void Init() override { self = this; }

    std::vector<SQL::Heroes> GetAll() const;
    std::optional<SQL::Heroes> Get(const std::string& name) const;
    std::optional<SQL::Heroes> Get(int id) const;
    /// The enabled heroes of these base star levels, and the heroes of these ids whether enabled or not.
    std::vector<SQL::Heroes> GetHeroes(const std::vector<int>& starLvls, const std::vector<int>& heroIDs) const;
    std::vector<SQL::Heroes> GetRandom(int count) const;
};
