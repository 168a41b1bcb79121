#pragma once

#include "engine/core/DateTime.h"

#include <optional>
#include <string_view>

/// The moment at which a day of the design database begins: 10:00 UTC.
inline std::optional<engine::DateTime> AtTurnover(std::optional<engine::DateTime> day)
{
    return day ? std::optional(day->AddHours(10)) : std::nullopt;
}

/// The moments from which and through which something dated by days runs, both included.
struct RunningTime {
    engine::DateTime opens;
    engine::DateTime closes;

    bool Includes(engine::DateTime now) const { return opens <= now && now <= closes; }
};

/// From the turnover of the first day through that of the last; none where either date cannot be read.
inline std::optional<RunningTime> OccasionRunningTime(std::string_view start, std::string_view end)
{
    const auto opens = AtTurnover(engine::DateTime::Parse(start));
    const auto closes = AtTurnover(engine::DateTime::Parse(end));
    return opens && closes ? std::optional(RunningTime{*opens, *closes}) : std::nullopt;
}

/// Whether an occasion dated from `start` to `end` runs at `now`. The client and the server both ask this, so that they
/// agree on every moment.
inline bool OccasionRunsAt(std::string_view start, std::string_view end, engine::DateTime now)
{
    const auto runs = OccasionRunningTime(start, end);
    return runs && runs->Includes(now);
}
