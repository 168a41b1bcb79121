/*
 * Creates powerups from design rows and runs their clocks. Spawn picks the class by type number
 * and fills it through Init; the clock starts only with Activate, which sets the start and end
 * times and announces the change. FrameUpdate compares the clock with the end time and has the
 * owner deactivate what has run out. Suspend and Resume go through the virtual Deactivate and
 * Activate, so a subclass's effect goes off and on with them, and Extend is built on that pair.
 */
#include "battle/flow/Powerup.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "content/design/GameValues.h"
#include "profile/UserData.h"

namespace {

/// By account VIP rank.
constexpr std::array mDurationMods{1.0f, 1.04f, 1.05f, 1.06f, 1.07f, 1.08f, 1.09f, 1.10f, 1.11f, 1.12f, 1.13f, 1.15f};

template <class... Args>
void Note(std::string_view text, const Args&... args)
{
    LogManager::InfoFormat(LogTypes::Powerup, text, args...);
}

} // namespace

// The class name is formed from the type, so type 3 asks the registry for "Powerup3". Callers have
// to expect null.
std::shared_ptr<Powerup> Powerup::Spawn(Player& owner, const SQL::Powerups& values, Ref<Node> rewardAnchor)
{
    const std::shared_ptr<Powerup> powerup = Registry<Powerup>::Create(Format("Powerup{0}", values.PowerupTypeId));
    if (!powerup) {
        LogManager::WarningFormat(LogTypes::Powerup, "Failed to find or init Powerup{0} (ID {1}) class: {2}",
                                  values.PowerupTypeId, values.Id,
                                  Format("Unknown powerup ID {0}, wrapper is null", values.PowerupTypeId));
        return nullptr;
    }
    powerup->mRewardAnchor = rewardAnchor ? rewardAnchor->Position() : Game::self->RewardAnchor();
    powerup->Init(owner, values);
    return powerup;
}

std::shared_ptr<Powerup> Powerup::Spawn(Player& owner, int id)
{
    if (const auto values = GameValues::self->GetPowerup(id))
        return Spawn(owner, *values, nullptr);
    LogManager::WarningFormat(LogTypes::Powerup, "Powerup {0} not found in database.", id);
    return nullptr;
}

void Powerup::Init(Player& owner, const SQL::Powerups& values)
{
    // Incremented before use, so the first powerup gets 1, and 0 marks one that was never
    // initialised.
    mInstanceID = ++sLastInstanceID;
    mOwner = &owner;
    mRank = owner.GetUserData()->AccountVIP();
    mValues = values;
    Note("Powerup.Init:  id:{0} name:{1} enabled:{2} price:{3} duration:{4}", Id(), DBName(), Enabled(), Price(),
         values.Duration);
}

// With a row duration of 600 and rank 2, the result is 600 * 1.05 = 630 seconds. The rank is the
// one read in Init; at() throws for a rank outside 0 to 11.
float Powerup::Duration() const
{
    return mValues.Duration * mDurationMods.at(mRank);
}

// Started at 100 and ending at 160, it gives 0.25 at 115. The value is not clamped and passes 1
// after the end.
float Powerup::Progress() const
{
    return static_cast<float>((Time::Now() - mStartTime) / (mEndTime - mStartTime));
}

float Powerup::Remaining() const
{
    return static_cast<float>(mEndTime - Time::Now());
}

void Powerup::SetDuration(float seconds)
{
    mEndTime = Time::Now() + seconds;
}

void Powerup::SetIsActive(bool active)
{
    // Raised before the field changes, so a listener that asks IsActive() still gets the old
    // state; the new one is the argument.
    sOnPowerupStateChange.Raise(this, active);
    mIsActive = active;
}

void Powerup::Activate()
{
    Note("Duration: {0}", Duration());
    mStartTime = Time::Now();
    SetDuration(Duration());
    Note("Powerup.Activate: {0} activated at {1}", DBName(), mEndTime);
    // While any suspend flag is set, the clock is started but the powerup stays inactive. Resume
    // therefore clears the flags before it calls Activate.
    if (mSuspendFlags == 0)
        SetIsActive(true);
}

