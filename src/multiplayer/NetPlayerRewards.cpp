// The end of a match on a game server: the owner's pick of the reward, and the news of the result.

#include "multiplayer/NetPlayer.h"

#include "battle/flow/Level.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetState.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIPopup.h"

void NetPlayer::TargetPickMPReward()
{
    if (GamePanel::self)
        GamePanel::self->CreateRewardPopup();
}

void NetPlayer::TargetPickingMPReward()
{
    if (GamePanel::self)
        mWaitingPop = GamePanel::self->CreateWaitingPopup();
}

void NetPlayer::CmdSendMPRewardSelection(int difficulty)
{
    if (mIsMatchOwner)
        Level::self->PickMPReward(difficulty);
}

void NetPlayer::TargetMultiplayerRewards(const std::string& /*json*/, bool isVictory, int /*guildPoints*/)
{
    if (const auto waiting = std::exchange(mWaitingPop, {}))
        waiting->Destruct();
    NetMan::self->SetExpectingDisconnect(true);
    AnnounceResult(isVictory ? kMultiplayerRewardStatus::Victory : kMultiplayerRewardStatus::Defeat);
}

void NetPlayer::RewardsFailed()
{
    AnnounceResult(kMultiplayerRewardStatus::None);
}

void NetPlayer::AnnounceResult(kMultiplayerRewardStatus status)
{
    if (NetState::self && !NetState::self->MatchID().empty())
        sOnMultiplayerRewards.Raise(this, status, NetState::self->MatchID());
}
