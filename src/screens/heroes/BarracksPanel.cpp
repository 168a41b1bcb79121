/*
 * Builds the heroes screen, opens and closes it, and draws its title, statistics and total hero
 * levels. Init wires the fixed parts and draws the team; Open then creates the roster cells,
 * slides the screen in and starts listening for loaded teams, and Close stops listening. Figures
 * are read afresh from the shared roster and account at each draw. The highlight and pointer
 * methods at the end let lessons raise parts of the screen and point at them.
 */
#include "screens/heroes/BarracksPanel.h"

#include "app/LogManager.h"
#include "battle/units/Numeric.h"
#include "engine/animation/Animator.h"
#include "guided/tutorial/ScreenHooks.h"
#include "online/WebAPI.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/DetailBox.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"
#include "ui/widgets/HoverTooltip.h"

using namespace Screens;

REGISTER_PANEL(BarracksPanel);

namespace {

constexpr int kSpendAllVip = 7;
constexpr int kHighlightOrder = 205;

void SetCentredTooltip(const UIElement& element, const std::string& text, float lift)
{
    HoverTooltip& tooltip = HoverTooltip::On(element);
    tooltip.SetTooltip(text, {0, lift, 0}, {0.5f, 0});
    tooltip.FormatText(24, Align::Center);
}

/// The way from the last bonus of total hero levels to the next.
void FillBonusBar(const UIElement& bar)
{
    const Roster& roster = LocalRoster();
    const int total = roster.CalcRosterTotalUnlockedHeroLevels();
    // The last bonus is found by stepping one interval back from the next. With a next bonus at
    // 150, 50 levels per bonus and a total of 120, previous is 100, the bar is filled to 20 / 50 =
    // 0.4 and the text reads 120/150. The interval must not be zero, as it is the divisor.
    const int previous = roster.THLNextLevelBonus() - roster.LevelsPerBonus();
    bar.SetFill(static_cast<float>(total - previous) / static_cast<float>(roster.LevelsPerBonus()));
    bar["Text"].SetText(Format("{0}/{1}", total, roster.THLNextLevelBonus()));
}

} // namespace

BarracksPanel::BarracksPanel() = default;
BarracksPanel::~BarracksPanel() = default;

Ref<BarracksPanel> BarracksPanel::Shown()
{
    // Null both before there is a UIMan and while the overlay is some other panel, so callers have
    // to test the result.
    return UIMan::self ? dynamic_cast<BarracksPanel*>(UIMan::self->OverlayPanel()) : nullptr;
}

void BarracksPanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;
    _SortRosterHeroList();
    mRoot = obj;
    mStatsRT = mRoot["BG/Stats"];
    mRosterTabRT = mRoot["BG/Tabs/RosterTab"];
    // The detail box has to exist before _TeamInit and DetailDisplayRefresh run: drawing a team
    // slot passes its hero to the box when that hero is the one in detail. It looks up its node
    // through mRoot, which is therefore set first.
    mDetail = std::make_unique<DetailBox>(*this, mRoot["BG/Detail"]);

    InitButton(mRoot, "CloseBut/But", Guard(this, &BarracksPanel::_OnCloseBut));
    _TeamInit();
    _StatsInit();
    TotalPowerUpdate();
    DetailDisplayRefresh(false, "");
}

void BarracksPanel::_StatsInit()
{
    mStatsRT["Header/Title"].SetText(Tr(Str::Barracks_Roster));
    mStatsRT["TTL/TTLText"].SetText(Tr(Str::Barracks_THL));
    mStatsRT["TTL/InfoBut"].OnClick(_CreateTHLPopup);
    _TotalHeroLevelsUpdate();

    mStatsRT["MultiplierBG/Text"].SetText(Tr(Str::Barracks_LvlMulti));
    mStatsRT["MultiplierBG/ButBG/Multiplier"].OnClick(Guard(this, &BarracksPanel::_OnMultiplierBut));
    _UpdateMultiText();

    const UIElement spendAll = mStatsRT["SpendAllBG/SpendAllBut"];
    spendAll["Text"].SetText(Tr(Str::Barracks_SpendAll));
    spendAll["Text"].SetAlpha(Account().AccountVIP() < kSpendAllVip ? 0.5f : 1);
    spendAll.OnClick(_SpendAllGold);
    _SetVipGate(spendAll, kSpendAllVip, Tr(Str::Barracks_UnlockSpendAll), 1);
}

