#include "backend/net/HttpHead.h"

#include "engine/core/Strings.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>

namespace backend {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = "\r\n";
constexpr HttpRefusal kMalformed{.status = 400,
                                 .reason = "The request's line or one of its header fields is malformed."};

bool IsDigit(char letter)
{
    return letter >= '0' && letter <= '9';
}

bool IsTokenChar(char letter)
{
    constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') || IsDigit(letter) ||
           kMarks.find(letter) != std::string_view::npos;
}

bool IsToken(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, IsTokenChar);
}

bool IsControl(char letter)
{
    const auto byte = static_cast<unsigned char>(letter);
    return byte < 0x20 || byte == 0x7f;
}

/// Tab is the one control character that a field may hold, and a target holds none.
bool HoldsControl(std::string_view text, bool allowsTab)
{
    return std::ranges::any_of(text, [&](char letter) { return IsControl(letter) && !(allowsTab && letter == '\t'); });
}

/// The lines before the empty one, or none when the head does not end with it.
std::optional<std::vector<std::string_view>> Lines(std::string_view head)
{
    constexpr std::string_view kEnd = "\r\n\r\n";
    if (!head.ends_with(kEnd))
        return std::nullopt;
    head.remove_suffix(kEnd.size());
    std::vector<std::string_view> lines;
    for (auto at = head.find(kLineEnd); at != std::string_view::npos; at = head.find(kLineEnd)) {
        lines.push_back(head.substr(0, at));
        head.remove_prefix(at + kLineEnd.size());
    }
    lines.push_back(head);
    return lines;
}

std::optional<HttpRefusal> ReadRequestLine(std::string_view line, HttpRequest& request)
{
    const std::vector<std::string> words = engine::Split(line, ' ');
    if (words.size() != 3 || !IsToken(words[0]) || !words[1].starts_with('/') || HoldsControl(words[1], false))
        return kMalformed;
    const std::string_view version = words[2];
    const bool isVersion = version.size() == 8 && version.starts_with("HTTP/") && IsDigit(version[5]) &&
                           version[6] == '.' && IsDigit(version[7]);
    if (!isVersion)
        return kMalformed;
    if (version != "HTTP/1.0" && version != "HTTP/1.1")
        return HttpRefusal{.status = 505, .reason = "Only HTTP/1.0 and HTTP/1.1 are spoken here."};
    request.method = words[0];
    request.target = words[1];
    return std::nullopt;
}

std::optional<HttpRefusal> ReadField(std::string_view line, HttpRequest& request)
{
    if (HoldsControl(line, true))
        return HttpRefusal{.reason = "A header field holds a control character."};
    const auto [name, value] = engine::SplitOnce(line, ':');
    if (!IsToken(name) || name.size() == line.size())
        return kMalformed;
    request.fields.emplace_back(engine::ToLower(name), engine::Trim(value));
    return std::nullopt;
}

std::size_t Count(const HttpRequest& request, std::string_view name)
{
    return std::ranges::count(request.fields, name, &std::pair<std::string, std::string>::first);
}

/// The body's length, which only Content-Length may give, once and in digits alone.
std::optional<HttpRefusal> ReadBodyLength(HttpRequest& request)
{
    if (request.Field("transfer-encoding"))
        return HttpRefusal{.status = 411, .reason = "Transfer-Encoding is not taken: send Content-Length."};
    const std::size_t lengths = Count(request, "content-length");
    if (lengths > 1)
        return HttpRefusal{.reason = "The request has more than one Content-Length."};
    if (lengths == 0)
        return std::nullopt;
    const std::string_view text = *request.Field("content-length");
    if (text.empty() || !std::ranges::all_of(text, IsDigit))
        return HttpRefusal{.reason = "Content-Length is not a number of bytes in digits."};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), request.bodyLength);
    if (error != std::errc() || request.bodyLength > kLargestHttpBody)
        return HttpRefusal{.status = 413, .reason = "The request's body is over 1 MiB."};
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> HttpRequest::Field(std::string_view name) const
{
    const auto found = std::ranges::find(fields, name, &std::pair<std::string, std::string>::first);
    return found == fields.end() ? std::nullopt : std::optional<std::string_view>(found->second);
}

std::variant<HttpRequest, HttpRefusal> ParseHttpHead(std::string_view head)
{
    const std::optional<std::vector<std::string_view>> lines = Lines(head);
    if (!lines)
        return kMalformed;
    HttpRequest request;
    if (const auto refusal = ReadRequestLine(lines->front(), request))
        return *refusal;
    for (auto line = lines->begin() + 1; line != lines->end(); ++line) {
        if (const auto refusal = ReadField(*line, request))
            return *refusal;
    }
    const std::size_t hosts = Count(request, "host");
    if (hosts > 1 || (lines->front().ends_with(" HTTP/1.1") && hosts == 0))
        return HttpRefusal{.reason = "An HTTP/1.1 request names its Host, once."};
    if (const auto refusal = ReadBodyLength(request))
        return *refusal;
    return request;
}

HttpRefusal RefuseLongHead(std::string_view start)
{
    if (start.find(kLineEnd) == std::string_view::npos)
        return {.status = 414, .reason = "The request's target is over 16 KiB."};
    return {.status = 431, .reason = "The request's header fields are over 16 KiB."};
}

std::optional<fs::path> FileForTarget(const fs::path& root, std::string_view target)
{
    std::string path = httplib::detail::decode_url(std::string(engine::SplitOnce(target, '?').first), false);
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    if (path.ends_with('/'))
        path += "index.html";
    std::error_code error;
    const fs::path file = fs::weakly_canonical(root / fs::path(path).relative_path().lexically_normal(), error);
    const bool isInside = std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
    if (error || !isInside || !fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

} // namespace backend
