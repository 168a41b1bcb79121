/*
 * Runs the team's row of hero slots, with their health bars, ability buttons and level prices, and
 * the list of active powerups. Parts of a slot are found by index through Slot, which yields an
 * empty element for an index out of range. Whether an ability may be used is kept as one bit per
 * slot in mAbilityButsReady: SetAbilityButtonReady and EnableAbilityButton write it, and
 * _OnAbilityBut tests it before it lets the hero act. Powerup icons are found again by a name made
 * from the instance id.
 */
#include "screens/battle/GamePanel.h"

#include "app/ObjectPoolMgr.h"
#include "battle/units/Hero.h"
#include "battle/units/Numeric.h"
#include "battle/units/UnitData.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "profile/QuestManager.h"
#include "screens/ScreenCommon.h"
#include "ui/Gfx.h"
#include "ui/buttons/UIHoldBut.h"
#include "ui/effects/ParticleEffect.h"
#include "ui/widgets/HoverTooltip.h"

using namespace Screens;

namespace {

// Slots are fractions of the parent's width: slot 2 is anchored from 0.4 to 0.6.
constexpr float kSlotWidth = 0.2f;
/// The tutorial lets each hero be bought up to one level above this.
constexpr int kHighestTutorialLevel = 2;
constexpr Vec3 kPowerupTooltipVector{1, 0, 0};

template <class Element>
UIElement Slot(const std::vector<Element>& slots, int index)
{
    // The range is checked while the index is still signed, so a negative one cannot turn into a
    // huge unsigned position.
    return index >= 0 && index < std::ssize(slots) ? UIElement(slots[static_cast<std::size_t>(index)]) : UIElement();
}

/// An empty slot shows no level, stars or price; a filled one shows them again.
void ShowHeroDetails(const UIElement& level, bool shown)
{
    const UIElement slot = level.Parent();
    for (const char* part : {"LvlBG", "Lvl", "Stars", "ButBG/But"})
        slot.Optional(part).Show(shown);
}

unsigned SlotBit(int index)
{
    // Slot 2 gives the mask 4. An index outside the team gives 0, which sets no bit and fails the
    // readiness test.
    return index >= 0 && index < Player::kTeamSize ? 1u << index : 0u;
}

void SwitchAbilityButton(const UIElement& but, bool on)
{
    const auto button = but.Get<Button>();
    // If the button is already in the wanted state, its grey tint and shadow are left as they are
    // too.
    if (!button || button->Interactable() == on)
        return;
    button->SetInteractable(on);
    but.SetGrey(!on);
    but["../Shadow"].Show(on);
}

void OnHeroCostBut(UIHoldBut& but, UIHoldBut::kState state)
{
    const auto hero = but.UserData<Ref<RosterHero>>();
    // Down buys the first level and each Hold report buys one more. The other states and
    // multiplayer buy nothing.
    if (!hero || InMultiplayer() || (state != UIHoldBut::kState::Down && state != UIHoldBut::kState::Hold))
        return;

    const UIElement element(&but.GetNode());
    PlayEffectOn(element["../../Portrait/Image"], "Effects/PortraitSheen", "LvlBtnSheenAnim");
    PlayLevelUpEffect(element);
    BuyLevels(*hero, 1);
}

void PlayAbilityParticle(const Ref<Node>& particle, const UIElement& portrait)
{
    const auto effect = ParticleEffect::Spawn(ObjectPoolMgr::self->GetObject(particle), Vec3(0));
    if (!effect)
        return;
    effect->Transform()->SetParent(portrait, Keep::Local);
    Gfx::SetLayers(effect->Transform(), Gfx::kObjLayer::UI);
}

std::string IconName(const Powerup& pup)
{
    // The instance id, not the type, names the icon, so two powerups of one type do not share an
    // icon.
    return Format("Pup{0}", pup.InstanceID());
}

} // namespace

