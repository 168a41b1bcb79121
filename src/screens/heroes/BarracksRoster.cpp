#include "screens/heroes/BarracksPanel.h"

#include "content/design/GameValues.h"
#include "engine/widgets/Layout.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "screens/ScreenCommon.h"
#include "screens/heroes/DetailBox.h"
#include "screens/heroes/DropTargets.h"
#include "ui/buttons/UIBut.h"

using namespace Screens;

namespace {

constexpr float kColumns = 5;

/// Heroes that are ready to be unlocked come first, then the unlocked ones, then the rest.
std::pair<int, std::string> RosterRank(const RosterHero* hero)
{
    return {hero->IsUnlocked() ? 1 : hero->CanUpgrade() ? 0 : 2, ToLower(hero->Values().Name)};
}

void FitColumns(GridGroup& grid)
{
    const float width = grid.RT().Width();
    const float gap = width / 120;
    const float cellWidth = (width - (kColumns + 1) * gap) / kColumns;

    Margins padding = grid.Padding();
    padding.left = padding.right = std::trunc(gap);
    grid.SetPadding(padding);
    grid.SetSpacing({gap, 15});
    grid.SetCellSize(grid.CellSize() * (cellWidth / grid.CellSize().x));
}

void ShowPortrait(RosterHero& hero, const UIElement& face)
{
    if (!hero.GetPortrait() && !hero.Values().ImageName.empty())
        LocalRoster().LoadPortrait(&hero);
    if (hero.GetPortrait())
        face["Mask/Image"].SetSprite(hero.GetPortrait());
}

UIElement FaceOf(const RosterHero& hero, const UIElement& cell)
{
    return hero.IsUnlocked() ? cell["BG"] : cell.Optional("Locked");
}

void ShowAcquireMore(int missing, const std::string& heroName)
{
    if (const auto popup = UIPopup::Load("Error", UIPopup::kPopupType::Error))
        popup->SetText(Tr(Str::Barracks_AcquireMore, missing, heroName), "Text");
}

} // namespace

void BarracksPanel::_RosterInit()
{
    const UIElement cellTemplate = mRosterTabRT["Scroll/Viewport/Content/0"];
    cellTemplate.Hide();
    FitColumns(*cellTemplate.Parent().Get<GridGroup>());
    for (int index = 0; index < LocalRoster().HeroCount(); ++index)
        mRosterRTs.push_back(cellTemplate.Copy(std::to_string(index)));
    _RosterUpdate(nullptr);
}

void BarracksPanel::_SortRosterHeroList()
{
    std::vector<RosterHero*> heroes = LocalRoster().RosterHeroList();
    std::ranges::sort(heroes, {}, RosterRank);
    heroes.resize(std::min(heroes.size(), mRosterRTs.size()));
    mSortedHeroes.assign(heroes.begin(), heroes.end());
}

void BarracksPanel::_RosterUpdate(RosterHero* detailHero)
{
    if (mRosterRTs.empty() || IsDestroyed())
        return;
    mRosterDetailHero = detailHero;
    _SortRosterHeroList();

    int unlocked = 0;
    bool anyUpgrade = false;
    for (std::size_t index = 0; index < mRosterRTs.size(); ++index) {
        const UIElement& cell = mRosterRTs[index];
        cell.Show(index < mSortedHeroes.size());
        if (!cell.IsShown())
            continue;

        RosterHero& hero = *mSortedHeroes[index];
        if (const auto dropTarget = cell.Optional("SwapObj").Get<RosterSlotUI>())
            dropTarget->SetID(hero.Id());
        _UpdateHero(hero, cell, false);
        unlocked += hero.IsUnlocked();
        anyUpgrade |= hero.CanUpgrade();
    }
    mStatsRT["Header/UnlockedNum"].SetText(
        Format("{0}/{1}", unlocked + Roster::kTeamHeroCount, mSortedHeroes.size() + Roster::kTeamHeroCount));
    _ToggleFullBarracksButEfx(anyUpgrade);

    if (detailHero && GetRosterHeroIndex(detailHero->Id()) >= 0)
        mDetail->Init(*detailHero, true);
}

void BarracksPanel::_UpdateHero(RosterHero& hero, const UIElement& cell, bool isTeam)
{
    const UIElement face = FaceOf(hero, cell);
    for (const UIElement& side : {cell["BG"], cell.Optional("Locked")})
        side.Show(side.GetNode() == face.GetNode());
    if (!face)
        return;

    ShowPortrait(hero, face);
    if (isTeam)
        face["But"].Get<UIHoldButDrag>()->SetFunc(Guard(this, &BarracksPanel::_OnTeamHeroImageBut), Ref(&hero));
    else
        face["But"].Get<UIHoldBut>()->SetFunc(Guard(this, &BarracksPanel::_OnRosterHeroImageBut), Ref(&hero));

    if (hero.IsUnlocked())
        _DrawUnlockedFace(hero, face);
    else
        _DrawLockedFace(hero, face);
}

