#pragma once

#include "app/Prelude.h"

#include "profile/RosterHero.h"

#include <string>
#include <vector>

/// Up to five heroes that fight together (`Roster::Team`). An empty slot is null.
///
/// A team that has been set up has exactly five slots; one with fewer has never been used.
class RosterTeam : public Tracked {
public:
    RosterTeam(Roster& roster, Player& player);

    /// The number of slots, empty ones included.
    int HeroCount() const { return static_cast<int>(mHeroes.size()); }
    const std::vector<RosterHero*>& HeroList() const { return mHeroes; }
    RosterHero* GetHero(int index) const;
    int FindHeroIndex(const std::string& name) const;
    bool HasHero(int id) const;
    /// 1 plus every hero's bonus to the statistic.
    double GetStat(RosterHero::kStat stat) const;

    // These also change the units on the field.
    void SetHero(int index, RosterHero* hero);
    void SwapHeroes(int index, RosterHero* hero);
    void ReloadHeroes();
    /// Moves an empty slot to the end.
    void UpdateHeroIndexes();

    // These change the slots only.
    /// Appends a slot; a full team takes the hero in its first slot instead.
    void AddHero(RosterHero* hero);
    void RemoveHero(int id);
    void RemoveHeroAtIndex(int index);
    void Clear() { mHeroes.clear(); }
    bool SetData(const Json& heroIds);

    /// The heroes' ids joined by commas, as the server stores a team.
    std::string GetSave() const;

private:
    bool _HasSlot(int index) const { return index >= 0 && index < HeroCount(); }

    Roster& mRoster;
    Player& mPlayer;
    std::vector<RosterHero*> mHeroes;
};
