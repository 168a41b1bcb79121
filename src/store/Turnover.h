#pragma once

#include "engine/core/DateTime.h"

#include <optional>
#include <string_view>

/// The moment at which a day of the design database begins: 10:00 UTC.
inline std::optional<engine::DateTime> AtTurnover(std::optional<engine::DateTime> day)
{
    return day ? std::optional(day->AddHours(10)) : std::nullopt;
}

/// Whether an occasion dated from `start` to `end` runs at `now`: from the turnover of its first day through that of
/// its last, both included. The client and the server both ask this, so that they agree on every moment.
inline bool OccasionRunsAt(std::string_view start, std::string_view end, engine::DateTime now)
{
    const auto opens = AtTurnover(engine::DateTime::Parse(start));
    const auto closes = AtTurnover(engine::DateTime::Parse(end));
    return opens && closes && *opens <= now && now <= *closes;
}
