/*
 * Draws one tier of a hero's gear at a time and buys gear, either a single item through a popup or
 * all missing items of the tier at once. _InventoryUpdate works out what is built and what can be
 * built, and sets up the promote button from that. Both purchases ask the server first and change
 * the local account only after a good reply. The box may have closed or changed hero by then, so
 * the reply handlers are static and hold references to both, applying the purchase to the hero
 * before they check the box. _InventoryFanfare then plays the effect and redraws.
 */
#include "screens/heroes/DetailBox.h"

#include "app/audio/AudioManager.h"
#include "content/design/ItemValues.h"
#include "engine/render/ParticleSystem.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/BarracksPanelMB.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/Inventory.h"
#include "profile/QuestManager.h"
#include "screens/ScreenCommon.h"
#include "screens/heroes/GearTexts.h"

using namespace Screens;

namespace {

// The lowest VIP level at which the promote button is shown.
constexpr int kPromoteVip = 9;
constexpr int kBuildGearQuest = 13;
/// The item with which a lesson teaches building gear.
constexpr int kLessonItem = 194;
constexpr int kLessonOrder = 205;

/// The items of a tier in slot order; none unless the design gives all eight.
std::vector<SQL::Items> Gearset(const RosterHero& hero, int tier)
{
    auto items = ItemValues::self->GetGearset(hero.Values(), tier);
    // An incomplete set becomes an empty one, so after a single empty check callers may index each
    // slot below kGearSlots.
    if (items.size() != RosterHero::kGearSlots)
        items.clear();
    return items;
}

int FragmentsOf(const SQL::Items& item)
{
    const auto* fragment = LocalPlayer().GetInventory()->GetGearFragment(item.Id);
    return fragment ? fragment->Count() : 0;
}

// Gear is built only in the hero's current tier. At least one fragment is required even if an item
// asks for 0 pieces. Whether the hero is unlocked is not tested here; the popup's button adds
// that.
bool CanBuild(const RosterHero& hero, int tier, int slot, const SQL::Items& item)
{
    return tier == hero.GearsetTier() && !hero.HasGear(slot) && FragmentsOf(item) > 0 &&
           FragmentsOf(item) >= item.Pieces;
}

bool IsLessonItem(const SQL::Items& item)
{
    // The state test makes this false again once _OnItemBut has ended the equip step, so the item
    // then behaves like any other.
    return item.Id == kLessonItem && TeachingMomentsManager::self->InEquipItemState();
}

void PrepareLessonSlot(const UIElement& slot)
{
    BarracksPanelMB::EnableInteractable(slot, BarracksPanelMB::ButtonTypes::All);
    BarracksPanel::HighlightTransform(slot, kLessonOrder);
    BarracksPanel::EnableHandPointer(slot);
    // Remembers the slot so that _OnItemBut can switch off its hand pointer when the item is
    // pressed.
    TeachingMomentsManager::self->SetEquipItemTransform(slot);
}

/// Does to the account what the server has done.
void BuildGear(RosterHero& hero, const std::vector<int>& slots)
{
    for (const int slot : slots)
        LocalPlayer().GetInventory()->BuyGear(&hero, slot);
    SessionMetrics().mItemsEquipped += static_cast<int>(slots.size());
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(kBuildGearQuest, static_cast<double>(slots.size()));
}

} // namespace

void BarracksPanel::DetailBox::_TurnPage(int step)
{
    // May step outside the valid range; _InventoryUpdate brings it back, so Next on the last page
    // stays there.
    mInvPage += step;
    _InventoryUpdate();
}

void BarracksPanel::DetailBox::_InventoryUpdate()
{
    if (!mRT) {
        Log::Warning("Can't update inventory no mRT");
        return;
    }
    // The upper limit is applied last, so a hero with no tiers gets page 0. std::clamp would not
    // do, as its lower bound may not exceed its upper one.
    mInvPage = std::min(std::max(mInvPage, 1), mTopGearTier);
    const std::vector<SQL::Items> items = mHero ? Gearset(*mHero, mInvPage) : std::vector<SQL::Items>();
    if (items.empty())
        return;
    mInventoryRT["Text"].SetText(Format("{0} {1}", Tr(Str::Gearset), mInvPage));

    const bool isCurrentTier = mInvPage == mHero->GearsetTier();
    bool canPromote = isCurrentTier;
    std::vector<int> buildable;
    for (int index = 0; index < RosterHero::kGearSlots; ++index) {
        const SQL::Items& item = items[static_cast<std::size_t>(index)];
        // For a hero at tier 4, page 3 is wholly built, page 5 not at all, and page 4 goes slot by
        // slot.
        const bool built = isCurrentTier ? mHero->HasGear(index) : mInvPage < mHero->GearsetTier();
        const bool canBuild = CanBuild(*mHero, mInvPage, index, item);

        const UIElement slot = mInventoryRT["GLG"][index];
        slot["Item"].SetSprite(ItemValues::self->LoadIcon(item.Id));
        slot["Item"].Tint(built ? Color::White() : Color::Gray());
        slot["Notification"].Show(canBuild);
        if (canBuild)
            buildable.push_back(index);
        if (canBuild && IsLessonItem(item))
            PrepareLessonSlot(slot);

        // One item can fill several slots of a tier, and each needs its own pieces. With 10 pieces
        // and 2 copies, 15 fragments build either slot alone, but promotion asks for 20.
        const auto copies = std::ranges::count(items, item.Id, &SQL::Items::Id);
        canPromote = canPromote && (built || (canBuild && FragmentsOf(item) >= item.Pieces * copies));
    }

    const UIElement promote = mRT["Items/Header/BuyGearsetBG/BuyGearsetBut"];
    promote.Parent().Show(Account().AccountVIP() >= kPromoteVip && mHero->IsUnlocked());
    // A tier that is built already has nothing to promote; the server would take the press for the next tier.
    promote.SetInteractable(canPromote && !buildable.empty() && !mIsPromoting);
    // Bound again at each redraw with a copy of the list, which is local to this call. When the
    // button is enabled, that list holds exactly the slots not yet built.
    promote.OnClick(Guard(this, [this, buildable] { _OnPromoteBut(buildable); }));
}

