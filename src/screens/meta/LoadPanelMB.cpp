/*
 * Collects the progress of bundles, grunts, login and level into one bar and, once it is full,
 * moves on to the door. The door runs as a chain: a trigger starts an animation, the animation's
 * event comes back through IlveraDoorMB, and its handler fires the next trigger or finishes the
 * hand-over. Subscribers to the two fade events can replace the handler's part at either fade.
 * Tips rotate on their own timer until loading completes or they are switched off.
 */
#include "screens/meta/LoadPanelMB.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "app/audio/AudioOperations.h"
#include "battle/flow/Player.h"
#include "battle/units/GruntManager.h"
#include "content/FileMan.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "guided/tutorial/TutorialManager.h"
#include "online/AccountManager.h"
#include "profile/Roster.h"
#include "screens/meta/LoadPanel.h"
#include "screens/meta/LoginPanel.h"
#include "ui/UIMan.h"

#include <numeric>
#include <random>

namespace {

constexpr float kMusicFade = 0.2f;

/// Sits on the door and passes its animation events on to the loading screen.
class IlveraDoorMB : public Component {
public:
    void Bind(Fields& f) override
    {
        f("m_LoadPanelMB", m_LoadPanelMB);
        f.Method("OnAnimationEvent",
                 [this](const AnimationEvent& event) { m_LoadPanelMB->OnAnimationEventString(event.text); });
    }

private:
    Ref<LoadPanelMB> m_LoadPanelMB;
};

void Clear(const Ref<Text>& caption)
{
    if (caption)
        caption->SetText("");
}

} // namespace

REGISTER_COMPONENT(LoadPanelMB);
REGISTER_COMPONENT(IlveraDoorMB);

void LoadPanelMB::Bind(Fields& f)
{
    f("m_IlverasDoor", m_IlverasDoor);
    f("mText1", mText1);
    f("mFlavorText", mFlavorText);
    f("m_LoadingBar", m_LoadingBar);
    f("m_LoadingPercentText", m_LoadingPercentText);
    f("tipText", tipText);
    f("tipCount", tipCount);
    f("tipTime", tipTime);
}

void LoadPanelMB::OnEnable()
{
    self = this;
}

void LoadPanelMB::OnStart()
{
    // With bundles switched off their share counts as full from the start.
    if (FileMan::NoBundlesEnabled())
        mBundlePercent = 1;
    // The order must exist before the first tip, because _SetTooltip does nothing while it is
    // empty.
    _RandomizeNumberOrder();
    if (showTips)
        _SetTooltip();
    GruntManager::self->GruntPrefabsLoaded.Add(this, &LoadPanelMB::Self_GruntPrefabsLoaded);
}

void LoadPanelMB::OnUpdate()
{
    if (!showTips)
        return;
    mTimer += Time::Delta();
    // Showing a tip resets the timer. While the locale is not yet active nothing is shown and the
    // timer stays past its limit, so every update tries again.
    if (mTimer >= tipTime)
        _SetTooltip();
}

void LoadPanelMB::OnDestroy()
{
    GruntManager::self->GruntPrefabsLoaded.Remove(this, &LoadPanelMB::Self_GruntPrefabsLoaded);
}

// The bar

void LoadPanelMB::SetBundlePercent(float percent)
{
    mBundlePercent = percent;
    UpdateLoadingBar();
}

void LoadPanelMB::OnBundlePackDownloaded(int pack)
{
    // Later packs neither move the bar nor log in again.
    if (pack != 1)
        return;
    mBundlePercent = 1;
    ClearFlavorText(); // The download log would go on saying "Downloading".
    LogManager::Info(LogTypes::Login, "Logging In");
    AccountManager::self->Login();
    UpdateLoadingBar();
}

void LoadPanelMB::SetLoginDone(bool done)
{
    // The flag alone does not move the bar; its share shows at the next UpdateLoadingBar, as with
    // SetLevelDone.
    mIsLoginDone = done;
    Game::self->GetPlayer()->GetRoster()->LoadData();
}

void LoadPanelMB::Self_GruntPrefabsLoaded()
{
    mGruntPercent = GruntManager::self->GetStageGruntPrefabsLoadProgress();
    UpdateLoadingBar();
}

void LoadPanelMB::UpdateLoadingBar()
{
    // Each finished part adds a quarter: bundles 1, grunts 0.5, login done and level not loaded
    // give 2.5 * 0.25 = 0.625. The bundle share is clamped so that an overshoot cannot stand in
    // for another part.
    const float fraction = (Clamp01(mBundlePercent) + mGruntPercent + mIsLoginDone + mIsLevelLoaded) * 0.25f;
    m_LoadingBar->SetFillAmount(fraction);
    LogManager::InfoFormat(LogTypes::Login, "mBundlePercent{0}, Grunt Percent: {1}, Login Done: {2}, Level Loaded{3}",
                           mBundlePercent, mGruntPercent, mIsLoginDone, mIsLevelLoaded);
    if (m_LoadingPercentText)
        m_LoadingPercentText->SetText(Format("{0:0}%", Clamp01(fraction) * 100));
    if (fraction >= 1)
        OnLoadingComplete();
}

void LoadPanelMB::OnLoadingComplete()
{
    // Grunt events that come after completion no longer reach the bar.
    GruntManager::self->GruntPrefabsLoaded.Remove(this, &LoadPanelMB::Self_GruntPrefabsLoaded);
    // The parent is hidden, so whatever surrounds the fill disappears with it.
    m_LoadingBar->GetNode().Parent()->SetActive(false);
    if (m_LoadingPercentText)
        m_LoadingPercentText->GetNode().SetActive(false);
    if (showTips)
        _EndTips();

    if (TutorialManager::self->IsActive())
        return; // It opens the door itself.
    // Without a user id the door only idles, and a later call to ActivateIlverasDoor has to open
    // it.
    if (GameValues::self->m_UserID != 0)
        ActivateIlverasDoor(true);
    else
        IdleIlverasDoor();
}

