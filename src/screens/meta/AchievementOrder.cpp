/*
 * Decides which of two achievements is listed first, by open degrees, then by standing at the
 * target, then by the share reached.
 */
#include "screens/meta/AchievementOrder.h"

#include "engine/core/Strings.h"

namespace {

bool ByName(const AchievementStanding& a, const AchievementStanding& b)
{
    return engine::TextLess(a.name, b.name);
}

bool AtTarget(const AchievementStanding& standing)
{
    return standing.progress == *standing.target;
}

float Ratio(const AchievementStanding& standing)
{
    return static_cast<float>(standing.progress) / static_cast<float>(*standing.target);
}

} // namespace

bool ComesBefore(const AchievementStanding& a, const AchievementStanding& b)
{
    if (a.target.has_value() != b.target.has_value())
        return a.target.has_value();
    // From here on both have a target, which AtTarget and Ratio read without testing.
    if (!a.target)
        return ByName(a, b);
    if (AtTarget(a) || AtTarget(b))
        return AtTarget(a) && AtTarget(b) ? ByName(a, b) : AtTarget(a);
    // Progress past the target gives more than 1, so 60 of 40 (1.5) precedes 30 of 40 (0.75).
    if (Ratio(a) != Ratio(b))
        return Ratio(a) > Ratio(b);
    return ByName(a, b);
}