void BarracksPanel::DetailBox::_OnItemBut(int index)
{
    const std::vector<SQL::Items> items = Gearset(*mHero, mInvPage);
    if (items.empty())
        return;
    const SQL::Items& item = items[static_cast<std::size_t>(index)];
    const auto popup = OpenGearPopup(item, FragmentsOf(item));
    if (!popup)
        return;

    // The popup opens for any item, so players can look at built or later gear; only the buy
    // button depends on being able to build.
    UIElement(popup->Find("BG/YesBut")).SetInteractable(mHero->IsUnlocked() && CanBuild(*mHero, mInvPage, index, item));
    popup->SetButtonFunc(Guard(this, [this, index](const std::string& name) { _OnGearButton(name, index); }), true);
    if (IsLessonItem(item)) {
        // Ends the equip step before later redraws, which would otherwise prepare the slot again.
        TeachingMomentsManager::self->SetInEquipItemState(false);
        BarracksPanel::DisableHandPointer(TeachingMomentsManager::self->EquipItemTransform());
        popup->EnableGearPopupHandPointer();
        popup->DisableCloseButton();
        popup->Destructed.Add(&GearPopup_Destructed);
    }
}

void BarracksPanel::DetailBox::GearPopup_Destructed(UIPopup& popup)
{
    popup.DisableGearPopupHandPointer();
}

void BarracksPanel::DetailBox::_OnGearButton(const std::string& name, int index)
{
    // Other buttons need nothing from the box. The hero is tested because the box may have been
    // cleared while the popup was open.
    if (name != "YesBut" || !mHero)
        return;
    WebAPI::self->BuyGearsetItem([box = Ref(this), hero = mHero, index](
                                     const WebRequest& request) { _OnBuyGearsetItemWeb(request, box, hero, index); },
                                 mHero->Id(), index);
}

void BarracksPanel::DetailBox::_OnBuyGearsetItemWeb(const WebRequest& request, const Ref<DetailBox>& box,
                                                    const Ref<RosterHero>& hero, int index)
{
    if (!request.IsOK())
        return QueueError(request.GetErrorText(Str::Barracks_BuyGearsetItemFailed));
    // The server has built the item for this hero, whatever the box shows by the time it says so.
    if (!hero)
        return;

    // Must be read before BuildGear, which may raise the tier; the fanfare compares the two.
    const int tierBefore = hero->GearsetTier();
    BuildGear(*hero, {index});
    AudioManager::self->PlayRandomFx(AudioManager::UISource(), "EquipItem");
    if (!box || !box->_Shows(hero))
        return;
    box->mPanel._RosterUpdate(hero.Get());
    box->StatisticsUpdate();
    box->mPanel._TeamUpdate();
    box->_InventoryFanfare(index, tierBefore);
    box->GearsetItemPurchased.Raise();
}

void BarracksPanel::DetailBox::_OnPromoteBut(const std::vector<int>& itemIndexes)
{
    // A second press would buy the next tier on the server, and build this tier's slots here.
    mIsPromoting = true;
    // Takes effect at once, while mIsPromoting keeps the button off through redraws, such as
    // turning pages before the reply.
    mRT["Items/Header/BuyGearsetBG/BuyGearsetBut"].SetInteractable(false);
    WebAPI::self->BuyGearset([box = Ref(this), hero = mHero, itemIndexes](
                                 const WebRequest& request) { _OnBuyGearsetWeb(request, box, hero, itemIndexes); },
                             mHero->Id());
}

void BarracksPanel::DetailBox::_OnBuyGearsetWeb(const WebRequest& request, const Ref<DetailBox>& box,
                                                const Ref<RosterHero>& hero, const std::vector<int>& itemIndexes)
{
    if (!request.IsOK()) {
        QueueError(request.GetErrorText(Str::Barracks_BuyGearsetFailed));
    } else if (hero) {
        ++SessionMetrics().GearsetsCompleted;
        BuildGear(*hero, itemIndexes);
    }
    if (!box)
        return;
    // Reset after failure as well as success, and before the redraw below, which reads it to
    // decide whether the button works.
    box->mIsPromoting = false;
    if (request.IsOK() && box->_Shows(hero))
        box->_InventoryFanfare(-1, 0);
    // Whichever hero is shown by now gets the button back.
    if (box->mRT && box->IsOpen())
        box->_Update();
}

void BarracksPanel::DetailBox::_InventoryFanfare(int itemIndex, int gearTierBeforeBuy)
{
    // If slot 2 was built and the hero is still at tier 4, that slot bursts. If the tier rose to
    // 5, the chest sparkles and page 5 opens. A whole-set purchase passes -1 and 0: no tier from 1
    // up equals 0, so the -1 is never used as an index.
    const bool sameTier = mHero->GearsetTier() == gearTierBeforeBuy;
    const UIElement effect = sameTier ? mInventoryRT["GLG"][itemIndex]["Burst"] : mInventoryRT["ChestSparkle"];
    if (const auto particles = effect.Get<ParticleSystem>())
        particles->Play();
    mInvPage = mHero->GearsetTier();
    _InventoryUpdate();
}
