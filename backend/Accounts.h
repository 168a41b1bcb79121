#pragma once

#include "backend/Account.h"
#include "platform/sqlite/Connection.h"

#include <optional>

namespace backend {

/// The accounts on disk. Lookups give copies; a change counts once it is saved.
class Accounts {
public:
    explicit Accounts(const std::filesystem::path& file);

    std::optional<Account> Find(std::uint32_t id);
    std::optional<Account> FindByDevice(const std::string& deviceId);
    std::optional<Account> FindByToken(const std::string& token);
    /// Whatever the case of the name.
    std::optional<Account> FindByUsername(const std::string& username);

    /// Gives the account its id and its token, lets `prepare` fill it and saves it, all or nothing.
    Account Create(const std::string& deviceId, const std::function<void(Account&)>& prepare);
    void Save(const Account& account);

    /// For topics that keep tables of their own.
    platform::sqlite::Connection& Database() { return mDatabase; }

private:
    std::optional<Account> FindOne(std::string_view sql, platform::sqlite::Parameter key);

    platform::sqlite::Connection mDatabase;
};

} // namespace backend
