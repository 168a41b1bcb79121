#pragma once

#include "app/Prelude.h"

#include <string>

/// The clocks of the quest screen. New quests come a number of times a day, at even steps from midnight UTC.
namespace QuestClock {

/// How many times a day quests are handed out, from the running occasion: always 1 to 24.
int RefreshesPerDay();

/// How long until the next hand-out, a minute early: the step is the whole hours of a day's share.
TimeSpan UntilNextRefresh(DateTime now, int perDay);
/// How long a waiting slot waits: the next hand-out, and `later` more shares of a day.
TimeSpan UntilRefresh(DateTime now, int perDay, int later);
/// Until when a quest that has just been traded keeps the others from being traded.
DateTime NextDiscard(DateTime now, int perDay);

/// A span in words: its whole hours (days included), and its minutes or, without either, its seconds.
std::string SpanToString(TimeSpan span);

} // namespace QuestClock
