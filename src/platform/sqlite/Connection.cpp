/*
 * Runs SQL through SQLite and moves values between result rows and the fields of C++ objects. Each
 * call prepares its own Statement, binds the parameters, steps it and finalises it on return.
 * Reading refills the same fields for each row and then hands control to a callback, which must
 * copy what it wants to keep; writing turns each field into a bound parameter. A refusal while
 * preparing, binding or stepping surfaces as Error, with SQLite's message and the SQL.
 */
#include "platform/sqlite/Connection.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>

namespace platform::sqlite {
namespace {

constexpr std::string_view kKeyColumn = "id";
constexpr int kBusyTimeoutMs = 5000;

// Joins several lambdas into one visitor, so that overload resolution picks the branch by the type
// the variant holds.
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

/// One prepared statement with its parameters bound. The parameters must outlive it.
class Statement {
public:
    // Only the first statement in the text is compiled, as the rest is not asked for. The SQL is
    // kept as a view for error messages, so it must outlive the object too.
    Statement(sqlite3* database, std::string_view sql, const Parameters& parameters) : mDatabase(database), mSql(sql)
    {
        sqlite3_stmt* statement = nullptr;
        Check(sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr));
        mStatement.reset(statement);

        // Marks without a value stay NULL; three values for two marks bind two. SQLite counts
        // marks from 1, hence the i + 1 below.
        const int count = std::min(sqlite3_bind_parameter_count(statement), static_cast<int>(parameters.size()));
        for (int i = 0; i < count; ++i)
            Bind(i + 1, parameters[static_cast<std::size_t>(i)]);
    }

    /// Moves to the next result row; false when there is none.
    bool Step()
    {
        const int result = sqlite3_step(mStatement.get());
        // Check accepts only SQLITE_OK, so the two normal results of a step must not reach it.
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            Check(result);
        return result == SQLITE_ROW;
    }

    int ColumnCount() const { return sqlite3_column_count(mStatement.get()); }

    bool IsNamed(int index, std::string_view name) const
    {
        const std::string_view own = sqlite3_column_name(mStatement.get(), index);
        // The sizes are compared first, or "id" would match the start of a longer name.
        return own.size() == name.size() &&
               sqlite3_strnicmp(own.data(), name.data(), static_cast<int>(own.size())) == 0;
    }

    // SQLite converts a value to the type asked for, so a REAL 2.7 read into an int gives 2.
    void ReadInto(int index, Column::Field field) const
    {
        sqlite3_stmt* statement = mStatement.get();
        std::visit(Overloaded{[&](int* out) { *out = sqlite3_column_int(statement, index); },
                              [&](std::int64_t* out) { *out = sqlite3_column_int64(statement, index); },
                              [&](float* out) { *out = static_cast<float>(sqlite3_column_double(statement, index)); },
                              [&](double* out) { *out = sqlite3_column_double(statement, index); },
                              [&](std::string* out) { *out = Text(index).value_or(""); },
                              [&](std::optional<std::string>* out) { *out = Text(index); }},
                   field);
    }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    std::optional<std::string> Text(int index) const
    {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. Using the count keeps zero bytes inside the text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement.get(), index));
        if (!text)
            return std::nullopt;
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(mStatement.get(), index)));
    }

    void Bind(int index, const Parameter& parameter)
    {
        sqlite3_stmt* statement = mStatement.get();
        Check(std::visit(Overloaded{[&](std::monostate) { return sqlite3_bind_null(statement, index); },
                                    [&](std::int64_t number) { return sqlite3_bind_int64(statement, index, number); },
                                    [&](double number) { return sqlite3_bind_double(statement, index, number); },
                                    [&](const std::string& text) {
                                        // A null destructor tells SQLite to use the text in place
                                        // without copying it, which is why the parameters have to
                                        // stay alive until the last step.
                                        return sqlite3_bind_text64(statement, index, text.data(), text.size(), nullptr,
                                                                   SQLITE_UTF8);
                                    }},
                         parameter.value));
    }

    void Check(int result) const
    {
        if (result != SQLITE_OK)
            throw Error(fmt::format("{} (in: {})", sqlite3_errmsg(mDatabase), mSql));
    }

    sqlite3* mDatabase;
    std::string_view mSql;
    std::unique_ptr<sqlite3_stmt, Finalizer> mStatement;
};

std::string Definition(const Column& column)
{
    // An INTEGER PRIMARY KEY is the table's rowid, so Write can return it as the new id.
    // AUTOINCREMENT keeps the ids of deleted rows from being used again.
    if (column.name == kKeyColumn)
        return "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
    // The constrained lambdas win over the plain one where both fit, which leaves TEXT for the two
    // string types.
    const char* type =
        std::visit(Overloaded{[](std::integral auto*) { return "INTEGER"; },
                              [](std::floating_point auto*) { return "REAL"; }, [](auto*) { return "TEXT"; }},
                   column.field);
    return fmt::format("\"{}\" {}{}", column.name, type, column.nullable ? "" : " NOT NULL");
}

