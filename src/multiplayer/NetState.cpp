#include "multiplayer/NetState.h"

#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "engine/core/Json.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/NetPlayer.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "ui/PopupOperations.h"

REGISTER_COMPONENT(NetState);

const NetClass& NetState::Class() const
{
    static const NetClass kClass{
        "NetState",
        {
            Rpc<&NetState::RpcSetEnemyState>("RpcSetEnemyState", 0x31A92DE1),
            Rpc<&NetState::RpcGotoRound>("RpcGotoRound", 0x58A3BEE1),
            Rpc<&NetState::RpcAllPlayersReady>("RpcAllPlayersReady", 0x6842D3C8),
            Rpc<&NetState::RpcSpawnTeam>("RpcSpawnTeam", 0xD5C88D6E),
            Rpc<&NetState::RpcCountdown>("RpcCountdown", 0x3C9D6F27),
            Rpc<&NetState::RpcMultiplayerRewardsFailed>("RpcMultiplayerRewardsFailed", 0x55A61991),
            Rpc<&NetState::RpcEndBattle>("RpcEndBattle", 0x2DE18E69),
        },
    };
    return kClass;
}

std::vector<SyncedValue> NetState::SyncedValues()
{
    return {{&mBossTimerBar}};
}

void NetState::Init()
{
    self = this;
}

void NetState::Reconnected(int round)
{
    mMatchStarted = true;
    HideConnectingOverlay();
    Level::self->SetMultiplayerRound(round, false);
    // The other teams wait for the end of a scene load, and a client that never left the scene has none coming.
    PlayerMan::self->mLoadingScene = true;
}

void NetState::SendMultiplayerRewards(const std::string& json, bool victory)
{
    const Json answer = json::Parse(json).value_or(Json());
    const Json& data = json::Object(answer, "data");

    double points = 0;
    for (const Json& reward : data)
        points += static_cast<double>(json::Long(reward, "points"));

    for (const auto& member : data.items()) {
        const auto account = ParseNumber<std::uint64_t>(member.key());
        if (!account)
            continue;
        NetPlayer* player = PlayerMan::self->GetNetPlayerByUserId(*account);
        if (!player || player->IsAI()) {
            Log::Error(Format("Unable to find player with account {0} for sending rewards", *account));
            continue;
        }
        Log::Info(Format("Sent rewards to player with account {0}", *account));
        player->CallTargetMultiplayerRewards(json::Dump(member.value()), victory, ToInt(points));
    }

    for (const auto& currency : json::Object(data, "oc").items())
        TheAccount().AddCurrency(ParseNumber<int>(currency.key()).value_or(0), json::AsInt(currency.value()));
}

void NetState::RpcSetEnemyState(EnemyState state)
{
    if (Enemy* enemy = Level::self ? Level::self->EnemyUnit() : nullptr)
        enemy->SetState(state);
}

void NetState::RpcGotoRound(int round, bool disableReady, bool isChestReward)
{
    if (!Level::self)
        return;
    if (IsInMatch())
        Level::self->SetMultiplayerRound(round, false);
    else
        Level::self->GotoRound(round, isChestReward);
    if (disableReady)
        ThePlayer().SetIsReady(false);
}

void NetState::RpcAllPlayersReady(const std::string& matchID)
{
    HideConnectingOverlay();
    mMatchStarted = true;
    mMatchID = matchID;
}

void NetState::RpcSpawnTeam()
{
    HideConnectingOverlay();
    if (!TutorialManager::self->BypassMultiplayerCountdown())
        AudioManager::self->StopMusic();
}

void NetState::RpcCountdown(int count)
{
    if (count == 0) {
        PlayBattleMusic("MultiplayerMusic");
    } else {
        AudioManager::self->TransitionToSnapshot("Multiplayer", 0);
        AudioManager::self->PlayFx("Multiplayer", "RoundCount");
    }
    if (GamePanel::self)
        GamePanel::self->ShowConnecting(count);
}

void NetState::RpcMultiplayerRewardsFailed()
{
    Log::Error("RpcMultiplayerRewardsFailed");
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", LocaleIds::kStrings::Multiplayer_RewardsFailed);
    if (NetPlayer* player = ThePlayer().GetNetPlayer())
        player->RewardsFailed();
    // No result popup will offer the way back.
    if (!HostsBattle() && Level::self)
        Level::self->ReturnToSinglePlayer();
}

void NetState::RpcEndBattle(int round, bool victory)
{
    if (Level::self)
        Level::self->EndMPBossBattle(round, victory);
}
