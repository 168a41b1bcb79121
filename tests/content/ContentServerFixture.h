#pragma once

#include "backend/Backend.h"
#include "content/FileMan.h"
#include "engine/core/Files.h"
#include "engine/scene/Frame.h"
#include "online/WebAPI.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

#include <thread>

/// A FileMan and a real content server over a copy of the baked bundles, which a test may change.
class ContentServerFixture : public testing::Test {
protected:
    ContentServerFixture()
    {
        // What an earlier test of the process downloaded would be found in the cache as this one's.
        std::filesystem::remove_all(platform::Folders::InHome("bundles"));
        Time::SetUtcNow(Time::UtcNow());
        Resources::Mount(Resources::ContentFolder() / "packaged.zip");
        std::filesystem::copy(Resources::ContentFolder() / "server", mFolder / "content",
                              std::filesystem::copy_options::recursive);
        StartServer();
        web.Init();
        FileMan::Init();
    }

    ~ContentServerFixture() override
    {
        Frame::DestroyScene();
        platform::Shutdown();
    }

    void StartServer()
    {
        server.emplace(backend::Options{mFolder / "backend", mFolder / "content"});
        server->WriteClientSettings(platform::Folders::Home());
        // Read again: the settings that the process read first lead to a server that an earlier test stopped.
        platform::Settings::Current() =
            platform::Settings::Load(platform::Folders::Home() / platform::Settings::kFileName);
    }

    std::filesystem::path Served(const std::string& name) const
    {
        return mFolder / "content" / FileMan::GetDataPath() / name;
    }

    void Serve(const std::string& name, std::string_view bytes) const { ASSERT_TRUE(ReplaceFile(Served(name), bytes)); }

    /// Lets the transfers finish between frames, so that times do not depend on the machine.
    static void Run(double seconds)
    {
        for (int frame = RoundToInt(seconds * 30); frame > 0; --frame) {
            while (platform::HttpTransfer::InFlight() > 0) {
                platform::Poll();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            Frame::Step();
        }
    }

    static void ReadList()
    {
        FileMan::self->LoadBundleInfo(nullptr);
        Run(0.2);
    }

    /// Whether a request for the bundle is answered within half a second.
    static bool Fetch(const std::string& name)
    {
        const auto answered = std::make_shared<bool>(false);
        FileMan::self->LoadBundle(name, [answered](FileMan::Bundle& bundle) { *answered = bundle.IsLoaded(); });
        Run(0.5);
        return *answered;
    }

    TempFolder mFolder;
    std::optional<backend::Backend> server;
    WebAPI web;
};
