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

std::vector<std::string> OpenToOthers(const fs::path& folder)
{
    std::vector<std::string> open;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const fs::perms others = fs::perms::group_all | fs::perms::others_all;
        if (entry.is_regular_file() && (entry.status().permissions() & others) != fs::perms::none)
            open.push_back(fs::relative(entry.path(), folder).string());
    }
    return open;
}

// The accounts hold every device's id and token.
TEST(BackendFiles, AreTheOwnersAloneWhateverTheUmask)
{
    const TempFolder home;
    const fs::path folder = home.Path() / "backend";
    {
        const Umask none(0);
        Backend servers({folder, Content()});
        servers.EditAccount("device", [](Account& account) { account.gems = 7; });
        EXPECT_THAT(OpenToOthers(folder), testing::IsEmpty());
    }

    // One that an earlier backend left readable by all is closed to them at the next start.
    fs::permissions(folder / "accounts.sqlite", fs::perms::all);
    const Backend again({folder, Content()});
    EXPECT_THAT(OpenToOthers(folder), testing::IsEmpty());
    EXPECT_EQ(again.GetAccount(1).gems, 7);
}

} // namespace
} // namespace backend
