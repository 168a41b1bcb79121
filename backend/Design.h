#pragma once

#include "content/design/SQL.h"
#include "engine/core/DateTime.h"
#include "platform/sqlite/Connection.h"

namespace backend {

/// The design database, taken from the very bundle that the clients download, so that both agree on every price.
class Design : public platform::sqlite::Connection {
public:
    /// Unpacks the bundle found below `content` to `copy`. Throws std::runtime_error when there is none.
    Design(const std::filesystem::path& content, const std::filesystem::path& copy);

    template <platform::sqlite::Row T>
    std::optional<T> Find(int id)
    {
        return QueryFirst<T>("SELECT * FROM " + std::string(T::kTable) + " WHERE id = ?;", {id});
    }

    /// Whether the occasion runs at `now`, by the same rule as the client's.
    bool OccasionRuns(int occasionId, engine::DateTime now);
    /// The parameter of a feature of the running occasion, or `otherwise`.
    int OccasionFeature(int featureType, engine::DateTime now, int otherwise);
    /// The boss that team battles are fought against.
    int BossOfTheDay(engine::DateTime now);
};

/// The calendar day of a moment for dated design rows, whose days begin at 10:00 UTC.
inline engine::DateTime DesignDay(engine::DateTime time)
{
    return time.AddHours(-10).Date();
}

inline engine::DateTime DesignDay(std::int64_t unixSeconds)
{
    return DesignDay(engine::DateTime::FromUnixSeconds(static_cast<double>(unixSeconds)));
}

/// A day as the design database writes it.
inline std::string DayText(engine::DateTime day)
{
    return day.ToString("yyyy-MM-dd");
}

} // namespace backend
