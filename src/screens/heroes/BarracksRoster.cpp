/*
 * Fills the roster tab with one cell per hero and redraws it whenever heroes, stones or the team
 * change. _RosterInit copies the cells from a hidden template; _RosterUpdate then sorts the
 * heroes, matches sorted entry i to cell i and passes each hero that is not in the selected team
 * to _UpdateHero, which shows its locked or unlocked face. The team slots are drawn by that same
 * _UpdateHero. Since sorting moves heroes between cells, each draw must undo what the previous
 * hero left in the cell. mRosterHeroToUI remembers the last layout, so that a portrait loaded
 * later finds its cell.
 */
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
int RosterRank(const RosterHero& hero)
{
    // Being unlocked is tested first, so an unlocked hero ranks 1 whatever CanUpgrade would say;
    // rank 0 is for locked heroes alone.
    return hero.IsUnlocked() ? 1 : hero.CanUpgrade() ? 0 : 2;
}

void FitColumns(GridGroup& grid)
{
    const float width = grid.RT().Width();
    const float gap = width / 120;
    // Five cells share the width with six gaps, four between them and one at each side. A width of
    // 1200 gives a gap of 10 and cells of (1200 - 60) / 5 = 228.
    const float cellWidth = (width - (kColumns + 1) * gap) / kColumns;

    Margins padding = grid.Padding();
    // The side padding is cut to a whole number while the spacing keeps its fraction. Cutting only
    // makes it smaller, so the five columns still fit: a gap of 8.33 gives a padding of 8.
    padding.left = padding.right = std::trunc(gap);
    grid.SetPadding(padding);
    grid.SetSpacing({gap, 15});
    // Both sides are scaled by the same factor to keep the cell's proportions: a 120 by 150 cell
    // widened to 228 becomes 285 high. The template size must have a width other than zero.
    grid.SetCellSize(grid.CellSize() * (cellWidth / grid.CellSize().x));
}

void ShowPortrait(RosterHero& hero, const UIElement& face)
{
    if (hero.Values().ImageName.empty())
        return;
    if (hero.GetPortrait())
        face["Mask/Image"].SetSprite(hero.GetPortrait());
    else
        LocalRoster().LoadPortrait(&hero);
}

UIElement FaceOf(const RosterHero& hero, const UIElement& cell)
{
    // A cell need not have a Locked child, so the result can be empty for a locked hero and has to
    // be tested.
    return hero.IsUnlocked() ? cell["BG"] : cell.Optional("Locked");
}

/// The grey of an element's image; none without one.
float MaterialOf(const UIElement& element)
{
    const auto image = element.Get<Image>();
    return image ? image->Grey() : 0;
}

void SetMaterial(const UIElement& element, float material)
{
    if (const auto image = element.Get<Image>())
        image->SetGrey(material);
}

void ShowAcquireMore(int missing, const std::string& heroName)
{
    if (const auto popup = UIPopup::Load("Error", UIPopup::kPopupType::Error))
        popup->SetText(Tr(Str::Barracks_AcquireMore, missing, heroName), "Text");
}

} // namespace

void BarracksPanel::_RosterInit()
{
    mRosterScrollRT = mRosterTabRT["Scroll"];
    mRosterContentRT = mRosterScrollRT["Viewport/Content"];
    mRosterBaseRT = mRosterContentRT["0"];
    mRosterBaseRT.Hide();
    FitColumns(*mRosterContentRT.Get<GridGroup>());
    // Both greys are read from the template, which is never drawn on. The cells lose theirs when
    // an unlocked hero is drawn, and these values put it back for a locked one.
    mGreyMat = MaterialOf(mRosterBaseRT["BG"]);
    mGreyMaskMat = MaterialOf(mRosterBaseRT["BG/Mask/Image"]);

    mRosterRTs.clear();
    for (int index = 0; index < LocalRoster().HeroCount(); ++index)
        mRosterRTs.push_back(mRosterBaseRT.Copy(std::to_string(index), mRosterContentRT));
    for (const UIElement& cell : mRosterRTs)
        cell.Hide();
    // Needs the cells, the template greys and the content node from above, so it comes last.
    _RosterUpdate(nullptr);
}

bool BarracksPanel::RosterOrder(const RosterHero& a, const RosterHero& b)
{
    const int rankA = RosterRank(a);
    // Rank decides before name: a locked hero Z that is ready to be unlocked stands before an
    // unlocked hero A, and A before B within one rank.
    const int rankB = RosterRank(b);
    // Heroes ready to be unlocked are ordered by name as well, so that a redraw does not reshuffle them.
    return rankA != rankB ? rankA < rankB : TextLess(a.Values().Name, b.Values().Name);
}

void BarracksPanel::_SortRosterHeroList()
{
    // The sort works on a local list, so the order of the account's own roster is not touched.
    std::vector<RosterHero*> heroes = LocalRoster().RosterHeroList();
    std::ranges::sort(heroes, [](const RosterHero* a, const RosterHero* b) { return RosterOrder(*a, *b); });
    mSortedHeroes.assign(heroes.begin(), heroes.end());
}

