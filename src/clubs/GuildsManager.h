#pragma once

#include "app/Prelude.h"

#include <cstdint>
#include <set>

namespace Quorvane::Guilds {

/// The club members who are online. It may know of an account before the member list does.
struct GuildsManager {
    static inline Lazy<GuildsManager> self;

    int GuildMembersOnline() const { return static_cast<int>(mGuildMembersOnline.size()); }

    std::set<std::uint64_t> mGuildMembersOnline;
};

} // namespace Quorvane::Guilds