void Powerup::Deactivate()
{
    LOG_WARNING(Powerup, "Deactivating powerup {0}:{1} (was active {2})", Id(), DBName(), mIsActive);
    // An end time of 0 means that the base Activate never ran, as with the kinds that pay out at
    // once.
    if (mEndTime > 0)
        Note("Powerup.Deactivate: {0} deactivated at {1}, (duration {2})", DBName(), Time::Now(), Remaining());
    else
        Note("Powerup.Deactivate: {0} deactivated at {1}, (instant)", DBName(), Time::Now());
    SetIsActive(false);
}

// An inactive powerup, suspended ones included, reports true and cannot run out here.
bool Powerup::FrameUpdate()
{
    if (!mIsActive || Time::Now() <= mEndTime)
        return true;
    mOwner->DeactivatePowerup(this);
    return false;
}

void Powerup::Suspend(kSuspendFlags flag)
{
    if (IsSuspendedFor(flag)) {
        LOG_ERROR(Powerup,
                  "Attempted to suspend already suspended powerup {0}:{1} (was active {2}, current flags {3}, suspend "
                  "flag {4})",
                  Id(), DBName(), mIsActive, SuspendFlags(), flag);
        return;
    }
    // Only the first flag switches the effect off and notes the time. Ad (2) followed by Extend
    // (4) gives 6, and lifting Ad leaves 4, so the powerup stays suspended.
    if (mSuspendFlags == 0) {
        Note("Powerup.Suspend: {0} suspended at {1} with remaining duration {2}", DBName(), Time::Now(), Remaining());
        mSuspendTime = Time::Now();
        Deactivate();
    }
    mSuspendFlags |= ToUnderlying(flag);
}

void Powerup::Resume(kSuspendFlags flag)
{
    if (!IsSuspendedFor(flag)) {
        LOG_ERROR(Powerup, "Attempted to resume unsuspended powerup {0}:{1} (was active {2})", Id(), DBName(),
                  mIsActive);
        return;
    }
    mSuspendFlags &= ~ToUnderlying(flag);
    if (mSuspendFlags != 0)
        return;

    // Saved because Activate overwrites both times with a fresh, full duration. Running from 100
    // to 160, suspended at 120 and resumed at 150, the pause is 30: the times become 130 and 190,
    // and 40 seconds remain, as at 120.
    const double oldStart = mStartTime;
    const double oldEnd = mEndTime;
    const double pause = Time::Now() - std::exchange(mSuspendTime, 0);
    Activate(); // Puts the effect back, but also restarts the clock.
    mStartTime = oldStart + pause;
    mEndTime = oldEnd + pause;
    Note("Powerup.Resume: {0} resumed at {1} with remaining duration {2}.  Suspended for {3}.\n"
         "Start time was {4}, is {5}.  End time was {6}, is {7}.",
         DBName(), Time::Now(), Remaining(), pause, oldStart, mStartTime, oldEnd, mEndTime);
}

// Suspending first takes the old effect off, and resuming runs Activate again, so parameters of a
// newly adopted row take hold. If another flag is set, the effect stays off until that is lifted
// too.
void Powerup::Extend(const SQL::Powerups& row)
{
    if (row.PowerupTypeId != TypeId()) {
        LogManager::WarningFormat(
            LogTypes::Powerup,
            "Attempted to extend powerup {0} (type {1}) with powerup {2} (type {3}), types don't match", Id(), TypeId(),
            row.Id, row.PowerupTypeId);
        return;
    }
    Suspend(kSuspendFlags::Extend);
    mEndTime += row.Duration;
    // The row is replaced only by one of a higher tier; an equal or lower tier just adds its time.
    if (row.FairyTier > mValues.FairyTier)
        mValues = row;
    Resume(kSuspendFlags::Extend);
}
