#pragma once

#include "platform/sqlite/Connection.h"

#include <memory>

/// The store's hold on the design database. It does not keep the database open: after a content reload has closed
/// it, and before it is first given, every query finds nothing.
class DesignDb {
public:
    DesignDb() = default;
    DesignDb(const std::shared_ptr<platform::sqlite::Connection>& connection) : mConnection(connection) {}

    explicit operator bool() const { return !mConnection.expired(); }

    template <class Row>
    std::vector<Row> Query(std::string_view sql, const platform::sqlite::Parameters& parameters = {}) const
    {
        const auto connection = mConnection.lock();
        return connection ? connection->Query<Row>(sql, parameters) : std::vector<Row>{};
    }

    template <class Row>
    std::vector<Row> All() const
    {
        return Query<Row>(SelectAll<Row>());
    }

    template <class Row>
    std::vector<Row> Where(std::string_view column, platform::sqlite::Parameter value) const
    {
        return Query<Row>(SelectAll<Row>() + " WHERE " + std::string(column) + " = ?", {std::move(value)});
    }

    template <class Row>
    static std::string SelectAll()
    {
        return "SELECT * FROM " + std::string(Row::kTable);
    }

private:
    std::weak_ptr<platform::sqlite::Connection> mConnection;
};

/// The ids of a map of rows, in its order.
template <class Map>
std::vector<int> KeysOf(const Map& map)
{
    std::vector<int> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}