void GamePanel::SetHeroUI(Hero* hero, int index)
{
    if (!Hero::IsSpawned(hero) || !hero->UIT())
        return;

    const auto health = hero->UIT()->GetOrAdd<RectTransform>();
    const float left = static_cast<float>(index) * kSlotWidth;
    health->SetAnchorMin({left, health->AnchorMin().y});
    health->SetAnchorMax({left + kSlotWidth, health->AnchorMax().y});
    // The bar keeps its local values under the new parent, where the anchors set above place it by
    // slot.
    hero->UIT()->SetParent(mHeroHealthT, Keep::Local);

    const UIElement but = FindAbilityButton(index);
    but.Show();
    SwitchAbilityButton(but, true);
    but.SetSprite(hero->GetRosterHero()->GetPortrait());
    // The click captures the slot index and not the hero, so _OnAbilityBut looks up whoever holds
    // the slot at the time of the tap.
    but.OnClick(Guard(this, [this, index] {
        _OnAbilityBut(index);
        FindAbilityButton(index).SetInteractable(false);
    }));
    _TeamUpdateHero(hero->GetRosterHero(), index);
}

void GamePanel::RemoveHeroUI(int index)
{
    FindAbilityButton(index).SetSprite(nullptr);
    Slot(mHeroAbilityTs, index)["Shadow"].SetFill(1);
    Slot(mHeroButTs, index)["Text"].SetText("");
    Slot(mHeroLvlTs, index).SetText("");
    ShowHeroDetails(Slot(mHeroLvlTs, index), false);
}

void GamePanel::RefreshHeroUI(int heroId)
{
    // If the hero is not found, the null pointer can match an empty slot, which _TeamUpdateHero
    // then skips.
    RosterHero* hero = LocalRoster().FindHero(heroId);
    for (int index = 0; index < Player::kTeamSize; ++index) {
        if (LocalRoster().GetSelectedTeam()->GetHero(index) == hero)
            _TeamUpdateHero(hero, index);
    }
}

void GamePanel::_TeamUpdateHero(RosterHero* hero, int index)
{
    if (!hero)
        return;
    // RemoveHeroUI and ClearAbilityButton hide these parts, so they are shown again before they
    // are filled.
    ShowHeroDetails(Slot(mHeroLvlTs, index), true);
    Slot(mHeroLvlTs, index).SetText(std::to_string(hero->Level()));
    _UpdateHeroButs(hero, index);
    Slot(mHeroStars, index).SetSprite(StarLevelSprite(hero->StarLevel()));
}

void GamePanel::TeamUpdateCostButs()
{
    const RosterTeam& team = *LocalRoster().GetSelectedTeam();
    for (int index = 0; index < team.HeroCount(); ++index) {
        if (RosterHero* hero = team.GetHero(index))
            _UpdateHeroButs(hero, index);
    }
}

void GamePanel::_UpdateHeroButs(RosterHero* hero, int index)
{
    const UIElement element = Slot(mHeroButTs, index);
    const auto but = element.Get<UIHoldBut>();
    if (!but)
        return;

    but->SetInteractable(!InMultiplayer());
    if (InMultiplayer()) {
        // A hold begun before the match is cancelled, and returning here leaves the price and the
        // level-up function untouched.
        but->Cancel();
        element["LvlUpText"].SetText("");
        return;
    }

    but->SetHoldWaitTime(kLevelUpRepeatSeconds);
    but->SetFunc(OnHeroCostBut, Ref(hero));
    element["Text"].SetText(GoldText(hero->LevelCost()));

    // During the tutorial a hero at level 2 can still be raised to 3, but at level 3 the button
    // reads as unaffordable however much gold there is.
    const bool allowed = !TutorialManager::self->IsActive() || hero->Level() <= kHighestTutorialLevel;
    const bool affordable = allowed && LocalPlayer().Gold() >= hero->LevelCost();
    SetAffordable(element, affordable);
    element["LvlUpText"].SetText(affordable ? Tr(Str::Barracks_LvlUp) : "");
}

UIElement GamePanel::FindAbilityButton(int index) const
{
    return Slot(mHeroAbilityTs, index)["Image"];
}

void GamePanel::SetAbilityButtonReady(int index, bool isReady)
{
    const UIElement but = FindAbilityButton(index);
    if (!but)
        return;

    // The bit, the click state and the look change together here, so a tap is accepted by the same
    // rule that the player sees.
    mAbilityButsReady = isReady ? mAbilityButsReady | SlotBit(index) : mAbilityButsReady & ~SlotBit(index);
    but.SetInteractable(isReady);
    but.Tint(isReady ? Color::White() : Color::Gray());
    but.SetGrey(!isReady);
    but.Parent().SetDrawn(!isReady);

    const UIElement shadow = but["../Shadow"];
    shadow.SetDrawn(!isReady);
    if (!isReady) {
        shadow.Show();
        return;
    }
    if (const auto animator = but.Get<Animator>())
        animator->SetTrigger("Pop");
    // Clears the shadow and the countdown text. It passes isDead as false, and the branch for a
    // button that is not ready returns earlier, so this method and SetAbilityCooldown cannot call
    // each other endlessly.
    SetAbilityCooldown(false, index, 1, 1);
}

