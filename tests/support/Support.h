#pragma once

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "tools/common/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

using tools::TempFolder;

/// Collects the log. A logged exception or a failed lookup fails a test, except while one of these is alive.
class LogCapture {
public:
    LogCapture() { ++sActive; }
    ~LogCapture() { --sActive; }

    static bool IsActive() { return sActive > 0; }

    /// How many lines held this text.
    int Count(std::string_view text) const
    {
        const std::scoped_lock lock(mMutex);
        return static_cast<int>(
            std::ranges::count_if(mLines, [&](auto& line) { return engine::Contains(line, text); }));
    }

private:
    static inline std::atomic<int> sActive = 0;

    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    engine::Log::Subscription mSubscription{[this](engine::Log::Severity, std::string_view line) {
        const std::scoped_lock lock(mMutex);
        mLines.emplace_back(line);
    }};
};

/// Ways in which a log could spell out secret bytes: as they are, as numbers, in hexadecimal and in base 64. Each
/// spells only the first few bytes, since a log may cut a long value short.
inline std::vector<std::string> SpellingsOf(const std::vector<std::uint8_t>& secret)
{
    if (secret.size() < 6)
        return {};
    const auto numbers = [&](std::string_view separator) {
        return engine::Format("{0}{3}{1}{3}{2}", int{secret[0]}, int{secret[1]}, int{secret[2]}, separator);
    };
    std::string hex;
    for (int i = 0; i < 4; ++i)
        hex += engine::Format("{0:x2}", int{secret[i]});
    static constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (int i = 0; i < 6; i += 3) {
        const unsigned triple = secret[i] << 16 | secret[i + 1] << 8 | secret[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            base64 += kBase64[triple >> shift & 63];
    }
    std::string upperHex = hex;
    std::ranges::transform(upperHex, upperHex.begin(), [](unsigned char c) { return std::toupper(c); });
    return {std::string(secret.begin(), secret.begin() + 6), numbers(","), numbers(", "), hex, upperHex, base64};
}