void BarracksPanel::_SetVipGate(const UIElement& but, int vipNeeded, const std::string& tooltip, float tooltipLift)
{
    // The needed level itself opens the gate: with vipNeeded 7, level 7 is open and level 6 is
    // not. A closed button is greyed, stops its animator, shows its lock and gets the tooltip; an
    // open one is given no tooltip here.
    const bool open = Account().AccountVIP() >= vipNeeded;
    but.SetInteractable(open);
    but.Tint(open ? Color::White() : Color::Gray().WithAlpha(0.5f));
    if (const auto animator = but.Get<Animator>())
        animator->SetEnabled(open);
    but["Lock"].Show(!open);
    if (!open)
        SetCentredTooltip(but, tooltip, tooltipLift);
}

void BarracksPanel::Open(const std::string&)
{
    _TeamSetFull();
    // Until this has made the cells, _RosterUpdate returns at once, so roster redraws asked for
    // earlier have no effect.
    _RosterInit();
    mSlide.In(ObjT());
    GamePanel::self->SetTopUIActive(false);
    LocalPlayer().TeamLoadedEvent.Add(this, &BarracksPanel::OnTeamLoaded);
}

void BarracksPanel::Update()
{
    // This screen slides in, but goes at once.
    std::ignore = mSlide.Update();
}

void BarracksPanel::Close()
{
    // Matches the Add in Open; without it the event would go on calling a panel that is closed.
    LocalPlayer().TeamLoadedEvent.RemoveAll(this);
    Panel::Close();
}

void BarracksPanel::Destroy()
{
    Panel::Destroy();
    // The callback is static and touches no member, so the answer may come after the panel has
    // been destroyed.
    WebAPI::self->SendTeams(_OnSendTeamsWeb);
}

void BarracksPanel::_OnSendTeamsWeb(const WebRequest& /*request*/)
{
    LogManager::Info(LogTypes::Web, "BarracksPanel::_OnSendTeamsWeb");
}

void BarracksPanel::_OnCloseBut()
{
    // The button works in two steps. With details open it closes just those and returns to the
    // team and roster; the next press raises CloseButtonClicked and takes the overlay down.
    // Listeners to that event therefore hear nothing of the first press.
    if (mDetail->IsOpen()) {
        mDetail->DetailCloseButton_Clicked();
        TeamClearDetailHero();
        return;
    }
    CloseButtonClicked.Raise();
    UIMan::self->SetOverlayState(UIMan::kState::None);
}

void BarracksPanel::DetailDisplayRefresh(bool isDetail, const std::string& heroName)
{
    // The hero name is read only when isDetail is true; otherwise the screen's own title is shown.
    mRoot["Header/Text"].SetText(isDetail ? heroName : Tr(Str::Barracks_Title));
    for (const char* area : {"BG/Tabs", "BG/Stats", "BG/Team", "BG/TeamBG"})
        mRoot[area].Show(!isDetail);
}

void BarracksPanel::OnTeamLoaded()
{
    TotalPowerUpdate();
}

void BarracksPanel::TotalPowerUpdate()
{
    mRoot["BG/Team/Header/Power"].SetText(Format("<color=#93A8FEFF>{0}:</color> {1}", Tr(Str::Barracks_TeamPow),
                                                 Numeric::Format(LocalPlayer().GetTeamPowerLevel())));
}

