/*
 * Builds the results of a login from a relayed web answer, an error byte or a bare type, each
 * starting from Of so that whatever the source does not supply keeps its default.
 */
#include "online/LoginResponse.h"

#include "engine/core/Json.h"

#include <algorithm>

namespace json = engine::json;

LoginResponse LoginResponse::Of(kType type)
{
    LoginResponse response;
    response.Type = type;
    return response;
}

LoginResponse LoginResponse::FromWeb(int httpCode, std::string body)
{
    LoginResponse response = Of(kType::Web);
    response.Success = httpCode == 200;
    response.HTTPCode = httpCode;
    response.HTTPBody = std::move(body);
    // Error ids are read from a 422 alone: the body {"e":[68]} fills mErrors with 68 and so sets
    // Banned, while a body that does not parse leaves the list empty.
    if (const auto refusal = httpCode == 422 ? json::Parse(response.HTTPBody) : std::nullopt) {
        for (const engine::Json& id : json::Array(*refusal, "e"))
            response.mErrors.push_back(json::AsInt(id));
    }
    response.Banned = std::ranges::count(response.mErrors, kBannedError) != 0;
    return response;
}

LoginResponse LoginResponse::FromError(std::uint8_t messageError)
{
    LoginResponse response = Of(kType::MessageServerError);
    response.MessageError = messageError;
    return response;
}
