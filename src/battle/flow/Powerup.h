#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"

#include <cstdint>
#include <memory>
#include <string>

class Player;

/// A powerup that was still running at the last login.
struct StartupPowerup {
    int Id = 0;
    int Duration = 0; ///< Seconds still to run.
};

/// A boost that a player owns for a while. While suspended, its effect is off and its clock stands still.
class Powerup : public Tracked {
public:
    /// Bits: a powerup can be suspended for several reasons at once.
    enum class kSuspendFlags : std::uint32_t { None = 0, Multiplayer = 1, Ad = 2, Extend = 4, Debug = 8 };

    /// The flag tells whether the powerup is now active.
    static inline Event<Powerup*, bool> sOnPowerupStateChange;

    /// Null when the row's type is unknown. Without an anchor, rewards start from the scene's reward anchor.
    static std::shared_ptr<Powerup> Spawn(Player& owner, const SQL::Powerups& values, Ref<Node> rewardAnchor);
    static std::shared_ptr<Powerup> Spawn(Player& owner, int id);

    virtual ~Powerup() = default;

    virtual void Activate();
    virtual void Deactivate();
    /// False once the powerup has run out and left its owner.
    virtual bool FrameUpdate();

    /// Makes the powerup end that many seconds from now.
    void SetDuration(float seconds);
    void Extend(const SQL::Powerups& row);
    void Suspend(kSuspendFlags flag);
    void Resume(kSuspendFlags flag);

    std::uint32_t InstanceID() const { return mInstanceID; }
    int Id() const { return mValues.Id; }
    int TypeId() const { return mValues.PowerupTypeId; }
    const std::string& DBName() const { return mValues.Name; }
    int Price() const { return mValues.Price; }
    std::string Params() const { return mValues.Params.value_or(""); }
    bool Enabled() const { return mValues.Enabled != 0; }
    /// The row's duration, lengthened by the owner's VIP rank.
    float Duration() const;
    double EndTime() const { return mEndTime; }
    float Progress() const;
    float Remaining() const;
    bool IsActive() const { return mIsActive; }
    kSuspendFlags SuspendFlags() const { return static_cast<kSuspendFlags>(mSuspendFlags); }
    bool IsSuspendedFor(kSuspendFlags flag) const { return (mSuspendFlags & static_cast<std::uint32_t>(flag)) != 0; }

protected:
    Ref<Player> mOwner;
    Vec3 mRewardAnchor{0, 0, 0};

private:
    void Init(Player& owner, const SQL::Powerups& values);
    void SetIsActive(bool active);

    static inline std::uint32_t sLastInstanceID = 0;

    std::uint32_t mInstanceID = 0;
    int mRank = 0;
    SQL::Powerups mValues;
    double mStartTime = 0;
    double mEndTime = 0;
    double mSuspendTime = 0;
    bool mIsActive = false;
    std::uint32_t mSuspendFlags = 0;
};
