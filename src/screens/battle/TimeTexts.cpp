/*
 * Turns time spans and the wait for new quests into short localized texts, mostly leaving out
 * units that are zero.
 */
#include "screens/battle/TimeTexts.h"

#include "screens/ScreenCommon.h"

using namespace Screens;

std::string ShortTimeText(TimeSpan span)
{
    if (span.TotalSeconds() <= 0)
        return "0" + Tr(Str::Time_Unit_Seconds);
    if (span.TotalSeconds() == 1)
        return "1" + Tr(Str::Time_Unit_Seconds);

    std::string text;
    if (span.Days() >= 1)
        text += Format("{0}{1}", span.Days(), Tr(Str::Time_Unit_Days));
    if (span.Hours() >= 1)
        text += Format(" {0}{1}", span.Hours(), Tr(Str::Time_Unit_Hours));
    if (span.Minutes() >= 1)
        return text + Format(" {0}{1}", span.Minutes(), Tr(Str::Time_Unit_Minutes));
    return text + Format(" {0}{1}", span.Seconds(), Tr(Str::Time_Unit_Seconds));
}

std::string LongTimeText(TimeSpan span)
{
    const auto counted = [](int count, Str one, Str many) {
        return Format("{0} {1}", count, Tr(count == 1 ? one : many));
    };

    const std::string hours = span.Hours() >= 1 ? counted(span.Hours(), Str::Time_Hour, Str::Time_Hours) : "";
    if (span.Minutes() >= 1)
        return hours + " " + counted(span.Minutes(), Str::Time_Minute, Str::Time_Minutes);
    // Seconds appear only under a minute: 3 hours and 20 seconds give just the hours, and a span
    // of zero or less gives an empty text.
    if (!hours.empty() || span.TotalSeconds() <= 0)
        return hours;
    return counted(span.Seconds(), Str::Time_Second, Str::Time_Seconds);
}

std::string NewQuestsText(DateTime now, int timesADay)
{
    constexpr int kUsualTimesADay = 3;
    // A count outside 1 to 24 falls back to three, which keeps the period at 1 or more for the
    // remainder below.
    const int period = 24 / (timesADay >= 1 && timesADay <= 24 ? timesADay : kUsualTimesADay);
    // At 14:20 with three times a day this is (7 - 6) % 8 = 1, and the minutes are 40, which leads
    // to 16:00.
    const int hours = (7 - now.Hour() % 8) % period;
    const std::string hoursText = hours < 1 ? "" : Format("{0} {1}", hours, Tr(Str::Time_Unit_Hours));
    return Format("{2}: {0} {1} {3}", hoursText, 60 - now.Minute(), Tr(Str::Game_NewQuests),
                  Tr(Str::Time_Unit_Minutes));
}
