// How a client proves to a game server that it is one of the expected players.

#include "multiplayer/HelloMsg.h"
#include "multiplayer/ManagerClient.h"
#include "platform/net/Crypto.h"

HelloMsg::HelloMsg(const NetBytes& key) : mKey(key), mSeed(platform::SecureRandomBytes(kSeedLength))
{
    // Set in the body because mHash is declared before mSeed: a member initializer for it would
    // run before the seed exists.
    mHash = ComputeHash(key, mSeed);
}

// The result is 32 bytes, the length of a SHA-256 digest, not the 64 of the default mHash.
NetBytes HelloMsg::ComputeHash(const NetBytes& key, const NetBytes& seed)
{
    const platform::Sha256Digest digest = platform::HmacSha256(key, seed);
    return {digest.begin(), digest.end()};
}

void HelloMsg::Serialize(NetWriter& writer) const
{
    // The hash carries its length, since it may be 32 or 64 bytes; the seed is always kSeedLength.
    // Deserialize must read in this same order.
    writer.WriteSized(mHash);
    writer.WriteRaw(mSeed);
}

void HelloMsg::Deserialize(NetReader& reader)
{
    mHash = reader.ReadSized();
    mSeed = reader.ReadRaw(kSeedLength);
}

std::shared_ptr<PlayerData> ManagerClient::VerifyClient(const NetBytes& hash, const NetBytes& seed)
{
    if (hash.empty() || seed.empty())
        return nullptr;
    // The lock keeps the socket thread from clearing mPlayers during the search, and makes
    // checking and recording a seed one step.
    const auto lock = Lock();
    // Fillers have no key, so skipping them keeps a client from matching a computer player's slot.
    const auto player = std::ranges::find_if(
        mPlayers, [&](const auto& data) { return !data->mKey.empty() && CompareKeys(data->mKey, hash, seed); });
    if (player == mPlayers.end() || !CheckSeed(**player, seed))
        return nullptr;
    (*player)->mUsedSeeds.push_back(seed);
    return *player;
}

bool ManagerClient::CompareKeys(const NetBytes& key, const NetBytes& hash, const NetBytes& seed)
{
    // The comparison takes the same time wherever the first differing byte lies.
    return platform::ConstantTimeEqual(HelloMsg::ComputeHash(key, seed), hash);
}

bool ManagerClient::CheckSeed(const PlayerData& data, const NetBytes& seed)
{
    constexpr std::size_t kMaxUsedSeeds = 10;
    // A repeated seed is refused. With ten seeds stored another still passes; with eleven none
    // does.
    return data.mUsedSeeds.size() <= kMaxUsedSeeds && std::ranges::count(data.mUsedSeeds, seed) == 0;
}
