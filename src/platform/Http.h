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

/// One HTTP or HTTPS exchange. It starts when it is made and runs on a thread of its own; what it brings is handed
/// over in PollAll, on the thread that polls, and never sooner. It is never retried, and is abandoned when destroyed.
/// Servers are verified against the system's authorities and those of the settings.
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
    /// What went wrong, once done: the transport's description, or for a status from 400 up its code and reason.
    const std::optional<std::string>& Error() const;
    /// The body of the reply, also of a refusal, once done. Empty after a transport failure.
    const std::string& Body() const;
    /// A header of the reply once done, whatever its case. "STATUS" gives the raw status line. None after a transport
    /// failure.
    std::optional<std::string> Header(std::string_view name) const;

    /// Hands over the transfers that have finished, without blocking.
    static void PollAll();
    /// How many transfers are not done yet.
    static std::size_t InFlight();

private:
    struct Exchange;
    struct Pool;
    std::shared_ptr<Pool> mPool;
    std::shared_ptr<Exchange> mExchange;
};

/// The "application/x-www-form-urlencoded" form of the fields.
std::string EncodeForm(const HttpFields& fields);

} // namespace platform
