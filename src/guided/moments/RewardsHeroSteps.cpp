// The rewards lesson on the heroes screen: the chest's hero unlocked, equipped, levelled and put into the team, and the
// way back to the battle.

#include "guided/moments/RewardsLesson.h"

#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "engine/widgets/ScrollView.h"
#include "guided/moments/LessonSupport.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/BarracksPanelMB.h"
#include "guided/tutorial/GamePanelMB.h"
#include "online/WebRequest.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "screens/heroes/DetailBox.h"

namespace Quorvane::TeachingMoments {
namespace {

using UI = GamePanelMB::GamePanelUI;
using Heroes = BarracksPanelMB::BarracksPanelUI;
using Kind = BarracksPanelMB::ButtonTypes;
using Buttons = GamePanel::Buttons;
using enum LocaleIds::kStrings;

// These ids go to the server in CompleteMoment and must stay equal to LEVEL_UP_HERO and
// REPLACE_HERO in the lesson's builder, which compares the server's list with them.
constexpr int kLevelUpMoment = 6;
constexpr int kReplaceMoment = 7;
constexpr int kLessonSoulstones = 70;
/// The hero that the gold chest brings, when the account has none on record.
constexpr int kDefaultSixthHero = 15;

/// Does nothing while the heroes screen or its hook is gone.
void OnHeroesScreen(const std::function<void(BarracksPanel&, BarracksPanelMB&)>& work)
{
    if (BarracksPanel::self && BarracksPanelMB::self)
        work(*BarracksPanel::self, *BarracksPanelMB::self);
}

/// Works on the sixth hero's entry in the roster list, wherever the list has put it by now.
void OnSixthHeroEntry(const std::function<void(BarracksPanelMB&, int)>& work)
{
    if (BarracksPanelMB::self)
        work(*BarracksPanelMB::self, SixthHeroPosition());
}

// Gives null when there is no local player, so each caller has to test the result before it adds
// or removes a handler.
Roster* LocalRoster()
{
    Player* player = Profile::LocalPlayer();
    return player ? player->GetRoster() : nullptr;
}

} // namespace

// Prepares what the later steps rely on: soulstones for the unlock and the permission to swap
// heroes during a boss fight.
void NavigateToHeroesStep::Enter()
{
    HeroesNavigationStep::Enter();
    // The parent container tells which part of the lesson this step serves. Under any parent other
    // than UnlockingHero the soulstone count is left as it is.
    if (dynamic_cast<UnlockingHero*>(Parent())) {
        // Enough soulstones to unlock the hero on the spot; the unlock itself brings the server's count.
        if (RosterHero* hero = SixthHero())
            hero->SetSoulStones(kLessonSoulstones);
    }
    // ReplaceHeroStep::OnReplaced takes this permission back once the swap is done.
    Moments().SetAllowReplaceDuringBossFight(true);
}

// Offers the unlock button on the hero's entry and then waits: the step is completed by the
// roster's TeachingMomentHeroUnlock event, through OnUnlocked, and not by the tap itself.
void UnlockHeroStep::Enter()
{
    RewardsStep::Enter();
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.EnableUnlockHeroButtonOnHeroInRosterList(entry);
        hook.EnableUnlockHeroButtonHandPointerOnHeroInRosterList(entry);
    });
    Roster* roster = LocalRoster();
    if (!BarracksPanel::self || !roster)
        return;
    roster->TeachingMomentHeroUnlock.Add(this, [this](RosterHero&) { OnUnlocked(); });
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) { hook.HighlightUnlockHeroButtonInRosterList(entry); });
}

// Takes back the button, pointer and highlight that Enter gave the entry. The entry's position is
// looked up again, because the index used in Enter may no longer be the hero's.
void UnlockHeroStep::OnUnlocked()
{
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.DisableUnlockHeroButtonOnHeroInRosterList(entry);
        hook.DisableUnlockHeroButtonHandPointerOnHeroInRosterList(entry);
        hook.UnHighlightUnlockHeroButtonInRosterList(entry);
    });
    // The handler captures this step, so it is removed before Complete moves the lesson on.
    if (Roster* roster = LocalRoster())
        roster->TeachingMomentHeroUnlock.RemoveAll(this);
    Complete();
}

