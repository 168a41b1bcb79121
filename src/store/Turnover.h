#pragma once

#include "engine/core/DateTime.h"

#include <optional>

/// The moment at which a day of the design database begins: 10:00 UTC.
inline std::optional<engine::DateTime> AtTurnover(std::optional<engine::DateTime> day)
{
    return day ? std::optional(day->AddHours(10)) : std::nullopt;
}
