// The beat of the battle: the frame update, the states of single play, and what a kill sets off.

#include "battle/flow/Level.h"

#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/BossManager.h"
#include "battle/units/Enemy.h"
#include "battle/units/FairyUnit.h"
#include "content/Locale.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetState.h"
#include "online/WebAPI.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "store/ads/AdsManager.h"
#include "ui/UIMan.h"

namespace {

constexpr int kQuestDefeatBosses = 4;
constexpr int kQuestDefeatGrunts = 5;
constexpr int kAchievementBosses = 9;
constexpr int kAchievementGrunts = 10;

// Both conditions are needed: the UI may be in its login state with no active panel, or with one
// that isn't showing, and neither counts. GameplaySuspended builds on this.
bool IsLoginShowing()
{
    const Panel* panel = UIMan::self->GetActivePanel();
    return UIMan::self->State() == UIMan::kState::Login && panel && panel->Showing();
}

void ShowDefeatFanfare()
{
    const auto popup = UIPopup::Load("Fanfare/Defeat", UIPopup::kPopupType::Error);
    popup->SetAutoCloseTime(3);
    if (Locale::self->IsEnglish())
        return;
    // The picture spells its word in English.
    popup->SetActive(false, "Image");
    popup->SetActive(true, "TextBG");
    const std::string text = Locale::self->GetString(LocaleIds::kStrings::Multiplayer_Defeat);
    popup->SetText(text, "TextBG");
    popup->SetText(text, "TextBG/Text");
}

} // namespace

// Runs once a frame on host and client alike, but only the side that hosts the battle drives the
// state machine. The others learn of the boss timer through NetState and just draw it.
void Level::FrameUpdate()
{
    const float dt = Time::Delta();
    // The dead flags are refreshed only while an opponent stands, and before UpdateState, so the
    // state code sees this frame's health.
    if (mEnemyUnit)
        PlayerMan::self->CallPlayers([](Player& player) { player.SetIsTeamDead(player.TeamHealth() <= 0); });

    UpdatePassiveProgression(HERE_CALLER);
    if (HostsBattle())
        UpdateState(dt);
    // A negative bar value leaves the panel as it is.
    if (NetState::self && NetState::self->BossTimerBar() >= 0 && GamePanel::self)
        GamePanel::self->SetEnemyTimerBar(NetState::self->BossTimerBar(), true);
    if (!IsInMatch())
        UpdateFairy(dt);

    // The return to single play is polled here, because it has to wait until the client has
    // disconnected. Clearing the flag afterwards makes the start happen once.
    if (mIsWaitSP) {
        const bool connected = NetMan::self->IsClientConnected();
        LogManager::InfoFormat(LogTypes::Level, "Level awaiting single player {0}\n", connected);
        if (!connected) {
            _StartSinglePlayer();
            mIsWaitSP = false;
        }
    }
}

bool Level::GameplaySuspended() const
{
    return mState == kState::StartMP || AdsManager::self->IsAdActive() || IsLoginShowing();
}

// Without a local player to ask, the fixed delay applies, so UpdateEnemyDead gets a usable figure
// either way.
float Level::RoundAdvanceDelay() const
{
    const Player* player = PlayerMan::self ? PlayerMan::self->LocalPlayer() : nullptr;
    return player ? player->RoundDelayFactor() : kRoundAdvanceDelay;
}

// A negative start time means that no timer runs, and counts as expired. Unscaled time is used, so
// slowing or pausing the game clock doesn't stretch the fight. With a total of 30 s, say, a timer
// started at 100 expires just after 130.
bool Level::IsBossTimerExpired() const
{
    return mBossTimer < 0 || Time::UnscaledNow() - mBossTimer > Enemy::BOSS_TIMER_TOTAL_SECONDS;
}

// Changes the state and restarts its clock without the events, music or clean-up that SetState
// adds.
void Level::EnterState(kState state)
{
    mState = state;
    mStateTime = 0;
}

// The state is entered before its effects run, so listeners to the round events already see the
// new state and a clock at zero.
void Level::SetState(kState state)
{
    EnterState(state);
    switch (state) {
    case kState::Battle: sOnStartRound.Raise(this); break;
    case kState::EnemyDead:
        if (mIsEnemyBoss && !TutorialManager::self->IsActive())
            PlayBattleMusic("GruntMusic");
        EndRound(true);
        break;
    case kState::PlayersDead: EndRound(false); break;
    case kState::ChooseRewardMP: PlayBattleMusic("MultiplayerRewardsMusic"); break;
    // The units are taken away on entry, and UpdateState then does nothing in this state, so it
    // lasts until other code sets another one.
    case kState::BundleUpdate:
        _DestroyEnemy();
        ThePlayer().DestroyUnits();
        break;
    default: break;
    }
}