DialogStep::Script UnlockHeroDialogStep::MakeScript() const
{
    return {.lines = {{Rewards_TM_State_Equip_Hero_1, {HeroName(TheAccount().SixthHeroId())}}}};
}

// Two ways lead to OnDetailOpened: the player taps the portrait and HeroDetailOpened fires, or the
// details are open already and Enter calls it directly. From there GearsetItemPurchased leads to
// OnEquipped, which completes the step.
void EquipItemStep::Enter()
{
    RewardsStep::Enter();
    if (!BarracksPanel::self)
        return;
    Moments().SetInEquipItemState(true);
    // Added before the IsOpen test below, so that OnDetailOpened finds a handler to remove in both
    // cases and a later opening does not run it again.
    BarracksPanel::self->Detail().HeroDetailOpened.Add(this, &EquipItemStep::OnDetailOpened);
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.EnableHeroInRosterList(entry);
        hook.EnablePortraitButtonHandPointerOnHeroInRosterList(entry);
        hook.HighlightHeroPortraitOnRoster(entry);
    });
    // A lesson that begins here has opened the details itself, over the roster that would open them.
    if (BarracksPanel::self->Detail().IsOpen())
        OnDetailOpened();
}

// The step itself drives the inventory part of the details for as long as it is updated.
void EquipItemStep::Update()
{
    RewardsStep::Update();
    if (BarracksPanel::self)
        BarracksPanel::self->Detail()._InventoryUpdate();
}

// Swaps the wait for the details for the wait for the item. Removing the first handler at once
// keeps a second opening from adding OnEquipped twice.
void EquipItemStep::OnDetailOpened()
{
    BarracksPanel::DetailBox& detail = BarracksPanel::self->Detail();
    detail.HeroDetailOpened.RemoveAll(this);
    detail.GearsetItemPurchased.Add(this, &EquipItemStep::OnEquipped);
    // Closing, replacing and levelling are locked so that the details stay open until the item is
    // equipped. EquipItemDialogStep frees them again: the close button after its text, the other
    // two when the details close.
    if (BarracksPanelMB::self) {
        for (const Heroes button :
             {Heroes::kDetailCloseButton, Heroes::kDetailReplaceButton, Heroes::kDetailLevelUpButton})
            BarracksPanelMB::self->DisableInteractable(button);
    }
}

// Takes back the portrait's pointer and highlight only. The entry stays enabled until
// LevelUpHeroStep::Enter disables it, and the buttons of the details stay locked for the dialog
// that follows.
void EquipItemStep::OnEquipped()
{
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.UnHighlightHeroPortraitOnRoster(entry);
        hook.DisablePortraitButtonHandPointerOnHeroInRosterList(entry);
    });
    if (BarracksPanel::self)
        BarracksPanel::self->Detail().GearsetItemPurchased.RemoveAll(this);
    Complete();
}

// The flag is cleared here and not in OnEquipped, so it also ends when the step is left without a
// purchase.
void EquipItemStep::Exit()
{
    RewardsStep::Exit();
    Moments().SetInEquipItemState(false);
}

DialogStep::Script EquipItemDialogStep::MakeScript() const
{
    return {.lines = {{Rewards_TM_State_Equip_Hero_2}}};
}