void BarracksPanel::_DrawUnlockedFace(RosterHero& hero, const UIElement& face)
{
    const bool hasNextStar = hero.StarLevel() < std::ssize(GameValues::self->GetStarLevelCosts());
    face["StarImage"].SetSprite(StarLevelSprite(hero.StarLevel()));
    face["Notification"].Show(hero.CanBuildItem());
    face["UnlockNotif"].Show(hasNextStar && hero.SoulStones() >= hero.CalcSoulstonesNeeded());
    if (const UIElement newText = face.Optional("NewText"); newText && !std::exchange(Account().mStoreOpened, true))
        newText.Show();
    face["Level"].SetText(std::to_string(hero.Level()));
    _TeamUpdateCostBut(face["CostButBG/CostBut"], hero);
}

void BarracksPanel::_DrawLockedFace(RosterHero& hero, const UIElement& face)
{
    const int stones = hero.SoulStones();
    const int needed = hero.CalcSoulstonesNeeded();
    face["BarBG/Image"].SetFill(static_cast<float>(stones) / static_cast<float>(needed));
    face["BarBG/Text"].SetText(Format("{0}/{1}", stones, needed));
    face["CostButBG/CostBut/Text"].SetText(Tr(Str::Barracks_Unlock_Hero));

    const auto but = face["CostButBG/CostBut"].Get<UIBut>();
    const bool lessonAllows = !TeachingMomentsManager::self->IsExecuting() || hero.Id() == Account().SixthHeroId();
    but->SetInteractable(stones >= needed && lessonAllows);
    but->SetFunc(Guard(this, &BarracksPanel::_OnHeroUnlockBut), Ref(&hero));
    but->SetDisabledFunc([missing = needed - stones, name = hero.DisplayName()](UIBut&, bool) {
        // With enough stones the button is only waiting, for the server or for a lesson.
        if (missing > 0)
            ShowAcquireMore(missing, name);
    });
}

void BarracksPanel::_OnHeroUnlockBut(UIBut& button, bool /*isDown*/)
{
    // Locked first: a purchase that fails at once redraws the cell, and that redraw must have the last word.
    button.SetInteractable(false);
    LocalRoster().SpendSoulstones(button.UserData<Ref<RosterHero>>().Get());
}

void BarracksPanel::SSPurchaseDone(RosterHero* hero)
{
    _TeamUpdateHero(hero);
    _RosterUpdate(nullptr);
    _TotalHeroLevelsUpdate();
    TotalPowerUpdate();
    mDetail->StatsUpdate();
    if (mDetail->IsOpen())
        mDetail->AbilitesUpdate();
}

void BarracksPanel::HeroPortraitLoaded(RosterHero* hero)
{
    if (!hero || !hero->GetPortrait())
        return;
    const int teamSlot = LocalRoster().GetSelectedTeam()->FindHeroIndex(hero->Values().Name);
    const UIElement cell = teamSlot >= 0 ? mTeamGLG[teamSlot] : UIElement(GetRosterHeroUI(hero->Id()));
    FaceOf(*hero, cell)["Mask/Image"].SetSprite(hero->GetPortrait());
}

void BarracksPanel::RosterSetSwappingState(bool isSwapping)
{
    for (const UIElement& cell : mRosterRTs)
        cell["SwapObj"].Show(isSwapping);
}

void BarracksPanel::_AddToTeam(RosterHero& hero)
{
    LocalRoster().GetSelectedTeam()->AddHero(&hero);
    mTeamDetailHero = &hero;
    _TeamUpdate();
    _RosterUpdate(nullptr);
}

int BarracksPanel::GetRosterHeroIndex(int heroId) const
{
    const auto found =
        std::ranges::find_if(mSortedHeroes, [heroId](const auto& hero) { return hero && hero->Id() == heroId; });
    const auto index = found - mSortedHeroes.begin();
    // The last cell is never handed out.
    return found == mSortedHeroes.end() || index >= std::ssize(mRosterRTs) - 1 ? -1 : static_cast<int>(index);
}

Ref<Node> BarracksPanel::GetRosterHeroUI(int heroId) const
{
    const int index = GetRosterHeroIndex(heroId);
    return index < 0 ? nullptr : mRosterRTs[static_cast<std::size_t>(index)].GetNode();
}
