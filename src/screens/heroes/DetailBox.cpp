/*
 * Draws the page for one hero and turns presses on it into calls on the panel and the roster; the
 * gear section is handled by the same class in DetailBoxGear.cpp. Init stores the hero, starts
 * loading its bundles and draws each section. Text that needs just the hero appears at once, while
 * the portrait and the ability details wait until _OnBundle sets mData. The sections share mHero
 * and read it afresh at each redraw. Clear drops mHero, and a late bundle reply compares its own
 * hero with it before touching the page.
 */
#include "screens/heroes/DetailBox.h"

#include "app/LogManager.h"
#include "battle/units/Numeric.h"
#include "battle/units/UnitContent.h"
#include "battle/units/UnitData.h"
#include "content/FileMan.h"
#include "content/design/ItemValues.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "screens/ScreenCommon.h"
#include "screens/heroes/GearTexts.h"
#include "ui/GfxSpriteAnimGroup.h"
#include "ui/buttons/UIBut.h"
#include "ui/tweens/AnimateImage.h"

using namespace Screens;

namespace {

using Stat = RosterHero::kStat;
using StatColumn = std::array<Stat, 6>;

// Rows are filled in array order, so moving an entry moves its line on the page.
constexpr StatColumn kLeft{Stat::PassiveDamage, Stat::TapDamage,   Stat::Health,
                           Stat::HealthRegen,   Stat::DodgeRating, Stat::TeamDodge};
constexpr StatColumn kRight{Stat::MagicResistRating, Stat::PhysicalResistRating, Stat::ActiveGoldDrop,
                            Stat::GoldFromIdle,      Stat::TeamPassiveDamage,    Stat::TeamTap};
constexpr int kTalents = 5;
constexpr float kPortraitFPS = 12;
constexpr float kUnselectedAbilityWidth = 0.75f;

// The first five cases print a value the hero works out itself. The others multiply the hero's own
// bonus by a roster-wide bonus from total hero levels, so 1.5 and 2 print as 3. A stat without a
// case prints "0".
std::string _StatStringFormatter(const RosterHero& hero, Stat stat)
{
    using Bonus = Roster::kBonus;
    const auto multiplier = [&](Bonus bonus) {
        return Numeric::Format(hero.GetStatBonus(stat) * LocalRoster().GetTotalHeroLevelsBonus(bonus));
    };
    switch (stat) {
    case Stat::PassiveDamage: return Numeric::Format(hero.AutoDPS());
    case Stat::TapDamage: return Numeric::Format(hero.TapDamage());
    case Stat::Health: return Numeric::Format(hero.Health());
    case Stat::HealthRegen: return Numeric::Format(hero.HealthRegen());
    case Stat::DodgeRating: return Numeric::Format(hero.DodgeRating());
    case Stat::GoldFromIdle: return multiplier(Bonus::OfflineExp);
    case Stat::PhysicalResistRating: return multiplier(Bonus::PhysicalResist);
    case Stat::MagicResistRating: return multiplier(Bonus::MagicResist);
    case Stat::ActiveGoldDrop: return multiplier(Bonus::OnlineExp);
    case Stat::TeamPassiveDamage: return multiplier(Bonus::TeamPassive);
    case Stat::TeamTap: return multiplier(Bonus::TeamTap);
    case Stat::TeamDodge: return multiplier(Bonus::TeamDodge);
    default: return "0";
    }
}

void FillStatColumn(const UIElement& table, const std::string& side, const StatColumn& stats, const RosterHero& hero)
{
    int row = 0;
    for (const Stat stat : stats) {
        table[side + "InfoNames"][row].SetText(StatName(stat));
        // The row advances here, after the name line has used it, so the value must stay second or
        // names and values drift apart.
        table[side + "InfoValues"][row++].SetText(_StatStringFormatter(hero, stat));
    }
}

std::string AbilityText(const char* kind, const RosterHero& hero, int slot)
{
    // Slots count from 0 but the keys count star levels from 1: "Name", hero 7 and slot 2 give
    // AbilityName_Hero7_StarLevel3.
    return Tag("Ability{0}_Hero{1}_StarLevel{2}", kind, hero.Id(), slot + 1);
}

void FillTalentCard(const UIElement& card, int talent, const RosterHero& hero)
{
    // Doubles with each talent: 40, 80, 160, 320 and 640 for talents 1 to 5. The talent must be at
    // least 1, as a negative shift is undefined.
    const int bonus = 40 << (talent - 1);
    card["Stars"].SetSprite(StarLevelSprite(talent));
    // Talents 1 to 5 name gearsets 4 to 8.
    card["Item"].SetText(Format("{0} {1}", Tr(Str::Gearset), talent + 3));
    card["Hero"].SetText(Tr(Str::Talent_Requirements));
    card["StatBoosts/AllStats"].SetText(Format("+{0}% {1}", bonus, Tr(Str::Talent_All)));
    card["StatBoosts/TalentStat"].SetText(Format("+{0}% {1}", bonus, Tag("Talent_Stat{0}", hero.Values().TraitStatId)));

    // With a highest talent of 2, cards 1 and 2 are open and cards 3 to 5 show their locks.
    const bool locked = talent > hero.HighestTalent();
    card["Lock"].Show(locked);
    card["StatBoosts/Locked"].Show(locked);
    if (!locked)
        return;
    // Locked cards have returned by now, so it is the talents already gained that fade, which
    // keeps the eye on those still to be earned.
    card["Stars"].SetAlpha(0.1f);
    for (const char* text : {"Item", "Hero", "StatBoosts/AllStats", "StatBoosts/TalentStat"})
        card[text].SetAlpha(0.5f);
}

} // namespace