// The end of the text does not end the step: it waits for the player to close the details. Without
// the heroes screen there is no close button to wait for, so it completes at once.
void EquipItemDialogStep::OnScriptDone()
{
    if (!BarracksPanel::self || !BarracksPanelMB::self)
        return Complete();
    BarracksPanel::self->Detail().CloseButton_Clicked.Add(this, &EquipItemDialogStep::OnDetailClosed);
    BarracksPanelMB& hook = *BarracksPanelMB::self;
    hook.EnableInteractable(Heroes::kDetailCloseButton);
    // The highlight moves from the item to the close button, so that only one of the two stands
    // out.
    BarracksPanel::UnHighlightTransform(Moments().EquipItemTransform());
    const Ref<Node> close = hook.GetTransform(Heroes::kDetailCloseButton);
    BarracksPanel::EnableHandPointer(close);
    BarracksPanel::HighlightTransform(close, kHighOrder);
}

// Frees the two buttons that EquipItemStep::OnDetailOpened locked and clears the close button.
// Complete stands outside the guarded work, so the lesson goes on even when the screen is gone.
void EquipItemDialogStep::OnDetailClosed()
{
    OnHeroesScreen([this](BarracksPanel& screen, BarracksPanelMB& hook) {
        hook.EnableInteractable(Heroes::kDetailReplaceButton);
        hook.EnableInteractable(Heroes::kDetailLevelUpButton);
        const Ref<Node> close = hook.GetTransform(Heroes::kDetailCloseButton);
        BarracksPanel::DisableHandPointer(close);
        BarracksPanel::UnHighlightTransform(close);
        screen.Detail().CloseButton_Clicked.RemoveAll(this);
    });
    Complete();
}

// A hero missing from the roster has no name to show, so general words take its place and the line
// still reads as a sentence.
DialogStep::Script PrelevelupDialogStep::MakeScript() const
{
    const RosterHero* hero = SixthHero();
    return {.lines = {{Rewards_TM_State_Level_Up_Hero_1, {hero ? hero->DisplayName() : " your hero "}}}};
}

// Leads the player to the level-up button in the roster list and waits for the player's
// HeroLeveledUp event. OnLeveledUp then does the rest.
void LevelUpHeroStep::Enter()
{
    RewardsStep::Enter();
    if (BarracksPanel::self) {
        // The list is scrolled to a fixed position before the entry is highlighted. Without a
        // "Scroll" child that carries a ScrollView this is skipped.
        if (const auto list =
                ScreenHooks::On<ScrollView>(ScreenHooks::Child(BarracksPanel::self->RosterTabRT(), "Scroll")))
            list->SetVerticalNormalizedPosition(1);
    }
    // The entry and its portrait, both enabled for the equipping, are shut off while the level-up
    // button is freed, so that the player's tap goes to the level-up.
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.DisableHeroInRosterList(entry);
        hook.EnableLevelUpButtonInRosterList(entry);
        hook.DisablePortraitButtonOnHeroInRosterList(entry);
        hook.EnableLevelUpButtonHandPointerOnHeroInRosterList(entry);
        hook.HighlightLevelUpButtonInRosterList(entry);
    });
    // The hero in the event is not looked at: a level-up of any hero counts.
    if (Player* player = Profile::LocalPlayer())
        player->HeroLeveledUp.Add(this, [this](RosterHero*) { OnLeveledUp(); });
}

void LevelUpHeroStep::Update()
{
    RewardsStep::Update();
    if (BarracksPanel::self) {
        BarracksPanel::self->Update();
        BarracksPanel::self->_RosterUpdate(nullptr);
    }
}

