/*
 * Opens the bundled design database as one shared static connection that the queries go through.
 * IsOpenFor guards them, so a closed database costs a log entry and an empty result instead of a
 * null dereference.
 */
#include "content/design/SQLiteService.h"

#include "app/LogManager.h"
#include "content/BundledDatabase.h"
#include "platform/Folders.h"

namespace {

constexpr int kRandomReach = 1'000'000'000;

} // namespace

void SQLiteService::ConnectToDB()
{
    const std::filesystem::path path = platform::Folders::TemporaryCache() / "design.sqlite";
    LOG_INFO(SQLite, "Connected to Database: {0}\n\n", path.string());
    LogManager::Info(LogTypes::SQLite, "Copying design database from design bundle");
    sConnection = OpenBundledDatabase("design", "Bundles/Databases/Design/sqlite.bytes", path);
    // Draws from the design data follow the game's seed too. Like SQLite's own, half of them are negative.
    sConnection->SetRandomSource([]() -> std::int64_t { return Random::Range(-kRandomReach, kRandomReach); });
}

void SQLiteService::Reopen()
{
    // Dropped first, so this class no longer holds the old connection while its file path is used
    // again.
    Close();
    ConnectToDB();
}

int SQLiteService::Scalar(std::string_view sql, const platform::sqlite::Parameters& parameters)
{
    // A result of 0 can also mean that the database is closed.
    return IsOpenFor(sql) ? static_cast<int>(sConnection->ExecuteScalar(sql, parameters)) : 0;
}

bool SQLiteService::IsOpenFor(std::string_view sql)
{
    if (!sConnection)
        LOG_ERROR(SQLite, "The design database is closed: {0}", sql);
    return sConnection != nullptr;
}
