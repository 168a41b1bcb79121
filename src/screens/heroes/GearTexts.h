#pragma once

#include "content/design/SQL.h"
#include "profile/RosterHero.h"

#include <span>
#include <string>

class UIPopup;

std::string StatName(RosterHero::kStat stat);

// One line for each row that names a known statistic.
std::string ItemStatLines(std::span<const SQL::ItemStat> stats);
/// Each relic held gives one percent; a bonus to all statistics is shared among the twelve.
std::string RelicStatLines(std::span<const SQL::RelicStat> stats, int count);

/// Opens the popup that describes a gear item; none while another menu popup shows.
Ref<UIPopup> OpenGearPopup(const SQL::Items& item, int fragmentsHeld);
