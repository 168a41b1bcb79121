// A player's table of powerups: starting, extending, suspending and ending them.

#include "battle/flow/Player.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/BattleContext.h"
#include "content/design/GameValues.h"
#include "engine/audio/AudioDevice.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/UserData.h"
#include "store/ads/AdsManager.h"
#include "ui/PopupOperations.h"

using kSuspendFlags = Powerup::kSuspendFlags;

// Hands out a snapshot that shares ownership. Loops over it stay valid when a powerup starts or
// ends on the way, and one that has left the table lives until the loop is done.
std::vector<std::shared_ptr<Powerup>> Player::Powerups() const
{
    std::vector<std::shared_ptr<Powerup>> powerups;
    for (const auto& entry : mPowerups)
        powerups.push_back(entry.second);
    return powerups;
}

void Player::UpdatePowerups()
{
    // The saved list is emptied before its entries are resumed, so each is started once, on the
    // first update after it was added.
    for (const StartupPowerup& saved : std::exchange(mStartupPowerups, {}))
        ResumePowerup(saved.Id, static_cast<float>(saved.Duration));
    for (const auto& powerup : Powerups()) {
        // The snapshot can still hold a powerup that ended earlier in this same loop.
        if (powerup->IsActive())
            powerup->FrameUpdate();
    }
}

void Player::AddStartupPowerup(int id, int duration)
{
    mStartupPowerups.push_back({id, duration});
}

// Spawning comes first, so a failure leaves a running powerup of that type untouched. SetDuration
// follows Activate, which gives the saved time the last word.
void Player::ResumePowerup(int id, float duration)
{
    const std::shared_ptr<Powerup> powerup = Powerup::Spawn(*this, id);
    if (!powerup)
        return Log::Error(Format("Failed to spawn powerup id {0}", id));
    // After a relog the same powerup is still running here, and its effect must not stay behind.
    DeactivatePowerup(FindActivePowerupOfType(powerup->TypeId()));
    mPowerups[id] = powerup;
    powerup->Activate();
    powerup->SetDuration(duration);
    SuspendIfBusy(*powerup);
}

// The start and end of an ad reach only the powerups in the table at that moment, so one that
// starts during an ad or a match has to be suspended here. Each flag is a separate reason and
// needs its own Resume.
void Player::SuspendIfBusy(Powerup& powerup)
{
    if (IsInMatch())
        powerup.Suspend(kSuspendFlags::Multiplayer);
    if (AdsManager::self->IsAdActive())
        powerup.Suspend(kSuspendFlags::Ad);
}

// Allows one request at a time: mQueuedPowerups stays set until the answer comes. Ids already in
// the table are dropped, so asking for 3 and 5 while 5 runs sends only 3. The check goes by id, so
// another id of a running type is still sent and later extends it. False means that nothing was
// sent.
bool Player::RequestActivatePowerups(const std::vector<int>& ids)
{
    if (mQueuedPowerups) {
        Log::Info("mQueuedPowerups not null");
        return false;
    }
    std::vector<int> wanted = ids;
    std::erase_if(wanted, [this](int id) { return mPowerups.contains(id); });
    if (wanted.empty()) {
        Log::Info("Whoops");
        return false;
    }
    mQueuedPowerups = wanted;
    WebAPI::self->ActivatePowerups(Guard(this, &Player::OnActivatePowerupsCallback), wanted);
    return true;
}

void Player::OnActivatePowerupsCallback(const WebRequest& request)
{
    // Cleared before the result is looked at, so that a failed request does not block the next
    // one.
    const std::optional<std::vector<int>> ids = std::exchange(mQueuedPowerups, std::nullopt);
    if (!request.IsOK()) {
        const LocaleIds::kStrings text = request.GetErrorText(LocaleIds::kStrings::Powerups_ActivateFailed);
        OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", text);
        return Log::Warning(Format("ActivatePowerups Web failed: Code {0}", request.Code()));
    }
    if (!ids)
        return Log::Error("Player.OnActivatePowerupsCallback called when no powerups were queued");
    for (const int id : *ids) {
        Log::Info(Format("Activating Powerup {0}", id));
        ActivatePowerup(id, kPowerupSource::Inventory);
    }
}

void Player::ActivatePowerup(int id, kPowerupSource source, Ref<Node> rewardAnchor)
{
    if (const auto values = GameValues::self->GetPowerup(id))
        ActivatePowerup(*values, source, rewardAnchor);
    else
        LogManager::WarningFormat(LogTypes::Powerup, "Powerup {0} not found in database.", id);
}

