#include "screens/meta/QuestClock.h"

#include "screens/ScreenCommon.h"
#include "store/occasions/OccasionsManager.h"

using namespace Screens;

namespace QuestClock {
namespace {

/// The hour (UTC) from which a traded quest holds the others back.
constexpr int kDiscardHour = 10;

} // namespace

int RefreshesPerDay()
{
    const int perDay = OccasionsManager::self->GetActiveOccasionFeature(OccasionsManager::ACTIVE_OCCASION,
                                                                        OccasionsManager::OCCASION_FEATURE_QUEST_TIMER);
    return std::clamp(perDay, 1, 24);
}

TimeSpan UntilNextRefresh(DateTime now, int perDay)
{
    const int period = 24 / std::clamp(perDay, 1, 24);
    return TimeSpan::FromHours(period - 1 - now.Hour() % period) + TimeSpan::FromMinutes(60 - now.Minute()) +
           TimeSpan::FromSeconds(60 - now.Second());
}

TimeSpan UntilRefresh(DateTime now, int perDay, int later)
{
    const float share = 24.0f / static_cast<float>(std::clamp(perDay, 1, 24));
    return UntilNextRefresh(now, perDay) + TimeSpan::FromHours(static_cast<float>(later) * share);
}

DateTime NextDiscard(DateTime now, int perDay)
{
    const DateTime turn = now.Date().AddHours(kDiscardHour);
    if (turn >= now)
        return turn;
    return turn.AddHours(1.0f / static_cast<float>(std::clamp(perDay, 1, 24)));
}

std::string SpanToString(TimeSpan span)
{
    // Whole days count as hours: the later waiting slots wait more than a day, and their clocks must not read as if
    // the day had not been there.
    const auto hours = static_cast<std::int64_t>(span.ticks / TimeSpan::kTicksPerHour);
    const int minutes = span.Minutes();
    const std::string hourPart =
        hours < 1 ? "" : Format("{0} {1}", hours, Tr(hours == 1 ? Str::Time_Hour : Str::Time_Hours));
    if (minutes == 1)
        return Format("{0} 1 {1}", hourPart, Tr(Str::Time_Minute));
    if (minutes >= 2)
        return Format("{0} {1} {2}", hourPart, minutes, Tr(Str::Time_Minutes));
    if (hours >= 1)
        return hourPart;
    if (span.TotalSeconds() <= 0)
        return "";
    if (span.TotalSeconds() == 1)
        return Format("1 {0}", Tr(Str::Time_Second));
    return Format("{0} {1}", span.Seconds(), Tr(Str::Time_Seconds));
}

} // namespace QuestClock
