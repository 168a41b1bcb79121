/*
 * Converts the deployment's settings to and from JSON and keeps one copy for the run, which
 * Current fills through Load on its first call.
 */
#include "platform/Settings.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "platform/Folders.h"

namespace platform {

// The member names double as the file's keys, so renaming one orphans its value in existing files,
// and a member not listed here is neither read nor written.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Settings::Servers, webUrl, messageHost, messagePort, matchmakerHost,
                                                matchmakerPort)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Settings::AdAccount, appId, securityToken)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Settings, contentUrl, production, staging, managerHost, managerPort,
                                                certificateFolder, gameId, engagementAppKey, attributionDeveloperKey,
                                                standardAds, coppaAds, adCallbackUrl, links)

std::string Settings::Link(const std::string& name) const
{
    const auto link = links.find(name);
    return link == links.end() ? std::string() : link->second;
}

Settings Settings::Load(const std::filesystem::path& file)
{
    try {
        // An unreadable file becomes empty text, which is not valid JSON, so it ends in the same
        // exception as a malformed one.
        return nlohmann::json::parse(engine::ReadFile(file).value_or("")).get<Settings>();
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

void Settings::Save(const std::filesystem::path& file) const
{
    if (!engine::ReplaceFile(file, nlohmann::json(*this).dump(2) + '\n'))
        throw std::runtime_error("Cannot write " + file.string());
}

Settings& Settings::Current()
{
    // If Load throws, the static stays uninitialised and the next call tries again.
    static Settings current = [] {
        const std::filesystem::path file = Folders::Home() / kFileName;
        return std::filesystem::exists(file) ? Load(file) : Settings{};
    }();
    return current;
}

} // namespace platform
