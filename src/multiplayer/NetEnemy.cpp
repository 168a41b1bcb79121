/*
 * Keeps the opponent that a process shows in step with the networked state it receives. OnStart
 * makes the Enemy through LoadView, and from then on changed fields and animation calls are passed
 * to it or to the health bar. Until the Enemy exists, facing changes and animations are dropped,
 * not queued. OnDestroy undoes LoadView.
 */
#include "multiplayer/NetEnemy.h"

#include "app/Game.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "screens/battle/GamePanel.h"

REGISTER_COMPONENT(NetEnemy);

const NetClass& NetEnemy::Class() const
{
    static const NetClass kClass{"NetEnemy", {Rpc<&NetEnemy::RpcPlayAnim>("RpcPlayAnim", 0xF0F634A6)}};
    return kClass;
}

std::vector<SyncedValue> NetEnemy::SyncedValues()
{
    // Health and its maximum share one callback, since a change of either alters the bar.
    return {
        {&mSpawnUnitId},
        {&mHealth, [this] { UpdateHealth(); }},
        {&mHealthMax, [this] { UpdateHealth(); }},
        {&mTempHealth},
        {&mDBId},
        {&mIsBoss},
        {&mFacing, [this] { UpdateFacing(); }},
    };
}

void NetEnemy::SetSpawnInfo(std::uint32_t unitId, bool isBoss, int dbId)
{
    SetSynced(mSpawnUnitId, unitId, "NetEnemy::SetSpawnInfo");
    SetIsBoss(isBoss);
    SetDBId(dbId);
}

void NetEnemy::OnStart()
{
    if (mIsBoss)
        StartRoutine(LoadWhenIdentified());
    else
        LoadView();
}

// A boss's view is held back, frame by frame, until Game exists and a nonzero mDBId has been set.
Routine NetEnemy::LoadWhenIdentified()
{
    while (!Game::self || mDBId == 0)
        co_await NextFrame();
    LoadView();
}

void NetEnemy::LoadView()
{
    mEnemy = std::make_shared<Enemy>();
    mEnemy->Init(GetNode(), *this);
    Level::self->SetEnemyUnit(mEnemy);
    sOnEnemyLoaded.Raise(this);
}

void NetEnemy::OnDestroy()
{
    // A boss destroyed while still waiting for its id has no view to undo.
    if (!mEnemy)
        return;
    mEnemy->Destruct();
    if (Level::self)
        Level::self->ForgetEnemy(*mEnemy);
}

void NetEnemy::UpdateHealth()
{
    // With a maximum of 0 there is no proportion to show yet.
    if (mHealthMax > 0 && GamePanel::self)
        GamePanel::self->SetEnemyHealthBar(mHealth, mHealthMax);
}

void NetEnemy::UpdateFacing()
{
    if (mEnemy)
        mEnemy->UpdateFacing();
}

void NetEnemy::RpcPlayAnim(const std::string& name, bool isLoop, float scaleFPS)
{
    if (mEnemy)
        mEnemy->PlayClientAnim(name, isLoop, scaleFPS);
}
