#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

/// The version of this build and the addresses and keys of its deployment.
class GameVersion {
public:
    struct Number {
        int Major = 0;
        int Minor = 0;
        int Build = 0;
        int Revision = 0;

        /// "1.2.16"; the revision follows only from 1 up.
        std::string Short() const;
        /// "01.02.16"
        std::string Padded() const;
    };

    static const Number Version;

    static std::string GetVersion() { return Version.Short(); }
    static std::string GetVersion3Padded() { return Version.Padded(); }
    /// Notes the four numbers as those of the build whose first bundle pack is complete.
    static void StoreInPreferences();
    static std::string BuildType() { return {}; }
    static std::string BundleType() { return "Prod"; }
    static std::string AdEnvID() { return "prod"; }

    /// Base addresses have no trailing slash.
    static std::string BundleURL();
    static std::string WebURL();
    static std::string MessageHost();
    static std::uint16_t MessagePort();
    static bool MessageHostTLS() { return true; }
    static std::string MatchmakerHost();
    static std::uint16_t MatchmakerPort();
    static bool MatchmakerHostTLS() { return true; }

    static std::array<std::uint8_t, 16> GameId();
    static std::string CertificateFolder();
    /// The game's page in the app store.
    static std::string StoreURL();
    static std::string EngagementAppKey();
    static std::string AttributionDeveloperKey();

    /// Moves the web API, the message server and the matchmaker to their staging addresses. Any thread.
    static bool Testing() { return sTesting; }
    static void SetTesting(bool testing) { sTesting = testing; }

    /// A random port from 10,000 to 60,000.
    static std::uint16_t SelectGameServerPort(bool isMultiplayer);

private:
    static inline std::atomic<bool> sTesting = false;
};

inline constexpr GameVersion::Number GameVersion::Version{1, 2, 16, 0};
