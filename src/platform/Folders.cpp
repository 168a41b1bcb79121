/*
 * Finds the game's folders from the environment and makes them on demand, and renames unreadable
 * files out of the way.
 */
#include "platform/Folders.h"

#include <cstdlib>

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // Unset and empty variables look alike to HomePath, which then tries the next.
    return value ? value : "";
}

fs::path HomePath()
{
    if (fs::path home = FromEnvironment("PELORIN_HOME"); !home.empty())
        return home;
    if (const fs::path data = FromEnvironment("XDG_DATA_HOME"); !data.empty())
        return data / "pelorin";
    return FromEnvironment("HOME") / ".local/share/pelorin";
}

// A folder that cannot be made shows when something is written to it.
fs::path Private(fs::path folder)
{
    std::error_code ignored;
    // True only when a folder was made, so an existing one keeps its permissions.
    if (fs::create_directories(folder, ignored))
        fs::permissions(folder, fs::perms::owner_all, ignored);
    return folder;
}

} // namespace

fs::path Folders::Home()
{
    return Private(HomePath());
}

fs::path Folders::InHome(const fs::path& name)
{
    // Home() runs Private on the parent too, since Private restricts only the last folder of a
    // path.
    return Private(Home() / name);
}

fs::path Folders::TemporaryCache()
{
    return InHome("cache");
}

fs::path SetAside(const fs::path& file)
{
    std::error_code ignored;
    fs::path aside;
    int number = 0;
    // With "a.unreadable-1" present, the file "a" becomes "a.unreadable-2".
    do
        aside = file.string() + ".unreadable-" + std::to_string(++number);
    while (fs::exists(aside, ignored));
    fs::rename(file, aside, ignored);
    return aside;
}

} // namespace platform
