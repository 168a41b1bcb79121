#pragma once

#include "multiplayer/ManagerClient.h"

/// A match manager without a connection, whose match the test prepares.
class TestManager : public ManagerClient {
public:
    void SetBoss(int id) { mBossId = id; }

    /// An empty key makes a computer player.
    void Expect(std::uint32_t account, NetBytes key)
    {
        const auto& player = mPlayers.emplace_back(std::make_shared<PlayerData>());
        player->mId = account;
        player->mKey = std::move(key);
    }
};
