#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// How a login ended.
struct LoginResponse {
    enum class kType { None, Web, MessageServerDisconnected, MessageServerError, DuplicateLogin, MissingDeviceId };

    static constexpr int kBannedError = 68;

    /// The backend's answer, as the message server relays it.
    static LoginResponse FromWeb(int httpCode, std::string body);
    static LoginResponse FromError(std::uint8_t messageError);
    static LoginResponse FromDisconnect() { return Of(kType::MessageServerDisconnected); }
    static LoginResponse FromDuplicateLogin() { return Of(kType::DuplicateLogin); }
    static LoginResponse FromMissingDeviceId() { return Of(kType::MissingDeviceId); }

    const std::vector<int>& APIErrors() const { return mErrors; }

    bool Success = false;
    kType Type = kType::None;
    int HTTPCode = 0;
    std::string HTTPBody;
    std::uint8_t MessageError = 0;
    bool Banned = false;
    /// This refusal moved the build to its testing servers, so another try is worth making.
    bool SwitchedServers = false;
    std::vector<int> mErrors;
    /// Unix seconds from which the server may be tried again; 0 when it did not say.
    std::int64_t mRetryAfter = 0;
    /// The profile accepted the account data.
    bool mUserDataValidated = false;

private:
    static LoginResponse Of(kType type);
};