void Player::ActivatePowerup(const SQL::Powerups& values, kPowerupSource source, Ref<Node> rewardAnchor)
{
    // At most one powerup per type is started: a second one extends the first and returns early,
    // so the event and the session counts below belong to new starts.
    if (Powerup* running = FindActivePowerupOfType(values.PowerupTypeId)) {
        running->Extend(values);
        // The server has taken the owned one, so the inventory must not go on showing it.
        if (source == kPowerupSource::Inventory)
            mUserData->ModifyPowerupQty(values.Id, -1);
        return;
    }

    const std::shared_ptr<Powerup> powerup = Powerup::Spawn(*this, values, rewardAnchor);
    if (!powerup)
        return Log::Error(Format("Failed to spawn powerup id {0}", values.Id));
    // Entered before Activate, so that code run by the activation already finds it in the table.
    mPowerups[values.Id] = powerup;
    powerup->Activate();

    // Of the four sources only Inventory costs the player an owned powerup.
    switch (source) {
    case kPowerupSource::PrestigeAd: ++SessionMetrics().mSuperMonsterSkipsFromPrestigeAdUsed; break;
    case kPowerupSource::BossAd: SessionMetrics().IncrementBossAdPowerupUse(values.Id); break;
    case kPowerupSource::Inventory: SpendOwnedPowerup(values.Id); break;
    case kPowerupSource::Fairy: break;
    }
    // An activation that is already over has nothing to suspend.
    if (powerup->IsActive())
        SuspendIfBusy(*powerup);
    sOnPowerup.Raise(this, values.Id, source);
    ++SessionMetrics().mTotalPowerupsUsed;
}

void Player::SpendOwnedPowerup(int id)
{
    // The daily count stops at 0 instead of going negative.
    mUserData->SetDailyPowerups(std::max(mUserData->DailyPowerups() - 1, 0));
    mUserData->ModifyPowerupQty(id, -1);
    SessionMetrics().IncrementInventoryPowerupUse(id);
}

// Goes by presence in the table and does not ask IsActive. The table keeps ownership, so the
// pointer must not outlive the entry. Null when the type is not held, which DeactivatePowerup
// accepts.
Powerup* Player::FindActivePowerupOfType(int typeId) const
{
    for (const auto& entry : mPowerups) {
        if (entry.second->TypeId() == typeId)
            return entry.second.get();
    }
    return nullptr;
}

// An extension may have changed the powerup's id, so its entry is found by identity.
void Player::DeactivatePowerup(Powerup* powerup)
{
    const auto entry = std::find_if(mPowerups.begin(), mPowerups.end(),
                                    [powerup](const auto& candidate) { return candidate.second.get() == powerup; });
    if (entry == mPowerups.end())
        return;
    // Copies the key and the shared pointer. The powerup thus survives its own Deactivate, and
    // erasing by key stays valid even if that call changes the table.
    const auto [key, held] = *entry;
    held->Deactivate();
    mPowerups.erase(key);
}

void Player::SuspendPowerups(kSuspendFlags flag)
{
    for (const auto& powerup : Powerups())
        powerup->Suspend(flag);
}

void Player::ResumePowerups(kSuspendFlags flag)
{
    for (const auto& powerup : Powerups())
        powerup->Resume(flag);
}

void Player::TogglePowerupSuspension()
{
    if (mPowerups.empty())
        Log::Warning("No powerups to suspend/resume");
    for (const auto& powerup : Powerups()) {
        // Each powerup flips on its own, and suspensions for other reasons stay in place.
        if (powerup->IsSuspendedFor(kSuspendFlags::Debug))
            powerup->Resume(kSuspendFlags::Debug);
        else
            powerup->Suspend(kSuspendFlags::Debug);
    }
}

void Player::OnAdStarted(IAdService&)
{
    SuspendPowerups(kSuspendFlags::Ad);
    PauseAudio(kAudioPause::Ad);
}

void Player::OnAdFinished(IAdService&, bool /*rewardPlayer*/)
{
    ResumePowerups(kSuspendFlags::Ad);
    UnpauseAudio(kAudioPause::Ad);
}

void Player::PauseAudio(kAudioPause flag)
{
    // A reason is one bit, not a count, so pausing twice for the same reason is refused and a
    // single unpause lifts it.
    if (mAudioPause & ToUnderlying(flag)) {
        LOG_ERROR(Player, "Attempted to pause audio for {0} but is already paused, ignoring", flag);
        return;
    }
    mAudioPause |= ToUnderlying(flag);
    AudioDevice::SetListenerVolume(0);
}

void Player::UnpauseAudio(kAudioPause flag)
{
    if (!(mAudioPause & ToUnderlying(flag))) {
        LOG_ERROR(Powerup, "Attempted to unpause audio for {0} but flag is already cleared, ignoring ", flag);
        return;
    }
    mAudioPause &= ~ToUnderlying(flag);
    // Sound returns when the last reason is gone: with Ad and one other bit set, clearing Ad
    // leaves the volume at 0.
    if (mAudioPause == 0)
        AudioDevice::SetListenerVolume(1);
}
