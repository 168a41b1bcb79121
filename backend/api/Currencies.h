#pragma once

#include "backend/Api.h"
#include "backend/Design.h"
#include "engine/core/Enum.h"
#include "engine/core/Json.h"

// What the store and the ads share: the occasions' currencies, and proofs that count only once.
namespace backend {

/// "a" is the amount held and "e" the amount ever earned.
inline Json& CurrencyOf(Account& account, int id)
{
    Json& currency = account.topics["currencies"][std::to_string(id)];
    if (currency.is_null())
        currency = {{"id", id}, {"a", 0}, {"e", 0}};
    return currency;
}

inline void EarnCurrency(Account& account, int id, int amount)
{
    Json& currency = CurrencyOf(account, id);
    for (const char* member : {"a", "e"})
        currency[member] = engine::json::Int(currency, member) + amount;
}

/// The amount ever earned, without making an entry for a currency that the account never had.
inline int EarnedCurrency(const Account& account, int id)
{
    return engine::json::Int(
        engine::json::Object(engine::json::Object(account.topics, "currencies"), std::to_string(id)), "e");
}

inline void SpendCurrency(Account& account, int id, int amount)
{
    int held = engine::json::Int(CurrencyOf(account, id), "a");
    Spend(held, amount, ApiError::NotEnoughCurrency);
    CurrencyOf(account, id)["a"] = held;
}

/// The deeds for which running occasions pay their currencies, as the design's `occasion_earnings` names them.
enum class Deed { Prestige = 0, Quest = 1, TeamBattleWon = 4, TeamBattleHosted = 5 };

/// Pays what the running occasions give for the deed, and adds it to the reward object under "oc".
inline void EarnForDeed(Visit& visit, Deed deed, Json& rewards)
{
    for (const auto& earning : visit.design.Query<SQL::OccasionEarnings>(
             "SELECT * FROM occasion_earnings WHERE trigger_type_id = ?;", {engine::ToUnderlying(deed)})) {
        if (!visit.design.OccasionRuns(earning.OccasionId, visit.now))
            continue;
        EarnCurrency(visit.account, earning.CurrencyId, earning.Amount);
        Json& paid = rewards["oc"][std::to_string(earning.CurrencyId)];
        paid = engine::json::AsInt(paid) + earning.Amount;
    }
}

inline Json CurrencyList(const Account& account)
{
    Json list = Json::array();
    for (const Json& currency : engine::json::Object(account.topics, "currencies"))
        list.push_back(currency);
    return list;
}

/// True the first time that any account shows this proof.
inline bool UseOnce(Realm& realm, const std::string& proof)
{
    auto& database = realm.accounts.Database();
    database.Execute("CREATE TABLE IF NOT EXISTS used_proofs (proof TEXT PRIMARY KEY);");
    return database.Execute("INSERT OR IGNORE INTO used_proofs VALUES (?);", {proof}) == 1;
}

} // namespace backend