// The section elements are looked up through mRT, so mRT must stay declared before them in the
// class: members are initialised in declaration order.
BarracksPanel::DetailBox::DetailBox(BarracksPanel& panel, const UIElement& detailRT)
    : mPanel(panel), mRT(detailRT), mStatsRT(mRT["Stats"]), mAbilitiesRT(mRT["Skills/Abilities"]),
      mInventoryRT(mRT["Items/Inventory"])
{
    mStatsRT["Header/Text"].SetText(Tr(Str::Barracks_Stats));
    mStatsRT["HeroBG/CostBG/CostBut/LvlText"].SetText(Tr(Str::Barracks_LvlUp));
    mStatsRT["Values/Levels/BarText"].SetText(Tr(Str::Barracks_HFrags));
    mRT["Skills/Header/Text"].SetText(Tr(Str::Barracks_Skills));
    mRT["Items/Header/Text"].SetText(Tr(Str::Barracks_Items));
    mRT["Items/Header/BuyGearsetBG/BuyGearsetBut/Text"].SetText(Tr(Str::Barracks_BuySet));

    // These handlers read the current state when pressed, so binding them once is enough. The
    // cost, star and promote buttons are bound again later because their handlers belong to a
    // particular hero or set of slots.
    mStatsRT["Header/ButBG/But"].OnClick(Guard(this, &DetailBox::_MakeTalentsPopup));
    mInventoryRT["NextBut"].OnClick(Guard(this, [this] { _TurnPage(1); }));
    mInventoryRT["PrevBut"].OnClick(Guard(this, [this] { _TurnPage(-1); }));
    for (int slot = 0; slot < kAbilitySlots; ++slot)
        mAbilitiesRT["VLG"][slot].OnClick(Guard(this, [this, slot] { _SelectAbility(slot); }));
    for (int slot = 0; slot < RosterHero::kGearSlots; ++slot)
        mInventoryRT["GLG"][slot].OnClick(Guard(this, [this, slot] { _OnItemBut(slot); }));
}

// Calling this again for the hero already shown keeps its loaded data and portrait, but goes back
// to the first ability and to the hero's own gear page.
void BarracksPanel::DetailBox::Init(RosterHero& hero, bool isRoster)
{
    // Must be worked out before mHero is overwritten, or each hero would look like the old one and
    // no portrait would load.
    const bool isNewHero = mHero.Get() != &hero;
    mHero = &hero;
    mIsRoster = isRoster;
    mTopGearTier = ItemValues::self->GetGearsetTierCount(hero.Values());
    // Opens at the tier the hero is working on, capped at the last designed one: tier 9 with 8
    // designed tiers opens page 8.
    mInvPage = std::min(mTopGearTier, hero.GearsetTier());

    mRT.Show();
    if (isNewHero)
        _LoadPortrait();
    mPanel._BindCostBut(mStatsRT["HeroBG/CostBG/CostBut"], hero);
    // Follows _LoadPortrait, which may already have set mData for a packaged unit. Otherwise the
    // ability panel stays hidden until the bundle arrives.
    _SelectAbility(0);
    mPanel.DetailDisplayRefresh(true, hero.DisplayName());
    HeroDetailOpened.Raise();
    _Update();
}

