#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace backend {

/// The request line and the header fields together, their empty line included, may take this much.
inline constexpr std::size_t kLargestHttpHead = 16 << 10;
inline constexpr std::size_t kLargestHttpBody = 1 << 20;

struct HttpRequest {
    std::string method;
    /// Path and query, as they were sent.
    std::string target;
    /// Their names in lower case, in the order they came.
    std::vector<std::pair<std::string, std::string>> fields;
    /// As Content-Length gives it, none without.
    std::size_t bodyLength = 0;
    std::string body;

    /// The first field of that name, given in lower case.
    std::optional<std::string_view> Field(std::string_view name) const;
};

/// Why a request is turned away before it is read any further: its status, and the words of its answer.
struct HttpRefusal {
    int status = 400;
    std::string_view reason;

    bool operator==(const HttpRefusal&) const = default;
};

/// Reads a request's line and header fields, each ended by CRLF, up to and including the empty line. Anything that two
/// readers could take in two ways is refused rather than guessed at: a second Content-Length or Host, a length that is
/// not all digits, a control character, a line ended by LF alone.
std::variant<HttpRequest, HttpRefusal> ParseHttpHead(std::string_view head);

/// For a head that has reached its limit with no empty line: what has come of it says whether the line of the request
/// or its fields are to blame.
HttpRefusal RefuseLongHead(std::string_view start);

/// The regular file below the root, which is canonical, that a request's target names once it is decoded, "index.html"
/// for a folder; none for anything outside the root, even through a link.
std::optional<std::filesystem::path> FileForTarget(const std::filesystem::path& root, std::string_view target);

} // namespace backend
