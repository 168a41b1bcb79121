#pragma once

#include "app/Prelude.h"
#include "content/LocaleIds.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The result of a finished request to the web API. Its body is an envelope of "data", "meta" and the error ids "e".
class WebRequest {
public:
    virtual ~WebRequest();

    /// The HTTP status, or 0 when no reply came.
    virtual int Code() const = 0;
    /// What the transport says went wrong; empty when nothing did.
    virtual std::string ErrorMessage() const = 0;
    virtual std::string TextData() const = 0;

    bool IsOK() const { return Code() == 200; }
    bool IsUnauthorized() const { return Code() == 401; }
    bool IsForbidden() const { return Code() == 403; }
    bool IsMissing() const { return Code() == 404; }
    bool IsWrongVersion() const { return Code() == 412; }
    bool IsUnprocessable() const { return Code() == 422; }
    bool IsUnavailable() const { return IsUnavailable(Code()); }
    static bool IsUnavailable(int code) { return code == 0 || code == 500 || code == 502 || code == 503; }

    /// The envelope's "data", or the whole body when it has none. Null for a body that is not JSON.
    const Json& GetJSONData() const;
    /// The envelope's "meta", or null.
    const Json& GetJSONMeta() const;
    /// The API error ids of a refusal; the single id 0 when the body names none.
    std::vector<std::int64_t> GetErrorIDs() const;
    /// The text to show for a failure; `standardText` is the caller's own for a refused request.
    LocaleIds::kStrings GetErrorText(LocaleIds::kStrings standardText) const;

    /// Whatever the maker of the request wants to find again in the callback.
    std::any Tag;
    /// The seconds of the reply's "Retry-After" header, else 0.
    std::int64_t RetryAfter = 0;

private:
    const Json& Response() const;

    mutable std::shared_ptr<const Json> mResponse;
};

using WebRequestCallback = std::function<void(const WebRequest&)>;
/// A check-in that had nothing to send answers with no request.
using CheckinCallback = std::function<void(const WebRequest*)>;
