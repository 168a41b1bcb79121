#pragma once

#include "app/Prelude.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NetPlayer;
class Player;

/// Anything on the battlefield. Always made with std::make_shared; the unit manager holds it until the fixed step after
/// it is marked dead.
class Unit : public Tracked, public std::enable_shared_from_this<Unit> {
public:
    /// The low byte is the manager's list; the bits above it are flags.
    enum class kType {
        Player = 0,
        PlayerLast = 3,
        PlayerOLD = 4,
        Shot = 5,
        ShotLast = 8,
        Mod = 9,
        Enemy = 10,
        EnemyShot = 11,
        Item = 12,
        Debris = 13,
        Prop = 14,
        MaxTypes = 15,
        Mask = 255,
        PMod = 256,
        EComplex = 256,
        PModBuilt = 512,
        EBoss = 512,
        PModGenerator = 1024,
        PBuilding = 4096,
        PBuildingPlot = 8192,
    };

    static constexpr int kPlayerCount = 4;
    static constexpr float kGravity = 25;
    static constexpr int kSortBase = 10000;
    static constexpr float kSortScale = 20;

    static constexpr int IndexOf(kType type) { return static_cast<int>(type) & static_cast<int>(kType::Mask); }
    static constexpr int FlagsOf(kType type) { return static_cast<int>(type) & ~static_cast<int>(kType::Mask); }
    static constexpr int TypeCount() { return static_cast<int>(kType::MaxTypes); }

    Unit(Ref<Node> transform, kType type);
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    virtual ~Unit();

    virtual void Die();
    virtual void FixedUpdate();
    virtual void ServerFrameUpdate() {}
    virtual void ClientFrameUpdate() {}
    /// Immediate-mode drawing, called for each unit by the unit manager's debug overlay.
    virtual void OnGUI() {}
    virtual void AddHealth(float heal);

    /// The owner of a hero; null for every other unit.
    Player* GetPlayer() const;
    bool IsDead() const { return mDie; }
    void SetIsDead(bool dead) { mDie = dead; }
    float Life() const { return mLife; }
    void SetLife(float life) { mLife = life; }

    kType Type() const { return mType; }
    kType BaseType() const { return static_cast<kType>(TypeIndex()); }
    int TypeIndex() const { return IndexOf(mType); }
    /// Takes effect at the end of the manager's next frame update.
    void ChangeType(kType type);
    void ApplyChangeType() { mType = mChangeType; }
    void SetTypeBits(kType type);
    void ClearTypeBits(kType type);

    /// The id under which the unit is mirrored, or 0; and, on the host, the players whose clients hold a copy.
    std::uint32_t ClientId() const { return mClientId; }
    void SetClientId(std::uint32_t id) { mClientId = id; }
    std::vector<Ref<NetPlayer>>& ClientNetPlayers() { return mClientNetPlayers; }

    const Ref<Node>& Transform() const { return mT; }
    const Ref<Node>& Obj() const { return mT; }
    void SetT(Ref<Node> transform);
    void SetParent(const Ref<Node>& parent);
    void SetDebugName(std::string name) { mDebugName = std::move(name); }
    /// Empty once the scene object is gone.
    std::string Name() const;
    void SetName(std::string name);

    Vec3 Pos() const;
    void SetPos(Vec3 pos);
    Vec2 Pos2() const;
    void SetPos2(Vec2 pos);
    Vec2 CenterPos2() const { return Pos2(); }
    /// Degrees, clockwise.
    float Rot() const;
    void SetRot(float degrees);
    Vec3 Scale() const;
    void SetScale(Vec3 scale);
    Vec3 Vel() const { return mVel; }
    void SetVel(Vec3 vel) { mVel = vel; }
    Vec2 Vel2() const { return {mVel.x, mVel.y}; }
    void SetVel2(Vec2 vel) { mVel = {vel.x, vel.y, 0}; }
    float Gravity() const { return mGravity / kGravity; }
    void SetGravity(float gravity) { mGravity = gravity * kGravity; }
    void SetIsMoveUpdate(bool move) { mMove = move; }

    int CalcSortOrder() const { return CalcSortOrder(Pos().y); }
    static int CalcSortOrder(float y);

protected:
    Ref<Player> mPlayer;
    Ref<Node> mT;
    Vec3 mVel{};
    float mGravity = kGravity;
    bool mMove = true;
    bool mDie = false;
    float mLife = 1;

private:
    std::uint32_t mClientId = 0;
    std::vector<Ref<NetPlayer>> mClientNetPlayers;
    kType mType;
    kType mChangeType;
    std::string mDebugName;
};

constexpr Unit::kType operator|(Unit::kType a, Unit::kType b)
{
    return static_cast<Unit::kType>(static_cast<int>(a) | static_cast<int>(b));
}
