#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace platform {

/// The values of one deployment: where its servers are and which keys its services want.
/// They are kept as "settings.json" in the home folder, with the members named as they are here.
struct Settings {
    struct Servers {
        std::string webUrl; ///< Scheme and host, without a trailing slash.
        std::string messageHost;
        std::uint16_t messagePort = 17340;
        std::string matchmakerHost;
        std::uint16_t matchmakerPort = 14640;
    };

    struct AdAccount {
        std::string appId;
        std::string securityToken;
    };

    std::string contentUrl; ///< Scheme and host, without a trailing slash.
    Servers production;
    Servers staging;
    /// Where a game server finds its match manager.
    std::string managerHost = "::1";
    std::uint16_t managerPort = 16440;
    /// Holds the certificate authorities (*.crt) that the game's servers are checked against.
    std::string certificateFolder;
    std::array<std::uint8_t, 16> gameId{};

    std::string engagementAppKey;
    std::string attributionDeveloperKey;

    AdAccount standardAds;
    AdAccount coppaAds;
    /// Where the desktop ad network reports a watched video; empty when nobody listens.
    std::string adCallbackUrl;

    /// Web pages by name, such as "storePage", "deepLink", "privacy" and "terms".
    std::map<std::string, std::string> links;

    /// The named link, or an empty text.
    std::string Link(const std::string& name) const;

    /// Members that the file lacks keep their defaults. Throws std::runtime_error, naming the file, if it is broken.
    static Settings Load(const std::filesystem::path& file);
    void Save(const std::filesystem::path& file) const;

    static constexpr const char* kFileName = "settings.json";

    /// The settings of this run, read from the home folder on first use; the defaults when there is no file.
    static Settings& Current();
};

} // namespace platform
