#pragma once

#include "backend/Api.h"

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

inline void SpendCurrency(Account& account, int id, int amount)
{
    int held = engine::json::Int(CurrencyOf(account, id), "a");
    Spend(held, amount, ApiError::NotEnoughCurrency);
    CurrencyOf(account, id)["a"] = held;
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
