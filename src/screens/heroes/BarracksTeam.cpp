/*
 * Draws the selected team and its tabs, and changes the team through tabs, drags and slot buttons.
 * The roster object owns the teams; these methods change it first and then redraw from it, with
 * _TeamUpdate for the slots and _RosterUpdate for the list, whose cells depend on who is in the
 * team. mTeamDetailHero names the hero whose details the next slot redraw opens. A drag begins in
 * _StartDrag, which fills mDragHero and mDragCard and raises one of two flags, and TeamDropReplace
 * later reads them to tell which way the hero was dragged.
 */
#include "screens/heroes/BarracksPanel.h"

#include "battle/flow/Level.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ScrollView.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "screens/ScreenCommon.h"
#include "screens/heroes/DetailBox.h"
#include "ui/Gfx.h"
#include "ui/buttons/UIBut.h"
#include "ui/widgets/Swipe.h"

using namespace Screens;

namespace {

/// Each team beyond the first takes this many more VIP levels.
constexpr int kVipPerTeam = 5;

RosterTeam& SelectedTeam()
{
    return *LocalRoster().GetSelectedTeam();
}

} // namespace

void BarracksPanel::_TeamInit()
{
    mRoot["BG/Team/Header/Text"].SetText(Tr(Str::Barracks_MyTeam));
    int number = 0;
    for (UIElement& tab : mTeamButs) {
        tab = mRoot[Format("BG/TeamBG/HLG/TeamBut{0}", number)];
        // The lambda copies the number now, so the increment has to wait until after it; otherwise
        // each tab would select the team after its own.
        tab.OnClick(Guard(this, [this, number] { _OnTeamBut(number); }));
        tab["Text"].SetText(Format("{0} {1}", Tr(Str::Team), number + 1));
        // The tabs need VIP levels 0, 5 and 10, so the first is open from level 0 on.
        const int vipNeeded = number++ * kVipPerTeam;
        _SetVipGate(tab, vipNeeded, Format("{0} {1}", Tr(Str::Generic_VIPUnlock), vipNeeded), 0.3f);
    }

    mTeamGLG = mRoot["BG/Team/GLG"];
    // Read before _TeamUpdate, because drawing an unlocked hero sets this very value on its
    // portrait.
    if (const auto portrait = mTeamGLG["0/BG/Mask/Image"].Get<Image>())
        mMaskMat = portrait->Grey();
    // The other slots are copied from slot 0 while it is still undrawn, so they carry nothing of
    // its hero.
    for (int index = 1; index < Roster::kTeamHeroCount; ++index)
        mTeamGLG[0].Copy(std::to_string(index));
    _TeamUpdate();
}

void BarracksPanel::_TeamUpdate()
{
    for (int index = 0; index < Roster::kTeamHeroCount; ++index)
        _TeamUpdateHero(index);

    int number = 0;
    for (const UIElement& tab : mTeamButs) {
        const bool selected = number++ == LocalRoster().TeamSelectedIndex();
        tab.Tint(selected ? Color::White() : Color::Gray());
        // The selected tab gets the higher order, so it lies over its neighbours where they
        // overlap.
        if (const auto canvas = tab.Get<Canvas>())
            canvas->SetSortingOrder(selected ? 7 : 6);
    }
}

void BarracksPanel::_TeamUpdateHero(int index)
{
    const UIElement slot = mTeamGLG[index];
    RosterHero* hero = SelectedTeam().GetHero(index);
    slot["NoHeroImage"].Show(!hero);
    // An empty slot shows just the placeholder. BG is hidden here because the slot may have held a
    // hero before.
    if (!hero) {
        slot["BG"].Hide();
        return;
    }
    // This is how a team hero's details open: callers set mTeamDetailHero and redraw the slots.
    if (hero == mTeamDetailHero.Get())
        mDetail->Init(*hero, false);
    _UpdateHero(*hero, slot, true);
}

void BarracksPanel::_TeamUpdateHero(const RosterHero* hero)
{
    // A null hero ends the loop before it starts, and a hero outside the selected team matches no
    // slot, so both leave the slots alone.
    for (int index = 0; hero && index < Roster::kTeamHeroCount; ++index) {
        if (SelectedTeam().GetHero(index) == hero)
            _TeamUpdateHero(index);
    }
}

bool BarracksPanel::_RefuseTeamChange()
{
    // True means the caller must stop and the player has already been told. As asking can open a
    // popup, callers make their silent checks first.
    if (!Level::self->IsEnemyBoss())
        return false;
    _ShowTeamChangeError();
    return true;
}