void Level::EndRound(bool victory)
{
    sOnEndRound.Raise(this, victory);
    // The opponent is tested after the event, since a listener may have removed it.
    if (mEnemyUnit && mEnemyUnit->IsBoss())
        RaiseBossBattleComplete(Round(), victory, false, "");
}

// Reports nothing when there is no opponent or its id has no boss row, as listeners receive the
// row by reference.
void Level::RaiseBossBattleComplete(int round, bool victory, bool multiplayer, const std::string& matchID)
{
    const SQL::Bosses* boss = mEnemyUnit ? BossManager::self->GetBossData(mEnemyUnit->DBId()) : nullptr;
    if (!boss)
        return;
    const auto& heroes = ThePlayer().GetRoster()->GetSelectedTeam()->HeroList();
    sOnBossBattleComplete.Raise(heroes, *boss, round, victory, multiplayer, matchID);
}

void Level::UpdateState(float dt)
{
    mStateTime += dt;
    switch (mState) {
    case kState::Init: return UpdateInit();
    case kState::Battle: return UpdateBattle();
    case kState::EnemyDead: return UpdateEnemyDead();
    case kState::PlayersDead: return UpdatePlayersDead();
    case kState::ChooseRewardMP: return UpdateChooseReward(dt);
    case kState::StartMP: return UpdateStartMP();
    case kState::EndMP: return UpdateEndMP();
    case kState::Wait:
    case kState::BundleUpdate: return;
    }
}

// Called each frame in Init, and returns early until all players have loaded and the matchmaker
// client exists.
void Level::UpdateInit()
{
    if (!PlayerMan::self->AreAllPlayersLoaded() || !MatchmakerClient::self)
        return;
    if (!IsInMatch())
        MatchmakerClient::self->TriggerSavedMatch();
    // The match is asked for a second time because TriggerSavedMatch may just have resumed one.
    if (IsInMatch() && (mIsAI || ManagerClient::self))
        CalcMultiplayerRound();
    else
        NetState::self->CallRpcAllPlayersReady("");

    if (!TutorialManager::self->IsActive())
        _InitRound();
    else if (!TutorialManager::self->IsRunning())
        TutorialManager::self->Execute();
    NetState::self->CallRpcGotoRound(Round(), false, false);
}

// The order decides ties. The opponent's death is tested first, so if both sides fall in one
// frame, or the kill comes as the match time runs out, the round is won.
void Level::UpdateBattle()
{
    // An opponent that is still loading has no health yet, and is not beaten.
    if (mEnemyUnit && mEnemyUnit->IsLoaded() && mEnemyUnit->Health() <= 0)
        return SetState(kState::EnemyDead);

    if (!IsInMatch() && mIsEnemyBoss && !ThePlayer().IsReady() && !TutorialManager::self->IsRunning()) {
        // A boss can't be fought by a player who isn't ready, so the round goes back one: index 9
        // becomes 8. If mBossPassiveProgression is set the index is kept, and the exchange uses
        // the flag up so that it counts once.
        const bool steppedBack = std::exchange(mBossPassiveProgression, false);
        return _ChangeRound(steppedBack ? mRoundIndex : mRoundIndex - 1, true);
    }

    if (HasMatchFightRunOut()) {
        LogManager::InfoFormat(LogTypes::Level, "The fight has lasted {0} s, and is lost", mStateTime);
        return OnTeamsDefeated();
    }
    if (PlayerMan::self->GetPlayersHealth() <= 0)
        OnTeamsDefeated();
}

// The popup, the refresh and the loss count belong to the side that shows the battle. Readiness is
// cleared before the state changes, so listeners to the round's end no longer find the players
// ready for the boss.
void Level::OnTeamsDefeated()
{
    if (ShowsBattle()) {
        ShowDefeatFanfare();
        ThePlayer().Refresh(true, true, true);
        if (mIsEnemyBoss) {
            ++SessionMetrics().mLossesToBoss;
            if (GamePanel::self)
                GamePanel::self->mHasFailedBoss = true;
        }
    }
    PlayerMan::self->ClearIsReadyForBoss();
    SetState(kState::PlayersDead);
}

void Level::UpdateEnemyDead()
{
    // The fallen opponent is given time to finish; one that has already gone holds nothing up.
    if (mEnemyUnit && !mEnemyUnit->IsFinished())
        return;
    if (IsInMatch())
        UpdateMatchEnemyDead();
    else if (mStateTime >= RoundAdvanceDelay() && !TutorialManager::self->IsRunning())
        _GotoNextRound();
}

void Level::UpdatePlayersDead()
{
    if (IsInMatch())
        return UpdateMatchPlayersDead();
    if (mStateTime < kPlayerDeadTime)
        return;
    // The music is chosen before _DestroyEnemy, which resets the pointer this test reads.
    if (mEnemyUnit && mIsEnemyBoss)
        PlayBattleMusic("GruntMusic");
    _DestroyEnemy();
    if (!TutorialManager::self->IsRunning())
        _ChangeRound(mRoundIndex - 1, true);
}

