#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Named texts in order; a name may repeat.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url;
    /// With a form the request is a POST of its URL-encoded fields, without one a GET.
    std::optional<HttpFields> form = std::nullopt;
    HttpFields headers = {};
    /// The transfer fails when it cannot connect, or stalls, for this long.
    std::chrono::seconds timeout{20};
};

/// One HTTP or HTTPS exchange. It starts when it is made, advances in platform::Poll, is never retried, and is
/// abandoned when destroyed. Servers are verified against the system's authorities and those of the settings.
class HttpTransfer {
public:
    explicit HttpTransfer(HttpRequest request);
    explicit HttpTransfer(std::string url);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool IsDone() const;
    /// The part of the body that has arrived, from 0 to 1.
    float Progress() const;
    /// What went wrong: the transport's description, or for a status from 400 up its code and reason.
    const std::optional<std::string>& Error() const;
    /// The body of the reply, also of a refusal. Empty after a transport failure.
    const std::string& Body() const;
    /// A header of the reply, whatever its case. "STATUS" gives the raw status line. None after a transport failure.
    std::optional<std::string> Header(std::string_view name) const;

    /// Moves every transfer on without blocking.
    static void PollAll();
    /// How many transfers are not done yet.
    static std::size_t InFlight();

private:
    struct Exchange;
    std::unique_ptr<Exchange> mExchange;
};

/// The "application/x-www-form-urlencoded" form of the fields.
std::string EncodeForm(const HttpFields& fields);

} // namespace platform