void BarracksPanel::_RosterUpdate(RosterHero* detailHero)
{
    // The cells are empty before _RosterInit and after _RosterClear, and both make a redraw a
    // harmless no-op.
    if (mRosterRTs.empty() || IsDestroyed())
        return;
    // Set before the loop, which compares each listed hero with it to open the details. Passing
    // null thus forgets the roster hero in detail.
    mRosterDetailHero = detailHero;
    mRosterHeroToUI.clear();
    // Sorted again on each redraw, since an unlock or new stones can change a hero's rank. The old
    // hero-to-cell map is dropped for the same reason.
    _SortRosterHeroList();

    const RosterTeam& team = *LocalRoster().GetSelectedTeam();
    const int listed = static_cast<int>(mSortedHeroes.size());
    int unlocked = 0;
    bool anyUpgrade = false;
    for (int index = 0; index < listed; ++index) {
        RosterHero& hero = *mSortedHeroes[static_cast<std::size_t>(index)];
        unlocked += hero.IsUnlocked();
        if (const UIElement cell =
                index < std::ssize(mRosterRTs) ? mRosterRTs[static_cast<std::size_t>(index)] : UIElement()) {
            // A hero of the selected team keeps its place in the list but its cell is hidden. If
            // entry 2 is in the team, cell 2 is hidden and entry 3 still uses cell 3, so indexes
            // never shift. The continue also skips the details check, so a team hero passed as
            // detailHero opens nothing here.
            if (team.FindHeroIndex(hero.Values().Name) >= 0) {
                cell.Hide();
                continue;
            }
            mRosterHeroToUI[&hero] = index;
            cell.Show();
            cell->SetName(std::to_string(index));
            // The drop target carries the hero's id, which TeamDropReplace takes as dropSlot when
            // a team hero is dragged onto the roster.
            if (const auto dropTarget = cell.Optional("SwapObj").Get<RosterSlotUI>())
                dropTarget->SetID(hero.Id());
            _UpdateHero(hero, cell, false);
            anyUpgrade |= hero.CanUpgrade();
        }
        if (mRoot) {
            mStatsRT["Header/UnlockedNum"].SetText(
                Format("{0}/{1}", unlocked + Roster::kTeamHeroCount, listed + Roster::kTeamHeroCount));
        }
        if (&hero == mRosterDetailHero.Get())
            mDetail->Init(hero, true);
    }
    // Kept apart from the rule that cells past the list keep what they showed: a list that has shrunk would leave its
    // last cells showing heroes that have gone to the team.
    for (std::size_t index = mSortedHeroes.size(); index < mRosterRTs.size(); ++index)
        mRosterRTs[index].Hide();
    _ToggleFullBarracksButEfx(anyUpgrade);
}

void BarracksPanel::_UpdateHero(RosterHero& hero, const UIElement& cell, bool isTeam)
{
    const UIElement face = FaceOf(hero, cell);
    // Shows the side that is the chosen face and hides the other. Without a face for a locked hero
    // BG is hidden too, and nothing more is drawn.
    for (const UIElement& side : {cell["BG"], cell.Optional("Locked")})
        side.Show(side.GetNode() == face.GetNode());
    if (!face)
        return;

    ShowPortrait(hero, face);
    // Team and roster cells have different button types and handlers. The datum must be a
    // Ref<RosterHero> in both, as the handlers and _StartDrag ask for that type.
    if (isTeam)
        face["But"].Get<UIHoldButDrag>()->SetFunc(Guard(this, &BarracksPanel::_OnTeamHeroImageBut), Ref(&hero));
    else
        face["But"].Get<UIHoldBut>()->SetFunc(Guard(this, &BarracksPanel::_OnRosterHeroImageBut), Ref(&hero));

    if (hero.IsUnlocked()) {
        _DrawUnlockedFace(hero, face);
        return;
    }
    // The unlocked face is hidden behind the locked one, but it is greyed all the same, as the template's own is.
    const UIElement unlockedFace = cell["BG"];
    if (const auto stars = unlockedFace["StarImage"].Get<Image>())
        stars->SetEnabled(false);
    SetMaterial(unlockedFace, mGreyMat);
    SetMaterial(unlockedFace["Mask/Image"], mGreyMaskMat);
    _DrawLockedFace(hero, face);
}

void BarracksPanel::_DrawUnlockedFace(RosterHero& hero, const UIElement& face)
{
    // The cost table has one entry per star step: with five entries a hero at level 4 can still
    // gain a star and one at level 5 cannot. Testing this first keeps CalcSoulstonesNeeded from
    // being asked for a step past the table.
    const bool hasNextStar = hero.StarLevel() < std::ssize(GameValues::self->GetStarLevelCosts());
    const UIElement stars = face["StarImage"];
    stars.SetSprite(StarLevelSprite(hero.StarLevel()));
    // Undoes the disabling done when a locked hero was drawn in this cell.
    if (const auto image = stars.Get<Image>())
        image->SetEnabled(true);
    SetMaterial(face, 0);
    SetMaterial(face["Mask/Image"], mMaskMat);
    face["Notification"].Show(hero.CanBuildItem());
    face["UnlockNotif"].Show(hasNextStar && hero.SoulStones() >= hero.CalcSoulstonesNeeded());
    // The flag is tested and set in one step, so the text comes up on one face only. A face
    // without NewText does not use up the flag, because the exchange is then never reached.
    if (const UIElement newText = face.Optional("NewText"); newText && !std::exchange(Account().mStoreOpened, true))
        newText.Show();
    face["Level"].SetText(std::to_string(hero.Level()));
    _TeamUpdateCostBut(face["CostButBG/CostBut"], hero);
}

