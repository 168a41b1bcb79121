/*
 * Builds the shop card of a chest that is sold as a step of an occasion's gacha. The occasion's
 * record supplies the prefab, the title and the step number, while a bulk offer or the chest
 * itself supplies the price. Nothing is built while a teaching moment runs, or when the chest has
 * no gacha with a prefab. Whether the chest is free right now ends up in mCurrentChests.
 */
#include "screens/shop/ShopPanel.h"

#include "content/design/GameValues.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/ShopPanelMB.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/Store.h"
#include "store/occasions/OccasionMetaData.h"
#include "store/occasions/OccasionsManager.h"

using namespace Screens;

namespace {

constexpr std::string_view kPrice = "imgBackground/VerticalLayoutGroup/lblText";

/// The cost of the step: the chest's first bulk offer, or the chest itself without one.
int StepPrice(const SQL::Chests& chest)
{
    for (const SQL::BulkChests& bulk : GameValues::self->GetBulkChests()) {
        if (bulk.ChestId == chest.Id)
            return bulk.Cost;
    }
    return chest.Cost;
}

/// Where the chest stands among the steps of its occasion's gacha.
int StepOf(const OccasionMetaData& record, int chestId)
{
    const auto& steps = record.m_Gachas;
    const auto at = std::ranges::find(steps, chestId, &OccasionGacha::m_CaseId);
    // Counts from zero: among the cases 40, 41 and 42, chest 42 is step 2. A chest that is not
    // listed gives 0, as the first step does.
    return at == steps.end() ? 0 : static_cast<int>(at - steps.begin());
}

} // namespace

void ShopPanel::_MakeStepGacha(const SQL::Chests& chest)
{
    if (TeachingMomentsManager::self->IsExecuting())
        return;
    const auto records = OccasionsManager::self->GetMetaDataByGachaId(chest.Id);
    const OccasionMetaData* record = records.empty() ? nullptr : records.front();
    const OccasionGacha* gacha = record ? record->GetOccasionGacha(chest.Id) : nullptr;
    if (!gacha || !gacha->m_GachaPrefab)
        return;

    const UIElement card = UIElement(gacha->m_GachaPrefab).Copy(std::to_string(chest.Id), mChestsTab);
    card.Optional("Notif").Hide();
    card["imgBackground/VerticalLayoutGroup/lblIAPTitleTop"].SetText(Tag("{0}", gacha->m_GachaTitleTag));
    const SalesEventPtr sale = Shop::BestSale(Store::ITEM_TYPE_CHESTS, chest.Id);
    // The handler holds its own copy of the chest but a bare pointer to the gacha, so the
    // occasion's metadata must outlive the card.
    card.OnClick(Guard(this, [this, chest, gacha] { _OnBuyBut(chest, gacha); }));
    // Opens the purchase without a click, provided that the chest's best sale is the very one that
    // was asked for.
    if (mShowSaleImmediately && sale && sale->Id() == mShowSaleID)
        _OnBuyBut(chest, gacha);
    card["DropRateBut"].OnClick(Guard(this, [this, chest, gacha] { _OnDropRateBut(chest, gacha); }));
    card.Optional("StepsBut").OnClick(Guard(this, [this, id = chest.Id, step = StepOf(*record, chest.Id)] {
        _StepGachaDropRates(id, step);
    }));

    const UIElement price = card[kPrice];
    const int stepPrice = StepPrice(chest);
    // A price of zero or less reads as free and brings back the badge hidden above.
    if (stepPrice > 0) {
        price.SetText(Shop::GemPrice(stepPrice));
    } else {
        price.SetText(Tr(Str::Shop_Free));
        card.Optional("Notif").Show();
    }
    bool isFree = false;
    if (price && chest.FreePull >= 1) {
        isFree = _ShowFreePull(card, chest);
        if (isFree && ShopPanelMB::self)
            ShopPanelMB::self->m_FreeChestItemButton = card;
    }
    card->SetSiblingIndex(1);
    mCurrentChests[chest.Id] = isFree;
}
