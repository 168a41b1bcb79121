#pragma once

#include "backend/Api.h"
#include "backend/Backend.h"
#include "backend/MessageServer.h"
#include "engine/assets/Resources.h"
#include "engine/core/Files.h"
#include "engine/core/Format.h"
#include "online/wire/Message.h"
#include "online/wire/Protocols.h"
#include "online/wire/Session.h"
#include "platform/Settings.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

namespace backend {

using engine::Format;
using engine::Time;
namespace json = engine::json;

inline std::filesystem::path Content()
{
    return engine::Resources::ContentFolder() / "server";
}

/// The message server's greeting, as a device of any version gives it.
inline Message DeviceHello(const std::string& deviceId)
{
    using namespace Protocols::MessageServer;
    Message hello(CL_HELLO);
    hello.WriteByte(VERSION).WriteBuffer(kGameId);
    for (int part = 0; part < 4; ++part)
        hello.WriteVarUlong(1);
    hello.WriteString(deviceId).WriteTimestamp(Time::UtcNow().UnixSeconds());
    return hello;
}

/// A backend on its sockets, and the client settings that lead to it.
struct RunningBackend {
    RunningBackend()
    {
        servers.WriteClientSettings(home.Path());
        platform::Settings::Current() = settings =
            platform::Settings::Load(home.Path() / platform::Settings::kFileName);
        TlsSession::LoadCertificates(settings.certificateFolder);
    }

    TempFolder home;
    Backend servers{{home.Path() / "backend", Content()}};
    platform::Settings settings;
};

/// The rules, without the sockets around them.
class BackendRules : public testing::Test {
protected:
    BackendRules()
    {
        Time::SetUtcNow(clockBefore.Date().AddHours(12));
        realm.push = [this](std::uint32_t, Message message) { pushed.push_back(message.ReadByte()); };
        api.OnNewAccount([this](Visit& visit) {
            if (!newPlayer)
                PastTheTutorial(visit.account);
        });
    }

    /// A test may move the clock anywhere, even before the protocols' time base, and those that follow in the process
    /// find it as it was.
    ~BackendRules() override { Time::SetUtcNow(clockBefore); }

    /// The device whose account Stored, Ask and Accepts mean.
    static constexpr const char* kDevice = "device";

    Account Stored() { return api.FindOrCreateAccount(kDevice); }

    void Edit(const std::function<void(Account&)>& edit)
    {
        Account account = Stored();
        edit(account);
        realm.accounts.Save(account);
    }

    Json Login()
    {
        Account account = Stored();
        return Json::parse(api.Login(account).body).at("data");
    }

    /// A request with the token of the device's account, which it makes when there is none yet.
    HttpAnswer AskAs(const std::string& device, const std::string& path, const platform::HttpFields& form = {})
    {
        return api.Handle({.method = form.empty() ? "GET" : "POST",
                           .path = path,
                           .form = form,
                           .authorization = "Bearer " + api.FindOrCreateAccount(device).token});
    }

    Json AcceptsAs(const std::string& device, const std::string& path, const platform::HttpFields& form = {})
    {
        const HttpAnswer answer = AskAs(device, path, form);
        EXPECT_EQ(answer.status, 200) << device << " " << path << " " << answer.body;
        return json::Member(Json::parse(answer.body), "data");
    }

    HttpAnswer Ask(const std::string& path, const platform::HttpFields& form) { return AskAs(kDevice, path, form); }
    Json Accepts(const std::string& path, const platform::HttpFields& form = {})
    {
        return AcceptsAs(kDevice, path, form);
    }

    /// A refusal also leaves the account exactly as it was.
    void Refuses(ApiError error, const std::string& path, const platform::HttpFields& form = {})
    {
        const Json before = ToJson(Stored());
        const HttpAnswer answer = Ask(path, form);
        EXPECT_EQ(answer.status, 422) << path;
        EXPECT_EQ(answer.body, Format(R"({{"e":[{0}]}})", static_cast<int>(error))) << path;
        EXPECT_EQ(ToJson(Stored()), before) << path;
    }

    int Scalar(std::string_view sql) { return static_cast<int>(realm.design.ExecuteScalar(sql)); }

    const engine::DateTime clockBefore = Time::UtcNow();
    TempFolder folder;
    Realm realm{folder.Path(), Content()};
    Api api{realm};
    std::vector<int> pushed;
    /// The account is made as a new player's, with the tutorial ahead of it.
    bool newPlayer = false;
};

} // namespace backend