// Moves the attention from the button to the total of hero levels, then reports the moment. The
// step completes in the reply's handler, not when this method returns.
void LevelUpHeroStep::OnLeveledUp()
{
    // This highlight and pointer are meant to outlast the step: LevelUpHeroDialogStep explains the
    // total and takes them down in OnScriptDone.
    OnHeroesScreen([](BarracksPanel&, BarracksPanelMB& hook) {
        BarracksPanel::HighlightTransform(hook.GetTransform(Heroes::kHeroLevels), kHighOrder);
        hook.EnableTotalHeroLevelsHandPointer();
    });
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.UnHighlightLevelUpButtonInRosterList(entry);
        hook.DisableLevelUpButtonHandPointerOnHeroInRosterList(entry);
    });
    // Removed before the request goes out, so that another level-up during the wait for the reply
    // does not report moment 6 a second time.
    if (Player* player = Profile::LocalPlayer())
        player->HeroLeveledUp.RemoveAll(this);
    if (BarracksPanel::self)
        BarracksPanel::self->Detail()._Update();
    // With an accepted reply moment 6 leaves the local list; with a refused one it stays there and
    // a warning is written.
    CompleteMoment(kLevelUpMoment, [this](const WebRequest& reply) {
        if (reply.IsOK())
            RemoveMoment(kLevelUpMoment);
        else
            WarnRefusedMoment(ClassName(), "OnLeveledUp", kLevelUpMoment, reply);
        // A refusal goes on all the same: waiting for an answer that never comes would leave the heroes screen
        // locked with no way out. The moment stays pending on the server and is taught again.
        Complete();
    });
}

DialogStep::Script LevelUpHeroDialogStep::MakeScript() const
{
    return {.lines = {{Rewards_TM_State_Level_Up_Hero_2},
                      {Rewards_TM_State_Level_Up_Hero_3},
                      {Rewards_TM_State_Level_Up_Hero_4},
                      {Rewards_TM_State_Level_Up_Hero_5},
                      {Rewards_TM_State_Level_Up_Hero_6}},
            .speaker = true};
}

// Clears the pointer and highlight that LevelUpHeroStep::OnLeveledUp left on the total of hero
// levels.
void LevelUpHeroDialogStep::OnScriptDone()
{
    OnHeroesScreen([](BarracksPanel&, BarracksPanelMB& hook) {
        hook.DisableTotalHeroLevelsHandPointer();
        BarracksPanel::UnHighlightTransform(hook.GetTransform(Heroes::kHeroLevels));
    });
    Complete();
}

// An id of 0 means that no hero is on record. The account then gets 15, the same default that
// MakeScript falls back to, so the text and the account agree; an id such as 9 is kept.
void ReplaceHeroDialogStep::OnDialogUp()
{
    if (TheAccount().SixthHeroId() == 0)
        TheAccount().SetSixthHeroId(kDefaultSixthHero);
    RewardsDialogStep::OnDialogUp();
}

DialogStep::Script ReplaceHeroDialogStep::MakeScript() const
{
    // The hero is settled when the dialog is up, which names it.
    const int heroId = TheAccount().SixthHeroId() != 0 ? TheAccount().SixthHeroId() : kDefaultSixthHero;
    return {.lines = {{Rewards_TM_State_Swap_Hero_1, {HeroName(heroId)}},
                      {Rewards_TM_State_Swap_Hero_2, {HeroName(heroId)}},
                      {Rewards_TM_State_Swap_Hero_3}}};
}

// Lets the player drag the hero into the team. The step ends through HeroReplaced, while a
// cancelled drag brings the pointer back for another try.
void ReplaceHeroStep::Enter()
{
    TeachingMomentState::Enter();
    // Dragging has been off since the BeforeSteps of the containers; this is the step that needs
    // it.
    Moments().SetDisableHeroDrag(false);
    if (BarracksPanel::self) {
        BarracksPanel& screen = *BarracksPanel::self;
        // The pointer is hidden during the drag and returns if the drag is cancelled. These
        // handlers capture nothing but are added under this step, which is what lets OnReplaced
        // remove them.
        screen.HeroDrag.Add(this, [] {
            OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) { hook.DisableDragAndDropHandPointer(entry); });
        });
        screen.HeroDragCancelled.Add(this, [] {
            OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) { hook.EnableDragAndDropHandPointer(entry); });
        });
        screen.HeroReplaced.Add(this, &ReplaceHeroStep::OnReplaced);
    }
    // Reverses the locks that LevelUpHeroStep put on the entry and its portrait, but turns the
    // click handler off, so that the portrait answers to a drag and not to a tap.
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.EnableDragAndDropHandPointer(entry);
        hook.EnableHeroInRosterList(entry);
        hook.EnablePortraitButtonOnHeroInRosterList(entry);
        hook.DisableClickHandlerOnHeroPortrait(entry);
        hook.HighlightHeroPortraitOnRoster(entry);
    });
}

