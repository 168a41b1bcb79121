// A participant's identity on the network, its calls' numbers, and its latency.

#include "multiplayer/NetPlayer.h"

#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"

REGISTER_COMPONENT(NetPlayer);

namespace {

// Ping numbers are sent and compared by their low 8 bits, so they run from 0 to 255 and start
// over.
constexpr std::uint32_t kPingCountMask = 0xFF;

} // namespace

const NetClass& NetPlayer::Class() const
{
    // The table ties each handler to the name and number it is called by. Ping and pong go over
    // the unreliable channel, because a lost one costs no more than a latency sample.
    static const NetClass kClass{
        "NetPlayer",
        {
            Command<&NetPlayer::CmdInitialSync>("CmdInitialSync", 0x78447B21),
            Command<&NetPlayer::CmdUseActiveAbility>("CmdUseActiveAbility", 0x58B2271B),
            Command<&NetPlayer::CmdTap>("CmdTap", 0x51D4D8C5),
            Command<&NetPlayer::CmdPong>("CmdPong", 0xE8C4A316, NetChannel::Unreliable),
            Command<&NetPlayer::CmdShotInteracted>("CmdShotInteracted", 0xFBD3F18D),
            Command<&NetPlayer::CmdShotHitClient>("CmdShotHitClient", 0xC6C4CE06),
            Command<&NetPlayer::CmdSendMPRewardSelection>("CmdSendMPRewardSelection", 0x0561C114),
            Command<&NetPlayer::CmdRequestHeroStats>("CmdRequestHeroStats", 0x5D67DD14),
            Rpc<&NetPlayer::RpcUpdateHero>("RpcUpdateHero", 0xC3197D57),
            Rpc<&NetPlayer::RpcUpdateHeroHealth>("RpcUpdateHeroHealth", 0x321FCE93),
            Rpc<&NetPlayer::RpcUpdateHeroAnim>("RpcUpdateHeroAnim", 0x74FC3008),
            Rpc<&NetPlayer::RpcUpdateHeroLevel>("RpcUpdateHeroLevel", 0x2B20EC6D),
            Rpc<&NetPlayer::RpcSetHeroes>("RpcSetHeroes", 0x9A8721B6),
            Rpc<&NetPlayer::RpcSendHeroStats>("RpcSendHeroStats", 0xB0C618A9),
            Target<&NetPlayer::TargetHeroLevelUp>("TargetHeroLevelUp", 0xEE827B32),
            Target<&NetPlayer::TargetUpdateHeroState>("TargetUpdateHeroState", 0x7B2926BB),
            Target<&NetPlayer::TargetHeroDamage>("TargetHeroDamage", 0x3BDEDB1C),
            Target<&NetPlayer::TargetHeroHealthSync>("TargetHeroHealthSync", 0xCC92B444),
            Target<&NetPlayer::TargetHeroAbilitySync>("TargetHeroAbilitySync", 0x49661358),
            Target<&NetPlayer::TargetHeroAbilityNameSync>("TargetHeroAbilityNameSync", 0x38901E03),
            Target<&NetPlayer::TargetHeroDodge>("TargetHeroDodge", 0x8615AE8A),
            Target<&NetPlayer::TargetEnemyFire>("TargetEnemyFire", 0xBFF0906B),
            Target<&NetPlayer::TargetHeroFire>("TargetHeroFire", 0x1D1A4D23),
            Target<&NetPlayer::TargetDestroyClientUnit>("TargetDestroyClientUnit", 0x943E2D16),
            Target<&NetPlayer::TargetUpdateShotInteract>("TargetUpdateShotInteract", 0x490B16CC),
            Target<&NetPlayer::TargetUpdateShotState>("TargetUpdateShotState", 0x7B92FBBB),
            Target<&NetPlayer::TargetShotInteractDie>("TargetShotInteractDie", 0x833FCBDD),
            Target<&NetPlayer::TargetSpawnAbilityEffect>("TargetSpawnAbilityEffect", 0x337983B3),
            Target<&NetPlayer::TargetMultiplayerRewards>("TargetMultiplayerRewards", 0x44F2287D),
            Target<&NetPlayer::TargetReconnected>("TargetReconnected", 0x246E1983),
            Target<&NetPlayer::TargetPing>("TargetPing", 0x295002C5, NetChannel::Unreliable),
            Target<&NetPlayer::TargetPickMPReward>("TargetPickMPReward", 0xA5228C26),
            Target<&NetPlayer::TargetPickingMPReward>("TargetPickingMPReward", 0x1C1A22A0),
        },
    };
    return kClass;
}

