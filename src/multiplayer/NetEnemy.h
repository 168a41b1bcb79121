/*
 * Declares the state, setters and animation call of a networked enemy. The server fills in the
 * identity with SetSpawnInfo before it spawns the object, then changes fields through setters that
 * go through SetSynced, so that clients hear of the change. Code that needs the shown unit waits
 * for sOnEnemyLoaded or checks GetEnemy for null.
 */
#pragma once

#include "app/Prelude.h"
#include "engine/net/NetObject.h"

#include <cstdint>
#include <memory>
#include <string>

class Enemy;

/// The networked twin of the round's opponent: carries its identity, health and facing, and makes the `Enemy` that
/// each process shows.
class NetEnemy : public engine::NetObject {
public:
    // Raised at the end of LoadView, after the level has been given the unit, so a listener finds
    // GetEnemy already set.
    static inline Event<NetEnemy*> sOnEnemyLoaded;

    void SetSpawnInfo(std::uint32_t unitId, bool isBoss, int dbId);

    std::uint32_t SpawnUnitId() const { return mSpawnUnitId; }
    int DBId() const { return mDBId; }
    bool IsBoss() const { return mIsBoss; }
    double Health() const { return mHealth; }
    double MaxHealth() const { return mHealthMax; }
    double TempHealth() const { return mTempHealth; }
    int Facing() const { return mFacing; }
    /// Null until the object's first frame.
    Enemy* GetEnemy() const { return mEnemy.get(); }

    // The setters work on the server only.
    void SetDBId(int id) { SetSynced(mDBId, id, "NetEnemy::SetDBId"); }
    void SetIsBoss(bool isBoss) { SetSynced(mIsBoss, isBoss, "NetEnemy::SetIsBoss"); }
    void SetHealth(double health) { SetSynced(mHealth, health, "NetEnemy::SetHealth"); }
    void SetMaxHealth(double health) { SetSynced(mHealthMax, health, "NetEnemy::SetMaxHealth"); }
    void SetTempHealth(double health) { SetSynced(mTempHealth, health, "NetEnemy::SetTempHealth"); }
    void SetFacing(int facing) { SetSynced(mFacing, facing, "NetEnemy::SetFacing"); }

    // The handler is private, so this is the way for other classes to start an animation on the
    // clients.
    void CallRpcPlayAnim(const std::string& name, bool isLoop, float scaleFPS)
    {
        Call<&NetEnemy::RpcPlayAnim>(name, isLoop, scaleFPS);
    }

protected:
    const engine::NetClass& Class() const override;
    std::vector<engine::SyncedValue> SyncedValues() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    Routine LoadWhenIdentified();
    void LoadView();
    void UpdateHealth();
    void UpdateFacing();
    void RpcPlayAnim(const std::string& name, bool isLoop, float scaleFPS);

    std::uint32_t mSpawnUnitId = 0;
    double mHealth = 0;
    // Stays 0 until set, and while it is 0 the health bar is left alone.
    double mHealthMax = 0;
    double mTempHealth = 0;
    // For a boss, 0 means not identified yet and delays the view.
    int mDBId = 0;
    bool mIsBoss = false;
    int mFacing = 0;
    // Set by LoadView; OnDestroy takes an empty pointer to mean that there is nothing to tear
    // down.
    std::shared_ptr<Enemy> mEnemy;
};
