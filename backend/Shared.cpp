/*
 * Keeps one named JSON record in memory between a load in the constructor and a write in Save.
 * Changes made through the operators stay in memory until Save replaces the whole row, so whoever
 * edits the record must call it.
 */
#include "backend/Shared.h"

namespace backend {
namespace {

struct SharedRecord {
    static constexpr std::string_view kTable = "shared";

    std::string Record;

    platform::sqlite::Columns Map() { return {{"record", Record}}; }
};

} // namespace

Shared::Shared(Realm& realm, std::string name) : mRealm(realm), mName(std::move(name))
{
    auto& database = mRealm.accounts.Database();
    database.Execute("CREATE TABLE IF NOT EXISTS shared (name TEXT PRIMARY KEY, record TEXT NOT NULL);");
    const auto row = database.QueryFirst<SharedRecord>("SELECT record FROM shared WHERE name = ?;", {mName});
    // A missing row and text that does not parse both give an empty object, so a new name needs no
    // setup.
    mRecord = row ? engine::json::Parse(row->Record).value_or(Json::object()) : Json::object();
}

void Shared::Save()
{
    mRealm.accounts.Database().Execute("INSERT OR REPLACE INTO shared (name, record) VALUES (?, ?);",
                                       {mName, engine::json::Dump(mRecord)});
}

} // namespace backend