std::vector<SyncedValue> NetPlayer::SyncedValues()
{
    // The participant's data and its computer and sync flags are not in this list, so changing
    // them on the server does not carry them to the clients.
    return {{&mServerTeamIndex}, {&mIsMatchOwner}, {&mGold}, {&mUserId}};
}

Player* NetPlayer::GetPlayer() const
{
    return mPlayer.Get();
}

// The data may be null, which makes the participant no match owner. Only the server publishes that
// flag; elsewhere the call just stores the pointer.
void NetPlayer::SetData(std::shared_ptr<PlayerData> data)
{
    mData = std::move(data);
    if (NetMan::self->IsServer())
        SetSynced(mIsMatchOwner, mData && mData->mIsOwner, "NetPlayer::SetData");
}

// A computer player has no round trip to measure, so the last human value is dropped. The history
// in mLatencies is kept.
void NetPlayer::SetIsAI(bool isAI)
{
    mIsAI = isAI;
    if (isAI)
        mLatency = 0;
}

void NetPlayer::OnStartLocalPlayer()
{
    NetMan::SetLocalPlayer(this);
}

void NetPlayer::OnStart()
{
    GetNode().SetName(Format("NetPlayer{0}", NetId()));
    // Valid slots run from 0 to kTeamMax - 1. With any other index the object stays without a
    // Player, and GetPlayer keeps returning null.
    if (mServerTeamIndex < 0 || mServerTeamIndex >= PlayerMan::kTeamMax)
        return Log::Error(Format("{0} has no team slot: index {1}", GetNode().Name(), mServerTeamIndex));

    Player& player = IsLocalPlayer() ? BindLocalPlayer() : BindOtherPlayer();
    mPlayer = &player;
    // The net id stored here is what BindOtherPlayer searches for when it looks for a stale
    // player.
    player.SetNetId(static_cast<int>(NetId()));
    player.SetNetPlayer(this);
}

// The local Player already exists and is moved to the slot the server chose, not created anew.
// Reaching this point proves the admission, so the matchmaker's connection deadline is lifted
// here.
Player& NetPlayer::BindLocalPlayer()
{
    Player* player = PlayerMan::self->LocalPlayer();
    PlayerMan::self->SetTeamIndex(player, mServerTeamIndex);
    CallCmdInitialSync();
    if (MatchmakerClient::self)
        MatchmakerClient::self->ConnectedToGameServer();
    return *player;
}

Player& NetPlayer::BindOtherPlayer()
{
    // A Player left over under the same net id goes first, so that the id does not lead to two
    // participants.
    if (Player* stale = PlayerMan::self->FindPlayer(static_cast<int>(NetId()))) {
        Log::Info(Format("Removing player {0} to replace with new netplayer", NetId()));
        PlayerMan::self->RemovePlayer(stale);
    }
    Player* player = PlayerMan::self->AddPlayer(mServerTeamIndex);
    // A computer player has no client that would send the initial sync, so its Player is
    // initialised right away.
    if (mIsAI)
        player->Init();
    return *player;
}

void NetPlayer::OnDestroy()
{
    // PlayerMan may already be gone at shutdown, and mPlayer is null if the object had no valid
    // slot.
    if (PlayerMan::self && mPlayer)
        PlayerMan::self->RemovePlayer(mPlayer.Get());
}

// Only the newest ping has its start time kept, so a ping sent before the last pong arrives makes
// that pong worthless. After 255 the number sent is 256 & 0xFF, which is 0.
void NetPlayer::Ping()
{
    mPingTime = static_cast<float>(Time::UnscaledNow());
    CallTargetPing(++mPingCount & kPingCountMask);
}

// Runs on the client and returns the number unchanged, which lets the server tell which ping is
// being answered.
void NetPlayer::TargetPing(std::uint32_t count)
{
    CallCmdPong(count & kPingCountMask);
}

void NetPlayer::CmdPong(std::uint32_t count)
{
    ++mPongCount;
    // Say ping 5 leaves at 10.0 s and ping 6 at 11.0 s. If the pong for 5 arrives at 11.2 s, it
    // would be measured against 11.0 and give 0.2 s instead of 1.2 s, so it is dropped.
    if ((count & kPingCountMask) != (mPingCount & kPingCountMask))
        return;
    mLatency = static_cast<float>(Time::UnscaledNow()) - mPingTime;
    mLatencies[mLatencyIndex] = mLatency;
    // Index 14 is followed by 0, so the oldest sample is overwritten next.
    mLatencyIndex = (mLatencyIndex + 1) % mLatencies.size();
}

// Slots not filled yet hold 0 and cannot raise the result; before the first pong it is 0.
float NetPlayer::HighestLatency() const
{
    return std::ranges::max(mLatencies);
}
