#include "tests/backend/BackendRules.h"

#include <sys/stat.h>

namespace backend {
namespace {

namespace fs = std::filesystem;

/// Sets the process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : mBefore(umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { umask(mBefore); }

private:
    mode_t mBefore;
};

/// The folder itself, and what is below it, that others may reach.
std::vector<std::string> OpenToOthers(const fs::path& folder)
{
    std::vector<std::string> open;
    const auto check = [&](const fs::path& entry) {
        const fs::perms others = fs::perms::group_all | fs::perms::others_all;
        if ((fs::symlink_status(entry).permissions() & others) != fs::perms::none)
            open.push_back(fs::relative(entry, folder.parent_path()).string());
    };
    check(folder);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        check(entry.path());
    return open;
}

// The accounts hold every device's id and token, and the folders the authority's key and the certificates.
TEST(BackendFiles, AreTheOwnersAloneWhateverTheUmask)
{
    const TempFolder home;
    const fs::path made = home.Path() / "made";
    const fs::path folder = made / "backend";
    {
        const Umask none(0);
        Backend servers({folder, Content()});
        servers.EditAccount("device", [](Account& account) { account.gems = 7; });
        // As for a game server's match, in a folder that nobody has made yet.
        servers.WriteClientSettings(folder / "matches" / "match");
        EXPECT_THAT(OpenToOthers(made), testing::IsEmpty());
    }

    // What an earlier backend left open to all is closed to them at the next start.
    for (const fs::path& open : {folder, folder / "accounts.sqlite", folder / "Certificates"})
        fs::permissions(open, fs::perms::all);
    const Backend again({folder, Content()});
    EXPECT_THAT(OpenToOthers(folder), testing::IsEmpty());
    EXPECT_EQ(again.GetAccount(1).gems, 7);
}

} // namespace
} // namespace backend