void BarracksPanel::_ShowTeamChangeError()
{
    if (const auto popup = UIPopup::Load("Error", UIPopup::kPopupType::Error))
        popup->SetText(Tr(Str::Barracks_TeamChangeBoss), "Text");
}

void BarracksPanel::_TeamSetFull()
{
    const int vip = Account().AccountVIP();
    for (int tab = 1; tab < kTeamTabs; ++tab) {
        // At VIP level 7 tab 1 qualifies with 5 and tab 2 does not with 10. Tabs that do not
        // qualify are left as they are, not hidden.
        if (vip >= tab * kVipPerTeam) {
            mTeamButs[0].Show();
            mTeamButs[static_cast<std::size_t>(tab)].Show();
        }
    }
}

void BarracksPanel::_OnTeamBut(int teamNumber)
{
    // Done before the refusal, so slot buttons on offer are withdrawn even when a boss fight
    // forbids the change.
    _StopReplacing();
    if (_RefuseTeamChange())
        return;

    Roster& roster = LocalRoster();
    // An empty team starts as a copy of the current one. This must come before ChangeToTeam, after
    // which the selected team would be the empty one itself.
    if (roster.IsTeamEmpty(teamNumber))
        roster.CloneSelectedTeam(teamNumber);
    roster.ChangeToTeam(teamNumber);
    LocalPlayer().TeamChanged(false, false);
    _TeamUpdate();
    _RosterUpdate(nullptr);
}

RosterHero* BarracksPanel::TeamDetailHero() const
{
    return mTeamDetailHero.Get();
}

void BarracksPanel::SetTeamDetailHero(RosterHero* hero)
{
    mTeamDetailHero = hero;
}

void BarracksPanel::TeamClearDetailHero()
{
    mTeamDetailHero = nullptr;
    mDetail->Clear();
    // The null also forgets the roster hero in detail, so one call closes details opened from
    // either side.
    _RosterUpdate(nullptr);
}

void BarracksPanel::_OnRosterHeroImageBut(UIHoldBut& but, HoldBut::kState state)
{
    // A held portrait keeps the list still, whether or not its hero may be dragged.
    if (state == HoldBut::kState::Down || state == HoldBut::kState::Hold)
        _SetRosterScrolling(state == HoldBut::kState::Down);
    if (DraggingHero())
        return;

    if (state == HoldBut::kState::Hold) {
        if (TeachingMomentsManager::self->DisableHeroDrag() || !_StartDrag(but, mIsDraggingRosterHero))
            return;
        HeroDrag.Raise();
    } else if (state == HoldBut::kState::Click) {
        const auto hero = but.UserData<Ref<RosterHero>>();
        // Compared before TeamClearDetailHero, which resets mRosterDetailHero. A click on the hero
        // in detail thus closes it, and a click on another one switches to that hero.
        const bool wasOpen = hero == mRosterDetailHero;
        TeamClearDetailHero();
        if (!wasOpen)
            _RosterUpdate(hero.Get());
    }
}

void BarracksPanel::_OnTeamHeroImageBut(UIHoldButDrag& but, HoldBut::kState state)
{
    if (DraggingHero())
        return;

    if (state == HoldBut::kState::Hold) {
        _StartDrag(but, mIsDraggingTeamHero);
    } else if (state == HoldBut::kState::Click) {
        const auto hero = but.UserData<Ref<RosterHero>>();
        const bool wasOpen = hero == mTeamDetailHero;
        TeamClearDetailHero();
        if (!wasOpen)
            mTeamDetailHero = hero;
        // Runs after mTeamDetailHero is set, as this redraw is what opens the details.
        _TeamUpdate();
    }
}

bool BarracksPanel::_StartDrag(HoldBut& but, bool& draggingFlag)
{
    // A locked hero's face has nothing to make it follow.
    mDragCard = but.GetNode().Parent()->Get<FollowCursor>();
    if (!mDragCard)
        return false;

    // The caller passes the flag of its own side; either one makes DraggingHero true, which keeps
    // a second drag or a click from starting.
    draggingFlag = true;
    mDragHero = but.UserData<Ref<RosterHero>>();
    mDragCard->StartFollowing();
    but.Stop();
    return true;
}

void BarracksPanel::SetDraggingRosterHero(bool dragging)
{
    // Only a change from true to false counts as cancelled. TeamDropReplace lowers the flag
    // itself, so a later call with false raises nothing after a successful drop.
    const bool cancelled = std::exchange(mIsDraggingRosterHero, dragging) && !dragging;
    _SetRosterScrolling(!dragging);
    if (cancelled)
        HeroDragCancelled.Raise();
}