Parameter ValueOf(const Column& column)
{
    const Parameter value =
        std::visit(Overloaded{[](std::optional<std::string>* text) { return *text ? Parameter(**text) : Parameter(); },
                              [](auto* plain) { return Parameter(*plain); }},
                   column.field);
    // A key of 0 is sent as NULL, for which SQLite picks an id, while a key of 7 is kept. In other
    // columns 0 stays 0.
    return column.name == kKeyColumn && value == Parameter(0) ? Parameter() : value;
}

} // namespace

void Connection::Closer::operator()(sqlite3* database) const
{
    // SQLite refuses to close while a statement is open; each Statement here is local to one
    // method and is finalised before that method returns.
    sqlite3_close(database);
}

Connection::Connection(const std::filesystem::path& path, OpenMode mode)
{
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* database = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &database, flags, nullptr);
    // A failed open can still yield a handle, so it is owned before the check and closed when the
    // constructor throws. The message comes from the result code because the handle may be null.
    mDatabase.reset(database);
    if (result != SQLITE_OK)
        throw Error(fmt::format("cannot open {}: {}", path.string(), sqlite3_errstr(result)));
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
}

std::int64_t Connection::ExecuteScalar(std::string_view sql, const Parameters& parameters)
{
    std::int64_t value = 0;
    Statement statement(mDatabase.get(), sql, parameters);
    if (statement.Step())
        statement.ReadInto(0, &value);
    return value;
}

int Connection::Execute(std::string_view sql, const Parameters& parameters)
{
    Statement statement(mDatabase.get(), sql, parameters);
    // Rows are stepped over and dropped, so that the statement runs to its end.
    while (statement.Step()) {
    }
    // SQLite keeps this count from the latest INSERT, UPDATE or DELETE, so it has meaning only
    // after one of those.
    return sqlite3_changes(mDatabase.get());
}

void Connection::RunInTransaction(const std::function<void()>& work)
{
    // Unlike BEGIN, a savepoint can be opened inside another. The shared name is no problem, since
    // SQLite takes the innermost match; releasing the outermost one commits.
    Execute("SAVEPOINT work;");
    try {
        work();
        Execute("RELEASE work;");
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so it must be released as
        // well. sqlite3_exec runs both statements and does not throw, so the first exception is
        // the one passed on.
        sqlite3_exec(mDatabase.get(), "ROLLBACK TO work; RELEASE work;", nullptr, nullptr, nullptr);
        throw;
    }
}

void Connection::SetRandomSource(std::int64_t (*source)())
{
    // SQLite takes a plain function pointer, so the lambda captures nothing and `source` travels
    // as the function's user data.
    const auto draw = [](sqlite3_context* context, int /*count*/, sqlite3_value** /*arguments*/) {
        sqlite3_result_int64(context, reinterpret_cast<std::int64_t (*)()>(sqlite3_user_data(context))());
    };
    if (sqlite3_create_function(mDatabase.get(), "random", 0, SQLITE_UTF8, reinterpret_cast<void*>(source), draw,
                                nullptr, nullptr) != SQLITE_OK)
        throw Error(sqlite3_errmsg(mDatabase.get()));
}

// For the columns id and name of a table pets, name being a required text, the list reads: id
// INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "name" TEXT NOT NULL. A table that already exists
// keeps the columns it has.
void Connection::CreateTable(std::string_view table, const Columns& columns)
{
    std::vector<std::string> definitions;
    std::ranges::transform(columns, std::back_inserter(definitions), Definition);
    Execute(fmt::format("CREATE TABLE IF NOT EXISTS \"{}\" ({});", table, fmt::join(definitions, ", ")));
}

void Connection::Read(std::string_view sql, const Parameters& parameters, const Columns& columns,
                      const std::function<bool()>& onRow)
{
    Statement statement(mDatabase.get(), sql, parameters);

    // Names are matched once, before the first row. Result columns without a field are skipped,
    // and fields without a result column keep their value.
    std::vector<std::pair<int, Column::Field>> targets;
    for (int index = 0; index < statement.ColumnCount(); ++index)
        for (const Column& column : columns)
            if (statement.IsNamed(index, column.name))
                targets.emplace_back(index, column.field);

    while (statement.Step()) {
        for (const auto& [index, field] : targets)
            statement.ReadInto(index, field);
        if (!onRow())
            return;
    }
}

std::int64_t Connection::Write(std::string_view verb, std::string_view table, const Columns& columns)
{
    std::vector<std::string_view> names;
    Parameters values;
    for (const Column& column : columns) {
        names.push_back(column.name);
        values.push_back(ValueOf(column));
    }
    // One mark for each column: two columns give "?, ?". The names and the values are gathered in
    // the same order, so each mark meets its own column.
    const std::vector<char> marks(columns.size(), '?');
    Execute(fmt::format("{} INTO \"{}\" (\"{}\") VALUES ({});", verb, table, fmt::join(names, "\", \""),
                        fmt::join(marks, ", ")),
            values);
    return sqlite3_last_insert_rowid(mDatabase.get());
}

} // namespace platform::sqlite