void ReplaceHeroStep::Update()
{
    TeachingMomentState::Update();
    if (BarracksPanel::self)
        BarracksPanel::self->Update();
}

// Closes everything that Enter opened for the drag, then reports moment 7 and completes when the
// reply arrives.
void ReplaceHeroStep::OnReplaced()
{
    // Withdrawn before the reply, so the permission does not last through the wait for the server.
    Moments().SetAllowReplaceDuringBossFight(false);
    OnSixthHeroEntry([](BarracksPanelMB& hook, int entry) {
        hook.UnHighlightHeroPortraitOnRoster(entry);
        hook.DisableHeroInRosterList(entry);
    });
    // All three handlers go before the request is sent; a second swap during the wait would
    // otherwise report the moment again.
    if (BarracksPanel::self) {
        BarracksPanel& screen = *BarracksPanel::self;
        screen.HeroDrag.RemoveAll(this);
        screen.HeroDragCancelled.RemoveAll(this);
        screen.HeroReplaced.RemoveAll(this);
    }
    CompleteMoment(kReplaceMoment, [this](const WebRequest& reply) {
        if (reply.IsOK())
            RemoveMoment(kReplaceMoment);
        else
            WarnRefusedMoment(ClassName(), "OnReplaced", kReplaceMoment, reply);
        // A refusal goes on all the same: waiting for an answer that never comes would leave the heroes screen
        // locked with no way out. The moment stays pending on the server and is taught again.
        Complete();
    });
}

DialogStep::Script NavigateToHeroesDialogStep::MakeScript() const
{
    return {.lines = {{Tutorial_Add_Team_Fanfare}}, .speaker = true};
}

DialogStep::Script ExitingHeroesDialogStep::MakeScript() const
{
    return {.lines = {{Rewards_TM_State_Exit_Heroes_1}, {Rewards_TM_State_Exit_Heroes_2}}};
}

// Without the screen or its hook this goes to OnClosed and not straight to Complete, because the
// battle's controls must be handed back in that case too.
void ExitingHeroes::Enter()
{
    RewardsStep::Enter();
    if (!BarracksPanel::self || !BarracksPanelMB::self)
        return OnClosed();
    const Ref<Node> close = BarracksPanelMB::self->m_CloseButton;
    BarracksPanel::EnableHandPointer(close);
    // The containers locked the whole screen; the close button is freed here so that the player
    // can leave.
    BarracksPanelMB::EnableInteractable(close, Kind::All);
    BarracksPanel::self->HighlightCloseButton();
    BarracksPanel::self->CloseButtonClicked.Add(this, &ExitingHeroes::OnClosed);
}

// Each half is guarded by itself: the heroes screen may be gone while the battle screen still has
// to be unlocked. Complete comes last, as it lets ManagingRewards finish and with it the whole
// lesson.
void ExitingHeroes::OnClosed()
{
    OnHeroesScreen([this](BarracksPanel& screen, BarracksPanelMB& hook) {
        BarracksPanel::DisableHandPointer(hook.m_CloseButton);
        hook.EnableInteractables(Kind::All, false);
        screen.CloseButtonClicked.RemoveAll(this);
        screen.UnHighlightCloseButton();
    });
    OnBattleScreen([](GamePanelMB& hook) {
        // The counterpart of the ActivateUIBlocker calls in the containers' SetupPrerequisites.
        hook.DeactivateUIBlocker();
        hook.EnableInteractables();
        // The store button was locked by name when the gold chest was bought and when
        // AcquiringRewards ended, so it is freed by name as well.
        hook.EnableInteractable(UI::kStoreButton);
    });
    if (GamePanel::self)
        GamePanel::self->ResetStoreButs();
    HandBackTheBattle();
    Complete();
}

} // namespace Quorvane::TeachingMoments
