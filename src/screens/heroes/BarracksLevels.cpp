/*
 * Handles the level-up side of the barracks: the multiplier, the prices on the cost buttons, the
 * purchases and the spending of all gold. A button's price and its enabled state come from the
 * same calculation, and pressing or holding it buys levels for the hero bound to it. BuyLevelsDone
 * then refreshes the team, the roster, the totals and the detail box.
 */
#include "screens/heroes/BarracksPanel.h"

#include "screens/ScreenCommon.h"
#include "screens/heroes/DetailBox.h"
#include "screens/heroes/SpendPlan.h"

using namespace Screens;

namespace {

constexpr std::array kMultipliers{1, 10, 25, 100};

} // namespace

double BarracksPanel::LevelsPrice(const RosterHero& hero, int count)
{
    // What a press pays: as many of the levels as the gold covers, or else the next one, which it cannot pay.
    double price = 0;
    // With 350 gold and next levels costing 100, 110, 120 and 130, a count of 10 gives 330 for
    // three levels. With 90 gold no level fits, so the price becomes 100, which is above the gold
    // and leaves the button unaffordable.
    if (LocalPlayer().CalcLevelUps(&hero, count, price) == 0)
        price = hero.LevelCost();
    return price;
}

int BarracksPanel::_Multiplier() const
{
    return kMultipliers[mMultiplierIndex];
}

int BarracksPanel::_DetailLevelCount() const
{
    // While a hero's detail is open, a press buys a single level whatever the multiplier says.
    return mRosterDetailHero ? 1 : _Multiplier();
}

void BarracksPanel::_OnMultiplierBut()
{
    // Wraps from the last entry to the first: index 3 gives 4 % 4 = 0, so 100 is followed by 1.
    // The index must stay within the array, as _Multiplier reads it unchecked.
    mMultiplierIndex = (mMultiplierIndex + 1) % kMultipliers.size();
    _UpdateMultiText();
    TeamUpdateCostButs();
    _RosterUpdate(nullptr);
}

void BarracksPanel::_UpdateMultiText()
{
    mStatsRT["MultiplierBG/ButBG/Multiplier/Text"].SetText(Tr(Str::Inventory_Multiplier, _Multiplier()));
}

void BarracksPanel::_BindCostBut(const UIElement& costBut, RosterHero& hero)
{
    const auto but = costBut.Get<UIHoldBut>();
    but->SetHoldWaitTime(kLevelUpRepeatSeconds);
    but->SetFunc(Guard(this, &BarracksPanel::_OnHeroCostBut), Ref(&hero));
}

void BarracksPanel::_TeamUpdateCostBut(const UIElement& costBut, RosterHero& hero)
{
    if (!costBut)
        return;
    // Bound again on each refresh, because a cell can come to stand for another hero when the team
    // or the sorting changes.
    _BindCostBut(costBut, hero);

    const double price = LevelsPrice(hero, _Multiplier());
    costBut["LvlUp"].SetText(Tr(Str::Game_LevelUp));
    costBut["Text"].SetText(hero.IsUnlocked() ? GoldText(price) : Tr(Str::Barracks_Unlock_Hero));
    // A locked hero's button shows the unlock text and is never marked affordable, even if the
    // gold would cover the price.
    SetAffordable(costBut, hero.IsUnlocked() && price <= LocalPlayer().Gold());
}

void BarracksPanel::TeamUpdateCostButs()
{
    const RosterTeam& team = *LocalRoster().GetSelectedTeam();
    for (int index = 0; index < team.HeroCount(); ++index) {
        // Team slots may be empty and are skipped.
        if (RosterHero* hero = team.GetHero(index)) {
            mTeamGLG[index]["BG/Level"].SetText(std::to_string(hero->Level()));
            _TeamUpdateCostBut(mTeamGLG[index]["BG/CostButBG/CostBut"], *hero);
        }
    }
    mDetail->CostButUpdate();
}

void BarracksPanel::RosterUpdateCostButs()
{
    // Nothing before the cells exist, nor after they are gone.
    for (std::size_t index = 0; index < std::min(mSortedHeroes.size(), mRosterRTs.size()); ++index) {
        if (const auto& hero = mSortedHeroes[index]; hero && hero->IsUnlocked())
            _TeamUpdateCostBut(mRosterRTs[index]["BG/CostButBG/CostBut"], *hero);
    }
}

void BarracksPanel::_OnHeroCostBut(UIHoldBut& but, HoldBut::kState state)
{
    // The type must match the Ref that _BindCostBut stored with the button.
    const auto hero = but.UserData<Ref<RosterHero>>();
    // Both the first press and each hold repeat buy levels; other states, such as a release, do
    // nothing.
    if (!hero || (state != HoldBut::kState::Down && state != HoldBut::kState::Hold))
        return;
    PlayLevelUpEffect(UIElement(&but.GetNode()));
    BuyLevels(*hero, _DetailLevelCount());
}

void BarracksPanel::BuyLevelsDone(int heroId, int)
{
    _TeamUpdateHero(LocalRoster().FindHero(heroId));
    _RosterUpdate(mRosterDetailHero.Get());
    _TotalHeroLevelsUpdate();
    TotalPowerUpdate();
    mDetail->StatsUpdate();
    mDetail->StatisticsUpdate();
}

void BarracksPanel::_SpendAllGold()
{
    const auto wait = UIPopup::Load("Wait", UIPopup::kPopupType::Menu);

    const RosterTeam& team = *LocalRoster().GetSelectedTeam();
    // Sorts by level, then team members first, as false sorts before true, then by id. At level 5,
    // a team hero with id 9 comes before a reserve with id 3, and both come after any hero at
    // level 4.
    std::ranges::sort(LocalRoster().UnlockedHeroes(), {}, [&team](const RosterHero* hero) {
        return std::tuple(hero->Level(), !team.HasHero(hero->Id()), hero->Id());
    });
    // A copy, so that the plan's hero indexes keep pointing at the same heroes as levels does,
    // even if the roster's own list changes during the purchases.
    const std::vector<RosterHero*> heroes = LocalRoster().UnlockedHeroes();
    std::vector<int> levels;
    std::ranges::transform(heroes, std::back_inserter(levels), &RosterHero::Level);

    const auto price = [&heroes](std::size_t hero, int level) { return heroes[hero]->CalcNextLevelCost(level); };
    // Lives until the end of the function and so spans all the purchases below.
    const Roster::BonusNoticeBatch oneToast(LocalRoster());
    // The plan is made once, from the gold and levels held before the first purchase; the loop
    // does not plan again as gold is spent.
    for (const PlannedLevels& entry : PlanSpending(levels, LocalPlayer().Gold(), price))
        BuyLevels(*heroes[entry.hero], entry.count);

    if (wait)
        wait->Destruct();
}