void BarracksPanel::_TotalHeroLevelsUpdate()
{
    const UIElement bar = mStatsRT["TTL/TTLBarBG/Bar"];
    FillBonusBar(bar);
    const std::string bonus = Roster::GetBonusString(LocalRoster().THLBonusCount());
    SetCentredTooltip(bar, Labelled(Tr(Str::Barracks_NextBonus), bonus), 0.5f);
}

void BarracksPanel::_CreateTHLPopup()
{
    const auto popup = UIPopup::Load("THL", UIPopup::kPopupType::Error);
    if (!popup)
        return;
    popup->SetButtonFunc([](const std::string&) {}, true);

    const UIElement area = popup->Find("BG/BonusArea");
    area["Title"].SetText(Roster::GetBonusString(LocalRoster().THLBonusCount()));
    FillBonusBar(area["TTLBarBG/Bar"]);

    constexpr int kTextsPerRow = 4;
    const UIElement rowTemplate = area["TextArea/0"];
    UIElement row;
    int count = 0;
    for (const std::string& text : LocalRoster().GetAllBonuses()) {
        // A new row is begun at each multiple of four. The sixth bonus has count 5, so it goes to
        // row 5 / 4 = 1, text 5 % 4 = 1; row 1 was copied when count was 4.
        if (count % kTextsPerRow == 0)
            row = rowTemplate.Copy(std::to_string(count / kTextsPerRow));
        row[count++ % kTextsPerRow].SetText(text);
    }
    // Goes last, because each row is copied from it.
    rowTemplate.Destroy();
}

void BarracksPanel::_ToggleFullBarracksButEfx(bool shouldActivate)
{
    const UIElement emblem = mRoot["UDBut/Image"];
    const UIElement glow = emblem.Optional("Particle_BtnHalfRaxGlow");
    // Each full roster redraw comes through here, so a glow that is already there is kept, not
    // loaded a second time on top.
    if (!shouldActivate)
        glow.Destroy();
    else if (emblem && !glow)
        Gfx::Load("Effects/Particle_BtnHalfRaxGlow", emblem)->SetLocalPosition({-2, 0, 0});
}

void BarracksPanel::HighlightTransform(Ref<Node> tf, int sortingOrder)
{
    ScreenHooks::Highlight(tf, sortingOrder);
}

void BarracksPanel::UnHighlightTransform(Ref<Node> tf)
{
    ScreenHooks::UnHighlight(tf);
}

void BarracksPanel::EnableHandPointer(Ref<Node> tf)
{
    UIElement(std::move(tf)).Optional(ScreenHooks::kHandPointer).Show();
}

void BarracksPanel::DisableHandPointer(Ref<Node> tf)
{
    UIElement(std::move(tf)).Optional(ScreenHooks::kHandPointer).Hide();
}

void BarracksPanel::HighlightHeroInRoster(int heroId, int sortingOrder)
{
    HighlightTransform(GetRosterHeroUI(heroId), sortingOrder);
}

void BarracksPanel::UnHighlightHeroInRoster(int heroId)
{
    UnHighlightTransform(GetRosterHeroUI(heroId));
}

void BarracksPanel::HighlightTeamGLG()
{
    for (Node* slot : mTeamGLG->Children()) {
        HighlightTransform(slot, kHighlightOrder);
        // One order higher than the slot, 206 against 205, so that the button stays above the slot
        // it lies on.
        HighlightTransform(slot->TryFind("ReplaceHeroBut"), kHighlightOrder + 1);
    }
}

void BarracksPanel::UnHighlightTeamGLG()
{
    for (Node* slot : mTeamGLG->Children()) {
        UnHighlightTransform(slot);
        UnHighlightTransform(slot->TryFind("ReplaceHeroBut"));
    }
}

void BarracksPanel::HighlightCloseButton()
{
    HighlightTransform(mRoot["CloseBut/But"], kHighlightOrder);
}

void BarracksPanel::UnHighlightCloseButton()
{
    UnHighlightTransform(mRoot["CloseBut/But"]);
}
