/*
 * Reads the addresses, ports and keys of the deployment from the platform settings. The web API,
 * message server and matchmaker go through Servers(), which chooses staging or production anew on
 * each call, so a value fetched before SetTesting does not follow the switch. The other settings
 * come straight from Deployment() and are the same in both modes.
 */
#include "app/GameVersion.h"

#include "app/Prelude.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"

namespace {

const platform::Settings& Deployment()
{
    return platform::Settings::Current();
}

const platform::Settings::Servers& Servers()
{
    return GameVersion::Testing() ? Deployment().staging : Deployment().production;
}

} // namespace

std::string GameVersion::Number::Short() const
{
    return Format(Revision >= 1 ? "{0}.{1}.{2}.{3}" : "{0}.{1}.{2}", Major, Minor, Build, Revision);
}

std::string GameVersion::Number::Padded() const
{
    return Format("{0:00}.{1:00}.{2:00}", Major, Minor, Build);
}

void GameVersion::StoreInPreferences()
{
    platform::Preferences::SetInt("MajorVersion", Version.Major);
    platform::Preferences::SetInt("MinorVersion", Version.Minor);
    platform::Preferences::SetInt("BuildVersion", Version.Build);
    platform::Preferences::SetInt("RevisionVersion", Version.Revision);
}

std::string GameVersion::BundleURL()
{
    return Deployment().contentUrl;
}

std::string GameVersion::WebURL()
{
    return Servers().webUrl;
}

std::string GameVersion::MessageHost()
{
    return Servers().messageHost;
}

std::uint16_t GameVersion::MessagePort()
{
    return Servers().messagePort;
}

std::string GameVersion::MatchmakerHost()
{
    return Servers().matchmakerHost;
}

std::uint16_t GameVersion::MatchmakerPort()
{
    return Servers().matchmakerPort;
}

std::array<std::uint8_t, 16> GameVersion::GameId()
{
    return Deployment().gameId;
}

std::string GameVersion::CertificateFolder()
{
    return Deployment().certificateFolder;
}

std::string GameVersion::StoreURL()
{
    return Deployment().Link("storePage");
}

std::string GameVersion::EngagementAppKey()
{
    return Deployment().engagementAppKey;
}

std::string GameVersion::AttributionDeveloperKey()
{
    return Deployment().attributionDeveloperKey;
}

std::uint16_t GameVersion::SelectGameServerPort(bool /*isMultiplayer*/)
{
    // A random value of 0.5 gives 35,000. The upper end of 60,000 still fits the 16-bit result.
    return static_cast<std::uint16_t>(10'000 + Random::Value() * 50'000);
}