void GamePanel::SetAbilityCooldown(bool isDead, int index, float cooldownPercent, float cooldown)
{
    if (isDead)
        SetAbilityButtonReady(index, false);

    const UIElement portrait = Slot(mHeroAbilityTs, index);
    const bool counting = !isDead && cooldownPercent < 1;
    // cooldownPercent is the share already waited: at 0.25 of 8 seconds the shadow covers 0.75 and
    // the text shows 6. A dead hero gets a full shadow and no text.
    portrait["Shadow"].SetFill(isDead ? 1 : 1 - std::max(cooldownPercent, 0.0f));
    portrait["Text"].SetText(counting ? Numeric::Format(cooldown - cooldownPercent * cooldown) : "");
}

void GamePanel::EnableAbilityButton(int index)
{
    SwitchAbilityButton(FindAbilityButton(index), true);
    // Set even when the button was already switched on, because _OnAbilityBut goes by the bit and
    // not by the widget.
    mAbilityButsReady |= SlotBit(index);
}

void GamePanel::DisableAbilityButton(int index)
{
    // Only the widget is switched off. The ready bit keeps its value.
    SwitchAbilityButton(FindAbilityButton(index), false);
}

void GamePanel::ClearAbilityButton(int index)
{
    FindAbilityButton(index).Hide();
    Slot(mHeroLvlTs, index).SetText("1");
    ShowHeroDetails(Slot(mHeroLvlTs, index), false);
}

void GamePanel::_OnAbilityBut(int index)
{
    if (TutorialManager::self->DisableHeroAbilities() || (mAbilityButsReady & SlotBit(index)) == 0)
        return;
    Hero* hero = LocalPlayer().GetHero(index);
    if (!Hero::IsSpawned(hero))
        return;

    // The slot is marked as not ready before the ability runs, so a further tap is turned away
    // until it is made ready again.
    SetAbilityButtonReady(index, false);
    hero->UseActiveAbility();
    ++SessionMetrics().mAbilitiesUsed;
    if (const UnitData* data = hero->Data(); data && data->m_Ability1UIParticle)
        PlayAbilityParticle(data->m_Ability1UIParticle, Slot(mHeroAbilityTs, index));
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(Quest::kUseHeroAbility, 1, hero->GetRosterHero()->Id());
}

void GamePanel::OnPowerupStateChange(Powerup* pup, bool nowActive)
{
    const Ref<Powerup> powerup = pup;
    if (!nowActive) {
        std::erase(mActivePowerups, powerup);
        mLeftHud.Optional(IconName(*pup)).Destroy();
        return;
    }
    // A powerup reported active twice keeps its single icon and list entry.
    if (std::ranges::find(mActivePowerups, powerup) != mActivePowerups.end())
        return;

    // Element "0" serves as the template. The copy's name is what later refreshes and the removal
    // look for.
    const UIElement icon = mLeftHud["0"].Copy(IconName(*pup));
    icon["Image/Mask/PupImg"].SetSprite(PowerupSprite(pup->TypeId()));
    _RefreshPowerup(*pup, icon);
    mActivePowerups.push_back(powerup);
}

void GamePanel::_RefreshPowerups()
{
    for (const Ref<Powerup>& pup : mActivePowerups) {
        if (pup)
            _RefreshPowerup(*pup, mLeftHud.Optional(IconName(*pup)));
    }
}

void GamePanel::_RefreshPowerup(const Powerup& pup, const UIElement& icon) const
{
    if (!icon)
        return;
    // Each icon moves to the front as it is refreshed, so a pass over A, B and C leaves them as C,
    // B, A, with the newest first.
    icon->SetAsFirstSibling();
    // A boss's shots may fly behind the icon, and must stay within reach.
    icon.Get<Image>()->SetRaycastTarget(!mFightingBoss);
    icon["Shadow"].SetFill(pup.Progress());
    HoverTooltip::On(icon).SetTooltip(Format("{0} ({1}{2})", Tag("DisplayName_Powerups{0}", pup.Id()),
                                             ToInt(pup.Remaining()), Tr(Str::Time_Unit_Seconds)),
                                      kPowerupTooltipVector, {0, 0.5f});
}