void BarracksPanel::DetailBox::Clear()
{
    mRT.Hide();
    if (const UIElement figure = mStatsRT.Optional("HeroBG/Image"))
        figure.Hide();
    else
        Log::Warning("CANT FIND HERO IMG");
    // From here IsOpen is false and _Shows rejects replies for the old hero. mIsPromoting is left
    // alone, because the pending reply resets it.
    mHero = nullptr;
    mData = nullptr;
    mPanel._StopReplacing();
    mPanel.DetailDisplayRefresh(false, "");
}

float BarracksPanel::DetailBox::DetailHeight() const
{
    return mRT.Get<RectTransform>()->Height();
}

void BarracksPanel::DetailBox::_LoadPortrait()
{
    // Dropping the old data and hiding the old figure first keeps the previous hero's abilities
    // and picture from standing under the new name while bundles load.
    mData = nullptr;
    mStatsRT["HeroBG/Image"].Hide();

    const std::string name = Format("Hero{0}", mHero->Id());
    if (UnitContent::OfHero(name).IsPackaged()) {
        _OnBundle(name);
        return;
    }

    // By the time the bundles arrive the box may be gone, or show somebody else.
    const auto onBundle = Guard(this, [this, name, hero = mHero](FileMan::Bundle&) {
        if (_Shows(hero))
            _OnBundle(name);
    });
    // The two bundles load one after the other, animations first, so _OnBundle runs when both
    // requests have been answered and can look in either folder.
    FileMan::self->LoadBundle(name + "_anim",
                              [name, onBundle](FileMan::Bundle&) { FileMan::self->LoadBundle(name, onBundle); });
}

void BarracksPanel::DetailBox::_OnBundle(const std::string& unit)
{
    const std::string folder = "Bundles/Units/Heroes/" + unit;
    mData = Resources::TryLoad<UnitData>(folder + "/Data");
    if (!mData) {
        LOG_ERROR(UI, "BarracksPanel.DetailBox::_OnBundle: no hero data in {0}/\n", folder);
        return;
    }
    // The ability text needs the unit data alone, so it is drawn before the animation checks
    // below, which may return early and leave the portrait hidden.
    _DisplayAbilityInfo();

    const auto animations = Resources::TryLoad<GfxSpriteAnimGroup>(folder + "_anim/AnimsF");
    const auto idle = animations ? animations->Find("Idle") : nullptr;
    if (!idle || idle->m_Frames.empty())
        return;

    const UIElement figure = mStatsRT["HeroBG/Image"];
    figure.Show();
    const auto player = figure.Get<AnimateImage>();
    player->SetSprites(idle->GetSprites());
    player->SetFPS(kPortraitFPS);
    player->Play();
    // Scale and offset come from the unit's data, so they have to be set again for each hero; the
    // figure element is shared.
    figure->SetLocalScale(Vec3(mData->m_PortraitScaleModifier));
    figure.Get<RectTransform>()->SetAnchoredPosition({mData->m_PortraitXOffset, mData->m_PortraitYOffset});
}

void BarracksPanel::DetailBox::_Update()
{
    if (!mHero) {
        Log::Warning("Can't update details no mHero");
        return;
    }
    StatsUpdate();
    StatisticsUpdate();
    AbilitesUpdate();
    _InventoryUpdate();
}

void BarracksPanel::DetailBox::StatsUpdate()
{
    // _SoulstonesUpdate uses mHero without a test of its own and relies on this one.
    if (!mHero || !mStatsRT)
        return;
    mStatsRT["HeroBG/Level/Fitter/Lvl"].SetText(std::to_string(mHero->Level()));
    mStatsRT["HeroBG/MPLvl"].SetText(Labelled(Tr(Str::Barracks_MPLvl), mHero->HighestLevel()));
    _SoulstonesUpdate();
    mStatsRT["HeroBG/CostBG/CostBut"].Get<UIHoldBut>()->SetInteractable(mHero->IsUnlocked());
    CostButUpdate();
}

void BarracksPanel::DetailBox::CostButUpdate()
{
    if (!mHero)
        return;
    const UIElement costBut = mStatsRT["HeroBG/CostBG/CostBut"];
    // A locked hero has no level to buy, so its button names no price rather than that of the hero shown before.
    if (!mHero->IsUnlocked()) {
        costBut["Text"].SetText("");
        return SetAffordable(costBut, LocalPlayer().Gold() >= mHero->LevelCost());
    }
    // The price covers as many levels as the panel currently asks for, so this must run again when
    // that count or the player's gold changes.
    const double price = LevelsPrice(*mHero, mPanel._DetailLevelCount());
    costBut["Text"].SetText(GoldText(price));
    SetAffordable(costBut, LocalPlayer().Gold() >= price);
}

