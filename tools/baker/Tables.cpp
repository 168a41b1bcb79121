/*
 * Writes the design tables into one SQLite file and the texts of a single locale into another.
 * Each function opens its database and fills it within one transaction, so SQLite need not commit
 * after each row.
 */
#include "tools/baker/Tables.h"

#include "content/design/SQL.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/Strings.h"
#include "engine/core/Time.h"
#include "tools/common/DesignTables.h"

namespace tools {
namespace {

using platform::sqlite::Connection;
using platform::sqlite::OpenMode;

constexpr const char* kEnglish = "en-US";

void WriteTable(Connection& database, const DesignTable& table)
{
    database.CreateTable(table.name, table.columns);
    // One placeholder for each column, so three columns give VALUES (?, ?, ?). A row therefore
    // needs as many cells as its table has columns.
    const std::vector<std::string> marks(table.columns.size(), "?");
    const std::string insert = "INSERT INTO \"" + table.name + "\" VALUES (" + engine::Join(marks, ", ") + ");";
    for (const DesignTable::Row& row : table.rows)
        database.Execute(insert, row.cells);
}

} // namespace

void BakeDesignDatabase(const std::filesystem::path& designFolder, const std::filesystem::path& output)
{
    // The design is read for the current UTC date, so the same folder can give another database
    // tomorrow.
    const Design design = ReadDesign(designFolder, engine::Time::UtcNow().Date());
    Connection database(output, OpenMode::ReadWriteCreate);
    database.RunInTransaction([&] {
        for (const auto& [name, table] : design)
            WriteTable(database, table);
    });
}

void BakeLocaleDatabase(const std::vector<TextEntry>& texts, const std::string& locale,
                        const std::filesystem::path& output)
{
    Connection database(output, OpenMode::ReadWriteCreate);
    database.RunInTransaction([&] {
        database.CreateTable<SQL::LocaleStrings>();
        database.CreateTable<SQL::LocaleResources>();
        // Stands before the inserts, so a repeated tag makes its insert fail.
        database.Execute("CREATE UNIQUE INDEX strings_by_tag ON strings (tag);");
        for (const TextEntry& text : texts) {
            const std::string* own = engine::FindValue(text.wording, locale);
            database.Insert(SQL::LocaleStrings{{}, text.id, text.name, own ? *own : text.wording.at(kEnglish)});
        }
    });
}

} // namespace tools
