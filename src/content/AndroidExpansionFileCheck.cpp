/*
 * Decides when the logo scene may load. OnStart loads it at once if there is no expansion folder
 * or the main file is already in it; otherwise it asks for the file and leaves the rest to a
 * routine. That routine looks for the file every half second, opens it as a bundle, and loads the
 * logo only if this succeeds.
 */
#include "content/BundleCache.h"
#include "engine/scene/Scenes.h"
#include "platform/services/ExpansionFiles.h"

/// Holds the start back until the device has the main expansion file, where there is such a thing, then shows the logo.
class AndroidExpansionFileCheck : public Component {
protected:
    void OnStart() override
    {
        platform::ExpansionFiles& files = platform::ExpansionFiles::Get();
        mExpansionFilePath = files.Folder();
        if (mExpansionFilePath.empty() || !files.MainFile(mExpansionFilePath).empty()) {
            Scenes::Load(kLogoScene);
            return;
        }
        files.Fetch();
        StartRoutine(CheckForExpansionFile());
    }

private:
    static constexpr const char* kLogoScene = "ZephLogo";
    static constexpr double kPollSeconds = 0.5;

    Routine CheckForExpansionFile()
    {
        std::string mainFile;
        while (mainFile.empty()) {
            co_await Seconds(kPollSeconds);
            mainFile = platform::ExpansionFiles::Get().MainFile(mExpansionFilePath);
        }

        const std::string address = "file://" + mainFile;
        Log::Info("downloading " + address);
        BundleFetch fetch(address, "expansion", 0);
        while (!fetch.Poll())
            co_await NextFrame();

        if (fetch.Error())
            Log::Info("wwww error " + *fetch.Error());
        else
            Scenes::Load(kLogoScene);
    }

    std::string mExpansionFilePath;
};

REGISTER_COMPONENT(AndroidExpansionFileCheck);
