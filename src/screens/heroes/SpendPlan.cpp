/*
 * Works out, level by level, which heroes to buy for until the planned prices reach the gold. Run
 * first lets the lower heroes catch up with the next one in the list, then goes round all of them
 * in turn. Each hero has one entry in the plan, placed where it was first entered, and mEntries
 * remembers that place.
 */
#include "screens/heroes/SpendPlan.h"

#include <optional>

namespace {

class Planner {
public:
    Planner(std::span<const int> levels, double gold, const LevelPrice& price)
        : mLevels(levels), mGold(gold), mPrice(price), mEntries(levels.size())
    {
    }

    std::vector<PlannedLevels> Run()
    {
        for (std::size_t hero = 0; HasGold() && hero + 1 < mLevels.size();) {
            const std::size_t next = hero + 1;
            Enter(next);
            PlanLevel(hero);
            // With levels 1, 2 and 4 the first hero rises to 2, the second to 3, the first to 3
            // and the second to 4; then the rounds begin. Going back to 0 keeps the heroes below
            // from falling behind.
            hero = PlannedLevel(hero) < PlannedLevel(next) ? 0 : next;
        }
        for (std::size_t hero = 0; HasGold(); hero = (hero + 1) % mLevels.size())
            PlanLevel(hero);
        return mPlan;
    }

private:
    // With 10 gold and a price of 4, three levels are planned, since the sum is still 8 before the
    // last.
    bool HasGold() const { return mSum < mGold; }

    // A hero can be entered before any level is planned for it, so an entry may keep a count of 0
    // if the gold ends first.
    PlannedLevels& Enter(std::size_t hero)
    {
        if (!mEntries[hero]) {
            mEntries[hero] = mPlan.size();
            mPlan.push_back({hero, 0});
        }
        return mPlan[*mEntries[hero]];
    }

    int PlannedLevel(std::size_t hero) { return mLevels[hero] + Enter(hero).count; }

    void PlanLevel(std::size_t hero)
    {
        ++Enter(hero).count;
        const double price = mPrice(hero, PlannedLevel(hero));
        // Free levels would never use the gold up, so one ends the plan.
        mSum = price > 0 ? mSum + price : mGold;
    }

    std::span<const int> mLevels;
    double mGold;
    const LevelPrice& mPrice;
    std::vector<std::optional<std::size_t>> mEntries;
    std::vector<PlannedLevels> mPlan;
    double mSum = 0;
};

} // namespace

std::vector<PlannedLevels> PlanSpending(std::span<const int> levels, double gold, const LevelPrice& price)
{
    // Without heroes the rounds would take a remainder by zero.
    if (levels.empty())
        return {};
    return Planner(levels, gold, price).Run();
}
