/*
 * Builds and runs two lessons about prestige, each registered by name as a builder that returns a
 * state machine, or nullptr when the lesson has no reason to run. The forced lesson is a chain in
 * which each step's Complete() hands on to the next: it leads to the zone map, explains the
 * rewards, has the player prestige and ends in the heroes screen. It freezes the game at its start
 * and releases it for the prestige itself. The voluntary lesson shows a single popup and ends when
 * that is gone. Both finish by taking their moment off the pending list and handing the battle
 * back.
 */
#include "guided/moments/PrestigeLessons.h"

#include "app/Game.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "engine/widgets/Button.h"
#include "guided/moments/LessonSupport.h"
#include "guided/moments/TeachingMomentsFactory.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/BarracksPanelMB.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/ZonePanelMB.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/ProfileSupport.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/battle/ZonePanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

namespace Quorvane::TeachingMoments {
namespace {

using UI = GamePanelMB::GamePanelUI;
using Zone = ZonePanelMB::ZonePanelUI;
using Buttons = GamePanel::Buttons;
using enum LocaleIds::kStrings;

constexpr int kForcePrestigeMoment = 8;
constexpr int kVoluntaryPrestigeMoment = 9;
constexpr float kFirstTimeIgnoreSeconds = 4;

// Skips the work when the map or its hook is gone, so a step can go on after the map has closed.
// Whatever must happen in any case, such as Complete(), belongs outside the call.
void OnZoneMap(const std::function<void(ZonePanel&, ZonePanelMB&)>& work)
{
    if (ZonePanel::self && ZonePanelMB::self)
        work(*ZonePanel::self, *ZonePanelMB::self);
}

Player* LocalPlayer()
{
    return Profile::LocalPlayer();
}

class ForcePrestigeTMBuilder final : public ILessonBuilder {
public:
    std::shared_ptr<States::IStateMachine> Build(const std::vector<std::any>& /*args*/) override
    {
        auto& moments = *TeachingMomentsManager::self;
        if (!moments.CanRunTeachingMoment(kForcePrestigeMoment))
            return nullptr;
        // From a count of 1 on there is nothing left to teach: the moment is completed and taken
        // off the list without waiting for the reply, and no lesson is built.
        if (TheAccount().PrestigeCount() >= 1) {
            // The player has found prestige alone.
            WebAPI::self->CompleteMoment({}, kForcePrestigeMoment);
            RemoveMoment(kForcePrestigeMoment);
            return nullptr;
        }
        const auto root = std::make_shared<ForcePrestigeTM>(nullptr, nullptr, true);
        // The order matters, since the steps build on the screen left open before them: the
        // navigation opens the zone map, which the next four steps mark up, and the reminder at
        // the end needs the heroes screen for its close button.
        Chain(*root, {
                         MakeState<CreateTutorialPanel>(*root, nullptr),
                         MakeState<NavigateToAchievementsStep>(*root, nullptr),
                         MakeState<PrestigeAvailableDialogStep>(*root, nullptr),
                         MakeState<ChestDetailsStep>(*root, nullptr, true),
                         MakeState<ResetRewardsDialogStep>(*root, nullptr),
                         MakeState<ForcePrestigeStep>(*root, nullptr, true),
                         MakeState<FPNavigateToHeroesStep>(*root, nullptr, true),
                         MakeState<PrestigeItemEquipDialogStep>(*root, nullptr),
                     });
        return LessonMachine(root);
    }
};

class VoluntaryPrestigeTMBuilder final : public ILessonBuilder {
public:
    std::shared_ptr<States::IStateMachine> Build(const std::vector<std::any>& /*args*/) override
    {
        const auto& ids = TeachingMomentsManager::self->MomentIDs();
        // The front of the list decides: an empty list, or a front id outside 1 to 9 such as 10,
        // builds nothing.
        if (ids.empty() || ids.front() < 1 || ids.front() > kVoluntaryPrestigeMoment)
            return nullptr;
        const auto root = std::make_shared<VoluntaryPrestigeTM>(nullptr, nullptr, true);
        Chain(*root, {MakeState<CreateTutorialPanel>(*root, nullptr),
                      MakeState<VoluntaryPrestigeShowPopup>(*root, nullptr, true)});
        return LessonMachine(root);
    }
};

// Namespace-scope objects, constructed at program start, so the builders can be found by these
// names without a call from here.
const Registry<ILessonBuilder>::Entry<ForcePrestigeTMBuilder> kForcePrestige("ForcePrestige");
const Registry<ILessonBuilder>::Entry<VoluntaryPrestigeTMBuilder> kVoluntaryPrestige("VoluntaryPrestige");

} // namespace

// The forced prestige

void ForcePrestigeTM::Enter()
{
    TeachingMomentState::Enter();
    // Checked before the freeze: without a state machine no child would run to release the game
    // again.
    if (!GetStateMachine())
        return;
    Game::self->SetFrozen(true);
    ExecuteChildren();
}

void ForcePrestigeTM::Exit()
{
    TeachingMomentState::Exit();
    // Lifts the blocker that the way to the achievements put up, whichever step the lesson is left
    // from.
    OnBattleScreen([](GamePanelMB& hook) { hook.DeactivateUIBlocker(); });
}

MenuNavigationStep::Way NavigateToAchievementsStep::GetWay() const
{
    return {.button = UI::kPrestigeButton,
            .pointer = UI::kPrestigeButtonHandPointer,
            .target = Buttons::kAdventure,
            .order = kHighOrder,
            .locksTheBattle = true};
}

void NavigateToAchievementsStep::OnArrived()
{
    // Keeps the player on the map and away from the prestige while the dialogs explain it.
    // ForcePrestigeStep gives the supercharge button back, and OnPrestiged the close button.
    OnZoneMap([](ZonePanel&, ZonePanelMB& hook) {
        hook.DisableInteractable(Zone::SuperchargeButton);
        hook.DisableInteractable(Zone::CloseButton);
        hook.DisableBagsListScroll();
    });
    Complete();
}

void PrestigeAvailableDialogStep::Enter()
{
    DialogStep::Enter();
    OnZoneMap([](ZonePanel& map, ZonePanelMB&) {
        // All rewards are switched off before the first is switched on again; it is the one that
        // ChestDetailsStep has the player open.
        map.DisableRewards();
        map.EnableReward(0);
    });
}

DialogStep::Script PrestigeAvailableDialogStep::MakeScript() const
{
    return {.lines = {{Force_Prestige_TM_Available},
                      {Force_Prestige_TM_Chests_1},
                      {Force_Prestige_TM_Chests_2},
                      {Force_Prestige_TM_Chests_3},
                      {Force_Prestige_TM_Chests_4}},
            .systemPicture = true};
}

void ChestDetailsStep::Enter()
{
    TeachingMomentState::Enter();
    OnZoneMap([this](ZonePanel& map, ZonePanelMB& hook) {
        map.ChestDetailsPopup.Add(this, &ChestDetailsStep::OnDetailsOpened);
        hook.HighlightTransform(Zone::SuperchargeButton, kHighOrder);
        hook.DisableInteractable(Zone::CloseButton);
        ZonePanelMB::HighlightTransform(map.GetRewardTransform(0), kHighOrder);
        map.EnableRewardHandPointer(0);
    });
    // Stays set until OnDetailsClosed clears it, so a new way out of this step would have to clear
    // it too.
    Moments().SetBagDetailsStep(true);
}

void ChestDetailsStep::OnDetailsOpened()
{
    // Dropped at the first opening, so that the handler below is not added a second time.
    ZonePanel::self->ChestDetailsPopup.RemoveAll(this);
    // The details cover the bag, which must not stand out above them with its pointer.
    OnZoneMap([](ZonePanel& map, ZonePanelMB&) {
        map.DisableRewardHandPointer(0);
        ZonePanelMB::UnHighlightTransform(map.GetRewardTransform(0));
    });
    // The step lasts until the details popup is destroyed; opening it is only half the way.
    if (const auto& details = Moments().BagDetails())
        details->Destructed.Add(this, &ChestDetailsStep::OnDetailsClosed);
}

void ChestDetailsStep::OnDetailsClosed(UIPopup& popup)
{
    popup.DisableChestDetailsPopupHandPointer();
    popup.Destructed.RemoveAll(this);
    OnZoneMap([](ZonePanel& map, ZonePanelMB&) {
        map.DisableRewardHandPointer(0);
        // The chest has served its purpose and cannot be opened again during the dialogs that
        // follow.
        map.DisableReward(0);
    });
    Moments().SetBagDetailsStep(false);
    Complete();
}

DialogStep::Script ResetRewardsDialogStep::MakeScript() const
{
    return {.lines = {{Force_Prestige_TM_Reset_1},
                      {Force_Prestige_TM_Reset_2},
                      {Force_Prestige_TM_Reset_3},
                      {Force_Prestige_TM_Reset_4},
                      {Force_Prestige_TM_Reset_5}},
            .systemPicture = true};
}

void ResetRewardsDialogStep::OnScriptDone()
{
    // Only the pointer goes up here; the button itself stays locked until ForcePrestigeStep
    // enters.
    OnZoneMap([](ZonePanel&, ZonePanelMB& hook) { hook.EnableHandPointer(Zone::SuperchargeButton); });
    Complete();
}

void ForcePrestigeStep::Enter()
{
    DialogStep::Enter();
    // Subscribed before the supercharge button is enabled below, so the popup that its click
    // brings finds the handler in place.
    if (Player* player = LocalPlayer())
        player->PrestigeReviewPopup_Created.Add(this, &ForcePrestigeStep::OnReviewPopup);
    OnZoneMap([](ZonePanel&, ZonePanelMB& hook) {
        hook.EnableHandPointer(Zone::SuperchargeButton);
        hook.HighlightTransform(Zone::SuperchargeButton, kHighOrder);
        hook.DisableInteractable(Zone::CloseButton);
        hook.EnableInteractable(Zone::SuperchargeButton);
    });
    Moments().SetForcePrestige(true);
    // The prestige runs in the battle.
    Game::self->SetFrozen(false);
}

void ForcePrestigeStep::OnReviewPopup(UIPopup* popup)
{
    Player* player = LocalPlayer();
    // One popup is enough: from here on the step waits for the prestige itself.
    player->PrestigeReviewPopup_Created.RemoveAll(this);
    player->Prestiged.Add(this, [this](Player*, int, int) { OnPrestiged(); });
    mPopup = popup ? popup->PopupObj() : nullptr;
    // Both buttons are locked while the dialog speaks. OnScriptDone gives back YesBut alone, which
    // leaves the prestige as the way on.
    ZonePanelMB::DisableInteractable(ScreenHooks::Child(mPopup, "BG/ExitBut"));
    ZonePanelMB::DisableInteractable(ScreenHooks::Child(mPopup, "BG/YesBut"));
    // Above the popup while it explains it.
    if (TutorialPanel::self)
        TutorialPanel::self->SetDialogLayer("UIPopup");
    StartDialog();
}

DialogStep::Script ForcePrestigeStep::MakeScript() const
{
    // The last text that was completed picks the script. At the first start it is not
    // Hero_Levels_3, so the three hero level texts run; they end on that id, and the next start
    // therefore gives the cooldown texts, which end on Force_Prestige_TM_Now.
    if (mDialogCompleteID == Force_Prestige_TM_Hero_Levels_3)
        return {.lines = {{Force_Prestige_TM_Cooldown_1}, {Force_Prestige_TM_Cooldown_2}, {Force_Prestige_TM_Now}},
                .systemPicture = true};
    return {.lines = {{Force_Prestige_TM_Hero_Levels_1},
                      {Force_Prestige_TM_Hero_Levels_2},
                      {Force_Prestige_TM_Hero_Levels_3}},
            .systemPicture = true};
}

void ForcePrestigeStep::OnScriptDone()
{
    // Runs twice. After the hero level texts it starts the second script and returns; after the
    // cooldown texts the id differs and the popup is unlocked. Restarting from here works because
    // OnDialogDown clears mRunning before this call, and StartDialog sets it again.
    if (mDialogCompleteID == Force_Prestige_TM_Hero_Levels_3)
        return StartDialog();
    if (TutorialPanel::self)
        TutorialPanel::self->SetDialogLayer("UI");
    const Ref<Node> yes = ScreenHooks::Child(mPopup, "BG/YesBut");
    ZonePanelMB::EnableInteractable(yes);
    if (const Ref<Node> pointer = ScreenHooks::Child(yes, "HandPointerContainer"); pointer && !pointer->IsActiveSelf())
        pointer->SetActive(true);
}

void ForcePrestigeStep::OnPrestiged()
{
    Moments().SetForcePrestige(false);
    // The prestige may have closed the zone map, whose controls then need nothing more.
    OnZoneMap([this](ZonePanel& map, ZonePanelMB& hook) {
        // The map's close button, locked since the navigation, now becomes the one that stands
        // out.
        hook.EnableInteractable(Zone::CloseButton);
        hook.UnHighlightTransform(Zone::SuperchargeButton);
        hook.HighlightTransform(Zone::CloseButton, kHighOrder);
        hook.EnableHandPointer(Zone::CloseButton);
        map.CloseButton_Clicked.Add(this, &ForcePrestigeStep::OnZoneMapClosed);
    });
    if (Player* player = LocalPlayer())
        player->Prestiged.RemoveAll(this);
    // Leaves the completion to the next Update, so the step does not end from inside the player's
    // Prestiged event.
    mCanFreeze = true;
}

void ForcePrestigeStep::Update()
{
    DialogStep::Update();
    // Reading the flag also clears it, so one prestige completes the step once.
    if (std::exchange(mCanFreeze, false))
        Complete();
}

void ForcePrestigeStep::OnZoneMapClosed()
{
    // The step is already done: this only tidies up.
    OnZoneMap([this](ZonePanel& map, ZonePanelMB& hook) {
        hook.DisableHandPointer(Zone::CloseButton);
        hook.UnHighlightTransform(Zone::CloseButton);
        map.CloseButton_Clicked.RemoveAll(this);
    });
    OnBattleScreen([](GamePanelMB& hook) { hook.DeactivateUIBlocker(); });
}

DialogStep::Script PrestigeItemEquipDialogStep::MakeScript() const
{
    return {.lines = {{Force_Prestige_TM_Item_Reminder_1}, {Force_Prestige_TM_Item_Reminder_2}}, .systemPicture = true};
}

void PrestigeItemEquipDialogStep::OnScriptDone()
{
    // Without the heroes screen there is no close button to wait for, so the step goes on as if it
    // had been closed.
    if (!BarracksPanel::self || !BarracksPanelMB::self)
        return OnHeroesClosed();
    const Ref<Node> close = BarracksPanelMB::self->m_CloseButton;
    BarracksPanelMB::EnableInteractable(close, BarracksPanelMB::ButtonTypes::All);
    BarracksPanel::self->HighlightCloseButton();
    BarracksPanel::EnableHandPointer(close);
    BarracksPanel::self->CloseButtonClicked.Add(this, &PrestigeItemEquipDialogStep::OnHeroesClosed);
}

void PrestigeItemEquipDialogStep::OnHeroesClosed()
{
    // Checked again, since this is reached both from the close button and directly when the screen
    // is missing.
    if (BarracksPanel::self) {
        BarracksPanel::self->CloseButtonClicked.RemoveAll(this);
        BarracksPanel::self->UnHighlightCloseButton();
    }
    if (BarracksPanelMB::self)
        BarracksPanel::DisableHandPointer(BarracksPanelMB::self->m_CloseButton);
    // Set before the blocker is taken down, because OnUIBlockerDeactivated does nothing while the
    // flag is false.
    mClosed = true;
    DeactivateUIBlocker();
}

void PrestigeItemEquipDialogStep::OnUIBlockerDeactivated()
{
    DialogStep::OnUIBlockerDeactivated();
    // Lets through only the deactivation that OnHeroesClosed asked for, and uses the flag up so
    // that the moment is sent once.
    if (!std::exchange(mClosed, false))
        return;
    CompleteMoment(kForcePrestigeMoment, [this](const WebRequest& reply) {
        // A refusal must not hold the battle: the next run's builder completes the moment, since the player has
        // prestiged.
        if (!reply.IsOK())
            WarnRefusedMoment(ClassName(), "OnUIBlockerDeactivated", kForcePrestigeMoment, reply);
        // Reached on success and on refusal alike; the lesson's cleanup waits for the reply, not
        // for its result.
        Finish();
    });
}

void PrestigeItemEquipDialogStep::Finish()
{
    // ForcePrestigeStep has already released the game for the prestige; this makes sure that it
    // runs when the lesson ends.
    Game::self->SetFrozen(false);
    OnBattleScreen([](GamePanelMB& hook) {
        hook.DeactivateUIBlocker();
        // Gives back the controls that the locking navigation disabled at the start of the lesson.
        hook.EnableInteractables();
        hook.DisableHandPointer(UI::kPrestigeButtonHandPointer);
    });
    if (BarracksPanelMB::self)
        BarracksPanelMB::self->EnableInteractables(BarracksPanelMB::ButtonTypes::All, false);
    Complete();
    RemoveMoment(kForcePrestigeMoment);
    // The overlay must not stay the active screen, or no later lesson would find the battle in view.
    HandBackTheBattle();
    Moments().SetComplete("ForcePrestige");
}

// The voluntary prestige

void VoluntaryPrestigeTM::Enter()
{
    TeachingMomentState::Enter();
    // This root does not freeze the game as the forced lesson's does; the popup is told to do that
    // itself.
    ExecuteChildren();
}

void VoluntaryPrestigeTM::Exit()
{
    TeachingMomentState::Exit();
    OnBattleScreen([](GamePanelMB& hook) { hook.DeactivateUIBlocker(); });
}

void VoluntaryPrestigeShowPopup::Enter()
{
    TeachingMomentState::Enter();
    const Ref<UIPopup> popup = UIPopup::Load("PrestigeFirstTime", UIPopup::kPopupType::Menu);
    // A popup that fails to load ends the lesson as a closed one does, so the moment is still
    // completed and the battle handed back.
    if (!popup)
        return Close();
    popup->SetFreezeGame(true);
    popup->SetIgnoreTime(kFirstTimeIgnoreSeconds);
    if (const auto exit = ScreenHooks::On<Button>(popup->Find("ExitBut")))
        popup->AddIgnoreButton(exit);
    popup->SetExitBut("ExitBut");
    // The end hangs on the popup's destruction, not on a particular button, so whatever closes it
    // leads to Close().
    popup->Destructed.Add(this, [this](UIPopup& closed) { UIPopup_Destructed(closed); });
}

void VoluntaryPrestigeShowPopup::UIPopup_Destructed(UIPopup& uiPopup)
{
    TeachingMomentState::UIPopup_Destructed(uiPopup);
    Close();
}

void VoluntaryPrestigeShowPopup::Close()
{
    // The reply is not waited for, unlike in the forced lesson, which cleans up in the callback.
    WebAPI::self->CompleteMoment({}, kVoluntaryPrestigeMoment);
    Moments().SetComplete("VoluntaryPrestige");
    RemoveMoment(kVoluntaryPrestigeMoment);
    OnBattleScreen([](GamePanelMB& hook) { hook.DeactivateUIBlocker(); });
    // The overlay that the lesson opened goes with it, or no later lesson would find the battle in view.
    HandBackTheBattle();
    Complete();
}

} // namespace Quorvane::TeachingMoments