void BarracksPanel::_SetRosterScrolling(bool enabled)
{
    if (const auto scroll = mRosterTabRT["Scroll"].Get<ScrollView>())
        scroll->SetEnabled(enabled);
}

void BarracksPanel::TeamDropReplace(int dropSlot)
{
    // The lesson's permission is asked first, so that no refusal popup appears when the
    // replacement is allowed.
    if (!mDragHero || (!TeachingMomentsManager::self->AllowReplaceDuringBossFight() && _RefuseTeamChange()))
        return;

    // A roster hero dropped on slot 2 is itself the newcomer and goes to slot 2. A team hero from
    // slot 1 dropped on roster hero 14 makes hero 14 the newcomer, and it goes to slot 1.
    RosterHero* newcomer = mIsDraggingRosterHero ? mDragHero.Get() : LocalRoster().GetHero(dropSlot);
    const int slot = mIsDraggingRosterHero ? dropSlot : SelectedTeam().FindHeroIndex(mDragHero->Values().Name);
    // Nothing changes for an unknown or locked newcomer, or when the dragged hero is no longer in
    // the team and its slot is -1.
    if (!newcomer || !newcomer->IsUnlocked() || slot < 0)
        return;

    // The card goes home before its cell is given to another hero; with the flag down, that is no cancelled drag.
    mIsDraggingRosterHero = false;
    if (mDragCard)
        mDragCard->End();

    SelectedTeam().SetHero(slot, newcomer);
    _TeamUpdate();
    TotalPowerUpdate();
    // Also redraws the roster, where the hero that left gets its cell back and the newcomer's is
    // hidden.
    TeamClearDetailHero();
    HeroReplaced.Raise();
}

void BarracksPanel::TeamDropSwap(int draggedSlot, int dropSlot)
{
    // A drop on its own slot is sorted out first, so it ends silently even in a boss fight.
    if (draggedSlot == dropSlot || _RefuseTeamChange())
        return;
    SelectedTeam().SwapHeroes(draggedSlot, SelectedTeam().GetHero(dropSlot));
    _TeamUpdate();
}

void BarracksPanel::_TeamReplaceHero(RosterHero& hero)
{
    _OfferSlots(hero, &BarracksPanel::_OnTeamReplaceHeroBut, std::nullopt);
}

void BarracksPanel::_TeamSwapHero(RosterHero& hero)
{
    _OfferSlots(hero, &BarracksPanel::_OnTeamSwapHeroBut, Tr(Str::Barracks_SwapHero));
}

void BarracksPanel::_OfferSlots(RosterHero& hero, void (BarracksPanel::*onChosen)(UIBut&, bool),
                                const std::optional<std::string>& label)
{
    for (int index = 0; index < SelectedTeam().HeroCount(); ++index) {
        const UIElement but = Gfx::Load("UI/ReplaceHeroBut", mTeamGLG[index]);
        // Without a label the button keeps the text it was loaded with.
        if (label)
            but["Text"].SetText(*label);
        but.Get<UIBut>()->SetFunc(Guard(this, onChosen), ChangeSlot{index, Ref(&hero)});
    }
}

void BarracksPanel::_OnTeamReplaceHeroBut(UIBut& but, bool isDown)
{
    // The handler is called for press and release alike; the change is made on release.
    if (isDown)
        return;
    // Taken by value, since _StopReplacing destroys the button that holds the datum. HeroReplaced
    // is raised last, when team, roster and buttons are all up to date.
    const auto change = but.UserData<ChangeSlot>();
    SelectedTeam().SetHero(change.mIndex, change.mHero.Get());
    _TeamUpdate();
    TeamClearDetailHero();
    _StopReplacing();
    HeroReplaced.Raise();
}

void BarracksPanel::_OnTeamSwapHeroBut(UIBut& but, bool isDown)
{
    if (isDown)
        return;
    const auto change = but.UserData<ChangeSlot>();
    SelectedTeam().SwapHeroes(change.mIndex, change.mHero.Get());
    _TeamUpdate();
    TeamClearDetailHero();
    _StopReplacing();
}

void BarracksPanel::_StopReplacing()
{
    // The slot buttons are removed only while the detail box says it is replacing. _OfferSlots
    // does not raise that flag itself, so it has to be set whenever buttons are on offer, or they
    // would stay.
    if (!mDetail->IsReplacing())
        return;
    for (int index = 0; index < Roster::kTeamHeroCount; ++index)
        mTeamGLG[index].Optional("ReplaceHeroBut").Destroy();
    mDetail->SetIsReplacing(false);
}
