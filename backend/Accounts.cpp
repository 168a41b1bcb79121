#include "backend/Accounts.h"

#include "engine/core/Format.h"
#include "platform/net/Crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backend {
namespace {

struct StoredAccount {
    static constexpr std::string_view kTable = "accounts";

    std::string Record;

    platform::sqlite::Columns Map() { return {{"record", Record}}; }
};

std::string NewToken()
{
    constexpr std::size_t kTokenBytes = 24;
    std::string token;
    for (const std::uint8_t byte : platform::SecureRandomBytes(kTokenBytes))
        token += engine::Format("{0:X2}", byte);
    return token;
}

/// The database holds every account's token and device id. SQLite would make it, and its journals after it, as the
/// umask lets; made here first, it is the owner's alone, and so is one that an earlier backend left open to others.
const std::filesystem::path& OwnersOnly(const std::filesystem::path& file)
{
    constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kOwnerOnly);
    const bool isPrivate = descriptor >= 0 && fchmod(descriptor, kOwnerOnly) == 0;
    if (descriptor >= 0)
        close(descriptor);
    if (!isPrivate)
        throw std::runtime_error("Cannot make " + file.string() + " private");
    // SQLite gives new journals the database's mode; those of a backend that was killed are already there.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        std::error_code absent;
        std::filesystem::permissions(file.string() + journal,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, absent);
    }
    return file;
}

} // namespace

Accounts::Accounts(const std::filesystem::path& file)
    : mDatabase(OwnersOnly(file), platform::sqlite::OpenMode::ReadWriteCreate)
{
    // A killed backend loses nothing this way, and a request need not wait for the disk.
    mDatabase.ExecuteScalar("PRAGMA journal_mode = WAL;");
    mDatabase.Execute("PRAGMA synchronous = NORMAL;");
    mDatabase.Execute("CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, device_id TEXT NOT NULL UNIQUE, "
                      "token TEXT NOT NULL UNIQUE, record TEXT NOT NULL);");
}

std::optional<Account> Accounts::FindOne(std::string_view sql, platform::sqlite::Parameter key)
{
    const auto row = mDatabase.QueryFirst<StoredAccount>(sql, {std::move(key)});
    return row ? std::optional(AccountFromJson(Json::parse(row->Record))) : std::nullopt;
}

std::optional<Account> Accounts::Find(std::uint32_t id)
{
    return FindOne("SELECT record FROM accounts WHERE id = ?;", id);
}

std::optional<Account> Accounts::FindByDevice(const std::string& deviceId)
{
    return FindOne("SELECT record FROM accounts WHERE device_id = ?;", deviceId);
}

std::optional<Account> Accounts::FindByToken(const std::string& token)
{
    return FindOne("SELECT record FROM accounts WHERE token = ?;", token);
}

std::optional<Account> Accounts::FindByUsername(const std::string& username)
{
    return FindOne("SELECT record FROM accounts WHERE json_extract(record, '$.username') = ? COLLATE NOCASE;",
                   username);
}

Account Accounts::Create(const std::string& deviceId, const std::function<void(Account&)>& prepare)
{
    Account account;
    account.token = NewToken();
    mDatabase.RunInTransaction([&] {
        mDatabase.Execute("INSERT INTO accounts (device_id, token, record) VALUES (?, ?, '{}');",
                          {deviceId, account.token});
        account.id = static_cast<std::uint32_t>(mDatabase.ExecuteScalar("SELECT last_insert_rowid();"));
        prepare(account);
        Save(account);
    });
    return account;
}

void Accounts::Save(const Account& account)
{
    mDatabase.Execute("UPDATE accounts SET token = ?, record = ? WHERE id = ?;",
                      {account.token, engine::json::Dump(ToJson(account)), account.id});
}

} // namespace backend
