#pragma once

#include <cstdint>
#include <string>

/// One line of the club chat.
struct GuildMessage {
    std::uint64_t mSender = 0;
    std::string mContents;
    /// Unix seconds.
    std::int64_t mTimestamp = 0;

    bool operator==(const GuildMessage&) const = default;
};