void BarracksPanel::_DrawLockedFace(RosterHero& hero, const UIElement& face)
{
    const int stones = hero.SoulStones();
    const int needed = hero.CalcSoulstonesNeeded();
    // With 30 stones of 50 the bar is filled to 0.6, and the disabled button below reports 20
    // missing. The need must be above zero.
    face["BarBG/Image"].SetFill(static_cast<float>(stones) / static_cast<float>(needed));
    face["BarBG/Text"].SetText(Format("{0}/{1}", stones, needed));
    face["CostButBG/CostBut/Text"].SetText(Tr(Str::Barracks_Unlock_Hero));

    const auto but = face["CostButBG/CostBut"].Get<UIBut>();
    const bool lessonAllows = !TeachingMomentsManager::self->IsExecuting() || hero.Id() == Account().SixthHeroId();
    // While a lesson runs, only the hero whose id is SixthHeroId can be unlocked, however many
    // stones the others have.
    but->SetInteractable(stones >= needed && lessonAllows);
    but->SetFunc(Guard(this, &BarracksPanel::_OnHeroUnlockBut), Ref(&hero));
    // The missing count and the name are copied into the handler, so they stay as they were at
    // this draw until the next one.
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
    // The whole roster is redrawn, not one cell, because an unlock moves the hero from rank 0 to
    // rank 1 and shifts its neighbours.
    _RosterUpdate(nullptr);
    _TotalHeroLevelsUpdate();
    TotalPowerUpdate();
    mDetail->StatsUpdate();
    mDetail->AbilitesUpdate();
}

void BarracksPanel::HeroPortraitLoaded(RosterHero* hero)
{
    if (!hero || !hero->GetPortrait())
        return;
    // Kept beyond the roster's own cells: a team slot would otherwise show the portrait of the hero it held before.
    if (const int slot = LocalRoster().GetSelectedTeam()->FindHeroIndex(hero->Values().Name); slot >= 0) {
        FaceOf(*hero, mTeamGLG[slot])["Mask/Image"].SetSprite(hero->GetPortrait());
        return;
    }
    const auto found = mRosterHeroToUI.find(hero);
    if (found == mRosterHeroToUI.end() || found->second >= std::ssize(mRosterRTs))
        return;
    // The template's cell shows its portrait in the face that is up.
    FaceOf(*hero, mRosterRTs[static_cast<std::size_t>(found->second)])["Mask/Image"].SetSprite(hero->GetPortrait());
}

void BarracksPanel::RosterSetSwappingState(bool isSwapping)
{
    for (const UIElement& cell : mRosterRTs)
        cell["SwapObj"].Show(isSwapping);
}

void BarracksPanel::_AddToTeam(RosterHero& hero)
{
    LocalRoster().GetSelectedTeam()->AddHero(&hero);
    // Set before _TeamUpdate, which opens the details of the slot whose hero matches. The roster
    // is redrawn after AddHero so that the newcomer's cell is hidden.
    mTeamDetailHero = &hero;
    _TeamUpdate();
    _RosterUpdate(nullptr);
}

void BarracksPanel::_RosterClear()
{
    for (const UIElement& cell : mRosterRTs)
        cell.Destroy();
    mRosterRTs.clear();
    mRosterHeroToUI.clear();
    if (mRosterDetailHero) {
        mDetail->Clear();
        mRosterDetailHero = nullptr;
    }
}

int BarracksPanel::GetRosterHeroIndex(int heroId) const
{
    const auto found =
        std::ranges::find_if(mSortedHeroes, [heroId](const auto& hero) { return hero && hero->Id() == heroId; });
    // The position in the sorted list is also the cell's index. With 10 cells, 0 to 8 are returned
    // and 9 gives -1. With no cells the signed limit is -1, so each hero is refused; an unsigned
    // size would wrap round instead.
    const auto index = found - mSortedHeroes.begin();
    // The last cell is never handed out: this is the lessons' lookup, which counts the template among the cells.
    return found == mSortedHeroes.end() || index >= std::ssize(mRosterRTs) - 1 ? -1 : static_cast<int>(index);
}

Ref<Node> BarracksPanel::GetRosterHeroUI(int heroId) const
{
    const int index = GetRosterHeroIndex(heroId);
    return index < 0 ? nullptr : mRosterRTs[static_cast<std::size_t>(index)].GetNode();
}