void BarracksPanel::DetailBox::_SoulstonesUpdate()
{
    const int stones = mHero->SoulStones();
    const int needed = mHero->CalcSoulstonesNeeded();
    // The top star is recognised by a special cost value, not by the star level. That value is no
    // real price, so it must not reach the fill ratio or the "stones/needed" text.
    const bool atTop = needed == RosterHero::kTopStarCost;
    const bool canBuy = !atTop && stones >= needed;

    const UIElement bar = mStatsRT["Values/Levels/BarBG"];
    bar["HeroMask/Hero"].SetSprite(mHero->GetPortrait());
    bar["StarLevel"].SetSprite(StarLevelSprite(mHero->StarLevel()));
    // With 30 stones of 40 needed the bar fills to 0.75 and its text reads 30/40; at 40 the text
    // changes to the star-up or unlock prompt.
    bar["Bar"].SetFill(atTop ? 1 : static_cast<float>(stones) / static_cast<float>(needed));
    if (canBuy)
        bar["Text"].SetText(Tr(mHero->IsUnlocked() ? Str::Barracks_StarUp : Str::Barracks_Unlock_Hero));
    else
        bar["Text"].SetText(atTop ? Tr(Str::Barracks_MaxStar) : Format("{0}/{1}", stones, needed));

    const UIElement but = bar["SSPurchaseBut"];
    but.Show(canBuy);
    // Undoes the disabling done by the click handler below, since the same button serves the next
    // purchase and the next hero.
    but.SetInteractable(true);
    // Keeps its own reference to the hero, so the stones go to the one drawn here. The button is
    // disabled before spending, so a second press cannot spend again until a redraw enables it.
    but.OnClick([but, hero = mHero] {
        but.SetInteractable(false);
        LocalRoster().SpendSoulstones(hero.Get());
    });
}

void BarracksPanel::DetailBox::StatisticsUpdate()
{
    if (!mHero)
        return;
    FillStatColumn(mStatsRT["Values/BG"], "Left", kLeft, *mHero);
    FillStatColumn(mStatsRT["Values/BG"], "Right", kRight, *mHero);
}

// Needs the hero but not mData, so names and locks are right before the bundle arrives. A star
// level of 3 opens slots 0 to 2 and locks 3 and 4.
void BarracksPanel::DetailBox::AbilitesUpdate()
{
    if (!mHero) {
        Log::Warning("Can't update abilities. There's no mHero");
        return;
    }
    if (!mRT || !mAbilitiesRT) {
        Log::Warning("Can't update abilities a RT is missing");
        return;
    }
    for (int slot = 0; slot < kAbilitySlots; ++slot) {
        const UIElement row = mAbilitiesRT["VLG"][slot];
        row["Text"].SetText(AbilityText("Name", *mHero, slot));
        row["Shadow"].Show(slot >= mHero->StarLevel());
        row["Lock"].Show(slot >= mHero->StarLevel());
    }
}

void BarracksPanel::DetailBox::_SelectAbility(int slot)
{
    mSelectedAbility = slot;
    _DisplayAbilityInfo();

    const UIElement list = mAbilitiesRT["VLG"];
    // Widths are taken from the list, not from the rows, so repeated selections do not shrink a
    // row further. In a list 400 wide the chosen row gets 400 and the others 300.
    const float width = list.Get<RectTransform>()->Width();
    for (int index = 0; index < kAbilitySlots; ++index) {
        const auto row = list[index].Get<RectTransform>();
        row->SetSize({index == slot ? width : width * kUnselectedAbilityWidth, row->Height()});
    }
}

void BarracksPanel::DetailBox::_DisplayAbilityInfo()
{
    const UIElement info = mAbilitiesRT["Selected"];
    // Runs both on selection and when the bundle arrives, whichever comes last filling the panel.
    // Without a hero, data or a matching ability the panel is hidden.
    const AbilityRow* ability = mHero && mData ? mData->GetAbility(mSelectedAbility) : nullptr;
    info.Show(ability != nullptr);
    if (!ability)
        return;

    std::string description = AbilityText("Desc", *mHero, mSelectedAbility);
    // The duration line is added only for an effect that exists and lasts longer than 0.
    if (const EffectRow* effect = mData->GetEffectWithId(ability->m_EffectId); effect && effect->m_Duration > 0)
        description +=
            Format("\n<color=#8FFF6CFF>{0}</color>", Labelled(Tr(Str::Barracks_Duration), effect->m_Duration));

    const bool isActive = ability->m_Trigger == AbilityTrigger::OnClick;
    info["Name"].SetText(AbilityText("Name", *mHero, mSelectedAbility));
    info["Active"].SetText(Tr(isActive ? Str::Barracks_Detail_ActiveAbility : Str::Barracks_Detail_PassiveAbility));
    info["Desc"].SetText(description);
    info["Cooldown"].SetText(ability->m_Cooldown > 0 ? Tr(Str::Barracks_Cooldown, ability->m_Cooldown)
                                                     : Tr(Str::Barracks_Detail_NoCooldown));
    // Borrows the sprite already set on the selected row, so the two pictures match.
    info["Star"].SetSprite(mAbilitiesRT["VLG"][mSelectedAbility]["Image"].Get<Image>()->GetSprite());
}

