#pragma once

#include "content/design/SQL.h"
#include "screens/UIElement.h"

/// Fills a card of the login calendar: the days before `streak` are ticked, and the day `streak` sparkles.
void FillDayCard(const UIElement& card, const SQL::LoginIncentiveRewards& reward, int day, int streak);
