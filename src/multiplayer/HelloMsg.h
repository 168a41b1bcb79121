#pragma once

#include "engine/net/NetStream.h"

/// A client's proof that it holds its match key: a fresh random seed and that seed's HMAC under the key.
class HelloMsg {
public:
    static constexpr std::size_t kNullHashLength = 64;
    static constexpr std::size_t kDefaultKeyLength = 64;
    static constexpr std::size_t kSeedLength = 64;

    /// The empty message of single play.
    HelloMsg() = default;
    explicit HelloMsg(const engine::NetBytes& key);

    static engine::NetBytes ComputeHash(const engine::NetBytes& key, const engine::NetBytes& seed);

    void Serialize(engine::NetWriter& writer) const;
    void Deserialize(engine::NetReader& reader);

    engine::NetBytes mKey = engine::NetBytes(kDefaultKeyLength); ///< Never sent.
    engine::NetBytes mHash = engine::NetBytes(kNullHashLength);
    engine::NetBytes mSeed = engine::NetBytes(kSeedLength);
};
