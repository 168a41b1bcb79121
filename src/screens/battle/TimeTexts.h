#pragma once

#include "app/Prelude.h"

#include <string>

/// The time left of an offer, such as "2d 3h 15m". Seconds stand in for the minutes when there are none.
std::string ShortTimeText(TimeSpan span);

/// A span of under a day in words, such as "3 hours 15 minutes".
std::string LongTimeText(TimeSpan span);

/// How long until the next quests arrive, given how many times a day they do.
std::string NewQuestsText(DateTime now, int timesADay);
