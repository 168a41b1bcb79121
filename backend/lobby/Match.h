#pragma once

#include "backend/Api.h"

#include <array>

namespace backend {

/// A started lobby: who fights which boss.
struct Match {
    using Team = std::array<int, Account::kTeamSize>;

    struct Participant {
        std::uint32_t account = 0;
        Team heroes{};
        /// The secret that admits this player to the game server.
        Message::Bytes key;
    };

    int bossId = 0;
    int level = 0;
    /// The owner comes first.
    std::vector<Participant> participants;
};

/// The club whose members may join the account's lobbies; 0 for none.
int ClubOf(const Account& account);
void SetClub(Account& account, int clubId);

/// The level at which the account's next match against the boss begins.
int NextBossLevel(const Account& account, int bossId);

/// Acts on a game server's report "multiplayer-complete": takes the owner's ticket, credits everyone who stayed, and
/// answers with their rewards by account.
HttpAnswer SettleMatch(Realm& realm, const Match& match, const HttpCall& report);

} // namespace backend
