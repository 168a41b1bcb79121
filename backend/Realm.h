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
    /// Whether the account's client is logged in to the message server.
    std::function<bool(std::uint32_t accountId)> isOnline = [](std::uint32_t) { return false; };
    /// The club's lobbies as one message for a member who logs in, or none when there are none.
    std::function<std::optional<Message>(int club)> lobbiesOf = [](int) { return std::nullopt; };
    /// Tells the matchmaker that the account has left its club, or been put out of it, so that its lobby seat goes.
    std::function<void(std::uint32_t accountId)> leftClub = [](std::uint32_t) {};

    /// Sends the message a moment later, once the answer to the request in hand has gone out: a client must see what
    /// it asked for before the news that follow from it.
    void PushAfterAnswer(std::uint32_t accountId, Message message)
    {
        deferred.emplace_back(accountId, std::move(message));
    }
    void DropDeferredFrom(std::size_t count)
    {
        deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(count), deferred.end());
    }
    std::vector<std::pair<std::uint32_t, Message>> deferred;
    Clubs clubs{accounts, [this](std::uint32_t accountId, const Message& message) {
                    if (push)
                        push(accountId, message);
                }};
};

} // namespace backend
