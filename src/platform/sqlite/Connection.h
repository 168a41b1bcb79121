#pragma once

#include "platform/sqlite/Column.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;

namespace platform::sqlite {

/// Anything SQLite refuses: a file that cannot be opened, bad SQL, a broken constraint.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The value of one positional "?" parameter.
struct Parameter {
    Parameter() = default;
    Parameter(std::integral auto number) : value(static_cast<std::int64_t>(number)) {}
    Parameter(double number) : value(number) {}
    Parameter(std::string text) : value(std::move(text)) {}
    Parameter(std::string_view text) : value(std::string(text)) {}
    Parameter(const char* text) : value(std::string(text)) {}

    bool operator==(const Parameter&) const = default;

    std::variant<std::monostate, std::int64_t, double, std::string> value;
};

using Parameters = std::vector<Parameter>;

enum class OpenMode { ReadOnly, ReadWriteCreate };

/// An open SQLite database whose queries give row objects. Parameters are always bound, and surplus ones are ignored.
/// Result columns are matched to fields by name, whatever the case; of two equal names the later one stays.
class Connection {
public:
    /// The path ":memory:" opens a database that lives as long as the connection.
    Connection(const std::filesystem::path& path, OpenMode mode);

    template <Row T>
    std::vector<T> Query(std::string_view sql, const Parameters& parameters = {})
    {
        std::vector<T> rows;
        T row;
        Read(sql, parameters, row.Map(), [&] {
            rows.push_back(row);
            return true;
        });
        return rows;
    }

    template <Row T>
    std::optional<T> QueryFirst(std::string_view sql, const Parameters& parameters = {})
    {
        std::optional<T> first;
        T row;
        Read(sql, parameters, row.Map(), [&] {
            first = row;
            return false;
        });
        return first;
    }

    /// The first row of the class's table, in storage order.
    template <Row T>
    std::optional<T> First()
    {
        return QueryFirst<T>("SELECT * FROM " + std::string(T::kTable) + " LIMIT 1;");
    }

    /// The first column of the first row as an integer; 0 without a row.
    std::int64_t ExecuteScalar(std::string_view sql, const Parameters& parameters = {});

    /// Runs one statement and returns the number of rows it changed.
    int Execute(std::string_view sql, const Parameters& parameters = {});

    /// Creates the class's table unless it exists.
    template <Row T>
    void CreateTable()
    {
        T row;
        CreateTable(T::kTable, row.Map());
    }

    /// Adds the row and returns its id. An id of 0 takes the next free one.
    template <Row T>
    std::int64_t Insert(T row)
    {
        return Write("INSERT", T::kTable, row.Map());
    }

    /// Commits what `work` does, or none of it when it throws. Transactions may nest.
    void RunInTransaction(const std::function<void()>& work);

    /// Has RANDOM() in this connection's queries draw from another source than SQLite's own.
    void SetRandomSource(std::int64_t (*source)());

    void CreateTable(std::string_view table, const Columns& columns);

private:
    struct Closer {
        void operator()(sqlite3* database) const;
    };

    /// Fills the columns' fields from each result row in turn, for as long as `onRow` returns true.
    void Read(std::string_view sql, const Parameters& parameters, const Columns& columns,
              const std::function<bool()>& onRow);
    std::int64_t Write(std::string_view verb, std::string_view table, const Columns& columns);

    std::unique_ptr<sqlite3, Closer> mDatabase;
};

} // namespace platform::sqlite