void BarracksPanel::DetailBox::_MakeTalentsPopup() const
{
    if (!mHero) {
        Log::Warning("Can't make talents popup, no mHero");
        return;
    }
    // An open menu popup and a failed load both give null here, and in either case the press does
    // nothing.
    const auto popup = MenuPopupShowing() ? nullptr : UIPopup::Load("Talents", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    popup->SetExitBut("BG/ExitBut");
    const UIElement cardTemplate = popup->Find("BG/BG2/Cards/Scroll/Viewport/Content/0");
    // Starts at 1, not 0, because the talent number feeds the bonus shift and the lock test. Each
    // card is a copy of the template, named star1 to star5.
    for (int talent = 1; talent <= kTalents; ++talent)
        FillTalentCard(cardTemplate.Copy(Format("star{0}", talent)), talent, *mHero);
}

// Acts on release, not on the press down. The hero added is the one attached to the button, which
// need not be the one this box shows.
void BarracksPanel::DetailBox::_OnTopHeroAddToTeamBut(UIBut& but, bool isDown)
{
    if (isDown || _RefuseTeamChange())
        return;
    mPanel._AddToTeam(*but.UserData<Ref<RosterHero>>());
    _Update();
}

void BarracksPanel::DetailBox::_OnTopHeroReplaceHeroBut(UIBut& but, bool isDown)
{
    // The event is raised only if replacing really began; a swap raises none.
    if (!isDown && _BeginReplacing(but, false))
        ReplaceHeroButton_Clicked.Raise();
}

void BarracksPanel::DetailBox::_OnTopHeroSwapHeroBut(UIBut& but, bool isDown)
{
    if (!isDown)
        _BeginReplacing(but, true);
}

// Marks the choice as under way and hands the hero to the panel. Returns false, with nothing
// changed here, when team changes are refused.
bool BarracksPanel::DetailBox::_BeginReplacing(UIBut& but, bool isSwap)
{
    if (_RefuseTeamChange())
        return false;
    but.SetInteractable(false);
    mIsReplacing = true;
    UIElement(&but.GetNode()).Optional("Text").SetText(Tr(isSwap ? Str::Barracks_TapSwap : Str::Barracks_TapReplace));
    RosterHero& hero = *but.UserData<Ref<RosterHero>>();
    if (isSwap)
        mPanel._TeamSwapHero(hero);
    else
        mPanel._TeamReplaceHero(hero);
    return true;
}

void BarracksPanel::DetailBox::_ChangeDetailHero(int step)
{
    if (!mHero)
        return;

    const auto wrapped = [step](int index, int count) {
        // Stepping past either end lands on the opposite end: with 5 entries, 4 + 1 gives 0 and 0
        // - 1 gives 4.
        index += step;
        return index < 0 ? count - 1 : index >= count ? 0 : index;
    };
    RosterHero* next = nullptr;
    if (!mIsRoster) {
        const RosterTeam& team = *LocalRoster().GetSelectedTeam();
        // Wraps at the team's fixed size, not at the number of heroes in it; a null result leaves
        // the current hero on show.
        next = team.GetHero(wrapped(team.FindHeroIndex(mHero->Values().Name), Roster::kTeamHeroCount));
    } else if (const auto& listed = mPanel.mSortedHeroes; !listed.empty()) {
        // The hero's place in the list itself, the last one too; not the lessons' lookup of its cell.
        const auto at = std::ranges::find(listed, mHero);
        // A hero missing from the list counts as place -1, so stepping forward opens the first
        // entry and stepping back, at -2, wraps to the last.
        const int place = at == listed.end() ? -1 : static_cast<int>(at - listed.begin());
        const int index = wrapped(place, static_cast<int>(listed.size()));
        next = listed[static_cast<std::size_t>(index)].Get();
    }
    if (!next)
        return;

    (mIsRoster ? mPanel.mRosterDetailHero : mPanel.mTeamDetailHero) = next;
    Init(*next, mIsRoster);
}