void Level::UpdateFairy(float dt)
{
    // The timer keeps falling below zero during a boss fight or between opponents, so an overdue
    // fairy appears as soon as a grunt stands.
    mFairyTimer -= dt;
    if (mFairyTimer > 0 || !mEnemyUnit || mIsEnemyBoss)
        return;
    mFairyTimer = static_cast<float>(Random::Range(kFairyMinTime, kFairyMaxTime));
    FairyUnit::Spawn(Unit::kType::Item, mGruntGoldReward * kFairyGoldMpy);
}

void Level::_GotoNextRound()
{
    // The state stays EnemyDead on this early return, so UpdateEnemyDead tries again each frame
    // until the teaching moment is over.
    if (TeachingMomentsManager::self->IsExecuting())
        return;
    const int wonRound = Round();
    BossManager::self->LoadPrefab(wonRound);
    NextRoundEvent.Raise(wonRound + 1);

    // Beating a grunt doesn't raise the round by itself. Unless the players are ready for the
    // boss, _InitRound brings an opponent for the same round again.
    if (mIsEnemyBoss || PlayerMan::self->IsReadyForBoss())
        AdvanceRound();
    // The last argument is true when the new round is worth more chests than the one just won,
    // which is why wonRound was taken before the advance.
    NetState::self->CallRpcGotoRound(Round(), false, CalcChests(wonRound) < CalcChests(Round()));
    _InitRound();
    RunTeachingMoments();
}

void Level::AdvanceRound()
{
    // mRoundMax is itself a playable index: with a maximum of 9, index 8 moves to 9, and 9 moves
    // to the next stage.
    if (mRoundIndex < mRoundMax)
        ++mRoundIndex;
    else
        EnterNextStage();
    TheAccount().SetHighestRound(Round());
    WebAPI::self->SetRound(Round());
}

// After the last stage of the last zone the player stays on its last round.
void Level::EnterNextStage()
{
    // With three stages in a zone, stage index 1 leads to 2, and 2 leads to stage 0 of the next
    // zone. The zone index is checked before it is used to look up the stages.
    const int zoneCount = static_cast<int>(mZones.size());
    if (mZoneIndex < zoneCount && mStageIndex + 1 < std::ssize(GetStages(mZones[mZoneIndex])))
        ZoneInit(mZoneIndex, mStageIndex + 1, 0);
    else if (mZoneIndex + 1 < zoneCount)
        ZoneInit(mZoneIndex + 1, 0, 0);
}

// Rewards a kill outside a match; in a match it returns at once. The local shared pointer keeps
// the opponent alive even if a listener makes the level let go of it.
void Level::EnemyDeath()
{
    const std::shared_ptr<Enemy> enemy = mEnemyUnit;
    const Ref<Node> spawnT = enemy && !IsInMatch() ? enemy->GetSpawnT() : nullptr;
    if (!spawnT)
        return;
    // Read before the event, while the spawn transform is sure to be there.
    const Vec3 coinStart = spawnT->Position();
    EnemyDied.Raise(enemy.get());

    const int coins = mIsEnemyBoss ? CountBossKill(enemy->DBId()) : CountGruntKill();
    // A listener may have taken the opponent away, and its gold with it.
    if (mEnemyUnit)
        ThePlayer().AddGold(enemy->GoldReward(), coinStart, coins, true);
}

int Level::CountBossKill(int bossId)
{
    // The upper bound is left out, so this gives 6, 7 or 8 coins.
    const int coins = Random::Range(6, 9);
    ++SessionMetrics().mBossesDefeated;

    QuestCollection& quests = QuestManager::self->CurrentQuests();
    quests.IncrementQuestsOfType(kQuestDefeatBosses, 1);
    const auto& list = quests.GetQuests();
    // Searched from the back, so of several hunts for the same boss only the last in the list
    // moves on. This comes on top of the step given to general boss quests above.
    const auto hunt = std::find_if(list.rbegin(), list.rend(), [bossId](const Quest& quest) {
        return quest.mTypeID == Quest::kDefeatBoss && quest.mResourceID == bossId;
    });
    if (hunt != list.rend())
        quests.IncrementQuest(hunt->mID, 1);
    TheAccount().IncrementAchievement(kAchievementBosses, 1);
    return coins;
}

int Level::CountGruntKill()
{
    // That is 14 to 17 coins for the bonus grunt and 1 to 3 for an ordinary one.
    const int coins = mIsExpGrunt ? Random::Range(14, 18) : Random::Range(1, 4);
    ++SessionMetrics().mGruntsDefeated;
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(kQuestDefeatGrunts, 1);
    // Tutorial kills count for quests and session metrics but not for the achievement.
    if (!TutorialManager::self->IsActive())
        TheAccount().IncrementAchievement(kAchievementGrunts, 1);
    return coins;
}