// The door

void LoadPanelMB::FireDoorTrigger(const std::string& trigger)
{
    // With no door or no animator the trigger is dropped silently.
    if (const Ref<Animator> animator = m_IlverasDoor ? m_IlverasDoor->Get<Animator>() : nullptr)
        animator->SetTrigger(trigger);
}

void LoadPanelMB::ActivateIlverasDoor(bool passThrough)
{
    // The flag is never taken back, so the first call settles `passThrough` and a later call with
    // another value changes nothing.
    if (std::exchange(mIsActivating, true))
        return;
    ClearText1();
    mPassThrough = passThrough;
    FireDoorTrigger("Activate");
    // The operation that fades the sound is queued only when music is on; the door opens either
    // way.
    if (AudioManager::self->MusicOn())
        OperationsManager::self->Enqueue<ActivateIlverasDoorOperation>(
            AudioManager::MusicSource(), AudioManager::GeneralFxSource(), kMusicFade, kMusicFade);
}

void LoadPanelMB::IdleIlverasDoor()
{
    LOG_CALL(Tutorial);
    FireDoorTrigger("Idle");
}

void LoadPanelMB::LoadingIlverasDoor()
{
    LOG_CALL(Tutorial);
    FireDoorTrigger("Loading");
}

void LoadPanelMB::FadeIlverasDoorToWhite()
{
    LOG_CALL(Tutorial);
    FireDoorTrigger("FadeOutToWhite");
}

void LoadPanelMB::FadeIlverasDoorToNothing()
{
    LOG_CALL(Tutorial);
    FireDoorTrigger("FadeInFromWhite");
}

void LoadPanelMB::OnAnimationEventString(const std::string& event)
{
    LOG_INFO(Tutorial, "{0}", event.empty() ? "strEvent is NULL" : event);
    // The door's events arrive in the order activated, faded to white, faded from white. Outside
    // the tutorial the game state changes at the first, before the fade to white has ended.
    if (event == "IlveraDoorActivated") {
        FadeIlverasDoorToWhite();
        if (!TutorialManager::self->IsActive())
            Game::self->SetState(Game::kState::Game);
    } else if (event == "IlveraDoorFadeToWhite") {
        OnFadedToWhite();
    } else if (event == "IlveraDoorFadeFromWhite") {
        OnFadedFromWhite(HERE_CALLER);
    }
}

void LoadPanelMB::OnFadedToWhite()
{
    if (!FadeOutToWhite.IsEmpty())
        return FadeOutToWhite.Raise();
    if (!mPassThrough)
        return;
    // The login panel is removed at full white, before the trigger that fades the white away.
    if (LoginPanel::self)
        LoginPanel::self->Destroy();
    FadeIlverasDoorToNothing();
}

void LoadPanelMB::OnFadedFromWhite(LogCaller caller)
{
    if (!FadeInFromWhite.IsEmpty())
        return FadeInFromWhite.Raise();
    if (!mPassThrough)
        return;
    if (LoadPanel::self) {
        // The keep-alive flag is lifted first, as in LoadPanel::Init.
        LoadPanel::self->SetDoNotDestroy(false);
        LoadPanel::self->Destroy();
    }
    if (!UIMan::self)
        return LogManager::Error(LogTypes::Tutorial, caller.Name() + "\nUI.self does not exist");
    UIMan::self->SetShowingPopups(true);
    // During the tutorial popups are allowed again, but the active panel is left as it is.
    if (!TutorialManager::self->IsActive())
        UIMan::self->SetActivePanel(UIMan::kState::Game, false, false);
}

// The captions

void LoadPanelMB::ClearText1()
{
    LOG_CALL(Tutorial);
    Clear(mText1);
}

void LoadPanelMB::ClearFlavorText()
{
    LOG_CALL(Tutorial);
    Clear(mFlavorText);
}

void LoadPanelMB::ShowTips(bool show)
{
    if (!show)
        return _EndTips();
    _SetTooltip();
    showTips = true;
}

void LoadPanelMB::_RandomizeNumberOrder()
{
    // A negative count becomes zero here; converted directly it would turn into a huge size. Tip
    // numbers start at 1, so a count of 4 gives 1 to 4 in shuffled order.
    mTipOrder.resize(static_cast<std::size_t>(std::max(tipCount, 0)));
    std::iota(mTipOrder.begin(), mTipOrder.end(), 1);
    // Seeding from the clock varies the order between runs.
    std::ranges::shuffle(mTipOrder, std::mt19937(static_cast<unsigned>(Time::UtcNow().ticks)));
}

void LoadPanelMB::_SetTooltip()
{
    if (!tipText || mTipOrder.empty() || !Locale::self->IsActive())
        return;
    // With the order 3, 1, 4, 2 the first tag is Loading_Tip_3. After the fourth tip the index
    // goes from 3 to (3 + 1) % 4 = 0 and the same order repeats.
    tipText->SetText(Locale::self->GetStringByTag(Format("Loading_Tip_{0}", mTipOrder[mTipIndex])));
    mTimer = 0;
    mTipIndex = (mTipIndex + 1) % mTipOrder.size();
}

void LoadPanelMB::_EndTips()
{
    Log::Info("Tips ended");
    Clear(tipText);
    // Stops the rotation in OnUpdate; the index is kept, so ShowTips(true) carries on with the
    // next tip.
    showTips = false;
}
