#pragma once

#include "backend/Accounts.h"
#include "backend/Design.h"
#include "backend/clubs/Clubs.h"
#include "engine/core/Time.h"
#include "online/wire/Message.h"

#include <mutex>
#include <random>

namespace backend {

/// What all servers of the backend share. Whoever handles a request or a message holds `mutex` throughout.
struct Realm {
    Realm(const std::filesystem::path& folder, const std::filesystem::path& content)
        : accounts(folder / "accounts.sqlite"), design(content, folder / "design.sqlite")
    {
    }

    /// From `least` to `most`, both included.
    int Roll(int least, int most) { return std::uniform_int_distribution(least, std::max(least, most))(random); }

    /// One of the choices, of which there must be some.
    template <class T>
    const T& Pick(const std::vector<T>& choices)
    {
        return choices.at(static_cast<std::size_t>(Roll(0, static_cast<int>(choices.size()) - 1)));
    }

    std::mutex mutex;
    Accounts accounts;
    Design design;
    /// Seeded from the clock, so that a test that sets the date repeats.
    std::mt19937 random{static_cast<std::mt19937::result_type>(engine::Time::UtcNow().UnixSeconds())};
    /// Sends a message to the account's client, if it is online.
    std::function<void(std::uint32_t accountId, const Message&)> push;
    Clubs clubs{accounts, [this](std::uint32_t accountId, const Message& message) {
                    if (push)
                        push(accountId, message);
                }};
};

} // namespace backend
