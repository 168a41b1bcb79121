/*
 * Fills and opens the chest details dialog and sends its purchases to the store. A tap on a chest
 * gathers its reward rows into one ChestDetails, which the summary, detailed and preview steps
 * then share. The summary must come before the preview, because it works out the highest star
 * level and item tier that the preview picks from. The buy buttons look up sales on their own, and
 * their handlers hide the dialog before purchasing.
 */
#include "screens/shop/ShopPanel.h"

#include "content/SpriteManager.h"
#include "content/design/GameValues.h"
#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "engine/core/Reversed.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/Price.h"
#include "store/Store.h"
#include "store/occasions/OccasionMetaData.h"
#include "ui/Gfx.h"

using namespace Screens;

namespace {

constexpr int kTicketChest = 43;
constexpr std::array kFakeGoldChestHeroes{15, 16};

// Keeps a list free of duplicates and leaves a repeated value at its first position: 3, 5, 3 gives
// 3, 5.
void AddOnce(std::vector<int>& list, int value)
{
    if (std::ranges::find(list, value) == list.end())
        list.push_back(value);
}

// Returns a pointer into the list, or null for an empty one, so the list must outlive the result
// and stay unchanged while it is used.
template <class T>
const T* RandomOf(const std::vector<T>& list)
{
    return list.empty() ? nullptr : &list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
}

SpritePtr ItemSprite(int itemId)
{
    return Gfx::TryLoad<Sprite>(Format("UI/ItemIcons/{0}", itemId));
}

SpritePtr PortraitOf(int heroId)
{
    const RosterHero* hero = LocalRoster().GetHero(heroId);
    return hero ? hero->GetPortrait() : nullptr;
}

} // namespace

// Collects what one chest can give, without repeats, for a single opening of the dialog. A star
// level or rarity can come from a reward row of that kind or from a named hero or item, and both
// end up in the same tiers entry.
struct ShopPanel::ChestDetails {
    /// Tiers, star levels or rarities by reward type, each in the order first seen.
    std::map<int, std::vector<int>> tiers;
    std::vector<int> heroIds;
    std::vector<int> itemIds;
    std::vector<int> powerupIds;
    // Both maxima stay at -1 until the summary step meets a star level or a rarity, and the
    // preview skips heroes or items while the matching value is not above 0.
    int highestBSL = -1;
    int highestItemTier = -1;

    // Without a star level entry the list is empty, even if heroIds holds ids, since AddHero adds
    // the level just for a hero it finds.
    std::vector<SQL::Heroes> CandidateHeroes() const
    {
        const auto stars = tiers.find(Store::REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL);
        return stars == tiers.end() ? std::vector<SQL::Heroes>{} : HeroValues::self->GetHeroes(stars->second, heroIds);
    }

    std::vector<SQL::Items> CandidateItems() const
    {
        const auto rarities = tiers.find(Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY);
        return rarities == tiers.end() ? std::vector<SQL::Items>{}
                                       : ItemValues::self->GetItems(rarities->second, itemIds);
    }

    // The order of the tests matters. Once a type has an entry, further rows add their tier to it;
    // the last branch creates that entry. Star level rows of 2, 3 and 2 therefore leave 2, 3.
    // Powerups are caught first and so never get a tiers entry, and named heroes and items go
    // through AddHero and AddItem, which file them under the star level or rarity type instead of
    // their own.
    void Collect(const SQL::ChestRewards& row)
    {
        const int type = row.RewardTypeId;
        if (type == Store::REWARD_TYPE_POWERUPS)
            AddOnce(powerupIds, row.ResourceId);
        else if (tiers.contains(type))
            AddOnce(tiers[type], row.ResourceTierId);
        else if (type == Store::REWARD_TYPE_ITEM_FRAGMENTS)
            AddItem(row.ResourceId);
        else if (type == Store::REWARD_TYPE_HERO_FRAGMENTS)
            AddHero(row.ResourceId);
        else
            tiers[type] = {row.ResourceTierId};
    }

    void AddHero(int heroId)
    {
        AddOnce(heroIds, heroId);
        if (const auto hero = HeroValues::self->Get(heroId))
            AddOnce(tiers[Store::REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL], hero->BaseStarLevel);
    }

    void AddItem(int itemId)
    {
        AddOnce(itemIds, itemId);
        if (const auto item = ItemValues::self->Get(itemId))
            AddOnce(tiers[Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY], item->RarityId);
    }
};

void ShopPanel::_OnBuyBut(const SQL::Chests& chest, const OccasionGacha* occasionGacha)
{
    ChestDetailsOpened.Raise();
    const UIElement panel = UIElement(mObj)["ChestDetails"];
    const UIElement rtChestDialog = panel["BG"];
    rtChestDialog["Title"].SetText(occasionGacha ? Tag("{0}", occasionGacha->m_GachaTitleTag)
                                                 : Tag("DisplayName_Chests{0}", chest.Id));
    const UIElement summary = rtChestDialog["Scroll"];
    const UIElement detailed = rtChestDialog["Detailed"];
    summary.Show();
    detailed.Hide();
    rtChestDialog["Info/DetBut"].OnClick([summary, detailed] { _OnDetailToggle(summary, detailed); });
    rtChestDialog.Optional("Info/Desc").SetText(Tr(Str::Shop_RewardsChance));

    ChestDetails details;
    if (TeachingMomentsManager::self->FakeGoldChest()) {
        for (const int heroId : kFakeGoldChestHeroes)
            details.AddHero(heroId);
    }
    for (const SQL::ChestRewards& row : GameValues::self->GetChestRewards(chest.Id))
        details.Collect(row);

    _FillChestSummary(rtChestDialog, details);
    _FillChestDetailed(rtChestDialog, details, occasionGacha);
    _FillChestPreview(details, chest, occasionGacha);
    _FillBuyButtons(rtChestDialog, chest);
    panel.Show();
}

void ShopPanel::_FillChestSummary(const UIElement& dialog, ChestDetails& details)
{
    const UIElement list = dialog["Scroll/Viewport/Content"];
    Shop::ClearCards(list);
    // mRewardOrder sets the order of the rows, and a collected type that is not in it gets no row.
    for (const int type : mRewardOrder) {
        const auto entry = details.tiers.find(type);
        if (entry == details.tiers.end())
            continue;
        for (const int value : entry->second) {
            std::string text;
            std::string sprite;
            if (type == Store::REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL) {
                text = Format("{0} <sprite=8> {1}", value, Tr(Str::Soulstones));
                sprite = Format("UI/Sprites/icon_skillstars_{0}", value);
                details.highestBSL = std::max(details.highestBSL, value);
            } else if (type == Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY) {
                text = Format(Tr(Str::Adventure_TI), value);
                sprite = Format("UI/ItemIcons/Rarities/{0}", value);
                details.highestItemTier = std::max(details.highestItemTier, value);
            } else if (type == Store::REWARD_TYPE_TICKETS) {
                text = Tr(Str::Tickets);
                sprite = "UI/Sprites/icon_ticket";
            } else if (type == Store::REWARD_TYPE_GEMS) {
                text = Tr(Str::Coins);
                sprite = "UI/Sprites/icon_gem";
            } else if (type == Store::REWARD_TYPE_GOLD) {
                text = Tr(Str::XP);
                sprite = "UI/Sprites/icon_xporb_03";
            } else {
                continue;
            }
            const UIElement row = dialog["0"].Copy(Format("{0},{1}", type, value), list);
            row["Image"].SetSprite(Gfx::TryLoad<Sprite>(sprite));
            row["Text"].SetText(text);
        }
    }
}

void ShopPanel::_FillChestDetailed(const UIElement& dialog, const ChestDetails& details, const OccasionGacha* gacha)
{
    const UIElement list = dialog["Detailed/Viewport/Content"];
    Shop::ClearCards(list);
    if (details.tiers.contains(Store::REWARD_TYPE_TICKETS))
        dialog["p0"].Copy(Format("ticket, {0}", Store::REWARD_TYPE_TICKETS), list)["Mask/Image"].SetSprite(
            Gfx::TryLoad<Sprite>("UI/Sprites/icon_ticket"));
    for (const int id : details.powerupIds) {
        const UIElement row = dialog["p0"].Copy(Format("pup,{0}", id), list);
        const auto powerup = GameValues::self->GetPowerup(id);
        if (const SpritePtr sprite =
                powerup ? SpriteManager::self->GetSprite(Format("UI/Powerups/{0}", powerup->PowerupTypeId)) : nullptr)
            row["Mask/Image"].SetSprite(sprite);
    }

    const auto heroRow = [&](int heroId) {
        const UIElement row = dialog["h0"].Copy(Format("hero,{0}", heroId), list);
        if (const SpritePtr portrait = PortraitOf(heroId))
            row["Stone/Mask/Hero"].SetSprite(portrait);
    };
    // An occasion lists its own heroes in place of those worked out from the rewards, last id
    // first; ids of 0 or below are skipped.
    if (gacha) {
        for (const int id : Reversed(gacha->m_HeroIds)) {
            if (id > 0)
                heroRow(id);
        }
    } else {
        for (const SQL::Heroes& hero : details.CandidateHeroes()) {
            // A TierPick of 0 keeps a hero out of this list, and out of the random portrait in the
            // preview.
            if (hero.TierPick != 0)
                heroRow(hero.Id);
        }
    }
    for (const SQL::Items& item : details.CandidateItems()) {
        const UIElement row = dialog["d0"].Copy(Format("item,{0}", item.Id), list);
        if (const SpritePtr sprite = ItemSprite(item.Id))
            row.SetSprite(sprite);
    }
}

// Gathers hero portraits and other pictures in two lists and then deals them into the slots,
// portraits first. An occasion contributes its heroes in reverse order, while an ordinary chest
// contributes one random hero of the highest star level.
void ShopPanel::_FillChestPreview(const ChestDetails& details, const SQL::Chests& chest, const OccasionGacha* gacha)
{
    const UIElement area = UIElement(mObj)["ChestDetails/BG/ChestArea"];
    area["Chest"].SetSprite(Gfx::TryLoad<Sprite>("UI/Sprites/GachaChests/Open/" + chest.Icon));
    std::vector<SpritePtr> portraits;
    std::vector<SpritePtr> others;
    if (details.highestBSL > 0) {
        std::vector<SQL::Heroes> stars;
        for (const SQL::Heroes& hero : details.CandidateHeroes()) {
            if (hero.BaseStarLevel == details.highestBSL && hero.TierPick != 0)
                stars.push_back(hero);
        }
        if (gacha) {
            for (const int id : Reversed(gacha->m_HeroIds)) {
                if (const SpritePtr portrait = id > 0 ? PortraitOf(id) : nullptr)
                    portraits.push_back(portrait);
            }
        } else if (const SQL::Heroes* hero = RandomOf(stars)) {
            if (const SpritePtr portrait = PortraitOf(hero->Id))
                portraits.push_back(portrait);
        }
    }
    if (chest.Id == kTicketChest)
        others.push_back(Gfx::TryLoad<Sprite>("UI/Sprites/icon_ticket"));
    if (details.highestItemTier > 0) {
        const auto items = details.CandidateItems();
        const int secondTier = details.highestItemTier - 1;
        std::vector<SQL::Items> top, second;
        for (const SQL::Items& item : items) {
            if (item.RarityId == details.highestItemTier)
                top.push_back(item);
            else if (item.RarityId == secondTier)
                second.push_back(item);
        }
        const SQL::Items* first = RandomOf(top);
        // With a highest tier of 4 the second picture comes from tier 3 if the chest has such
        // items, and otherwise from tier 4 again. A highest tier of 1 gives a second tier of 0, so
        // both come from tier 1 and may be the same item.
        const SQL::Items* next = secondTier >= 1 && !second.empty() ? RandomOf(second) : RandomOf(top);
        for (const SQL::Items* item : {first, next}) {
            if (const SpritePtr sprite = item ? ItemSprite(item->Id) : nullptr)
                others.push_back(sprite);
        }
    }

    // The dialog is reused between chests, so the slots are cleared of what an earlier chest left
    // showing.
    for (int slot = 0; slot < 3; ++slot) {
        const UIElement each = area[slot];
        each.Hide();
        each["Mask"].Hide();
        each["Stone"].Hide();
        each.SetDrawn(false);
    }
    const std::size_t count = portraits.size() + others.size();
    const int slots = count >= 3 ? 3 : count == 1 ? 1 : 0;
    for (int slot = 0; slot < slots; ++slot) {
        const UIElement each = area[slot];
        // There are never more slots than pictures, so once the portraits run out the other list
        // still has one to take. One portrait and two items fill the slots in that order.
        if (!portraits.empty()) {
            each["Stone/Mask/Hero"].SetSprite(portraits.front());
            portraits.erase(portraits.begin());
            each["Stone"].Show();
        } else {
            each.SetSprite(others.front());
            others.erase(others.begin());
            each.SetDrawn(true);
        }
        each.Show();
    }
}

void ShopPanel::_FillBuyButtons(const UIElement& dialog, const SQL::Chests& chest)
{
    const UIElement buttons = dialog["Buts"];
    buttons["Buy1/Buy1Text"].SetText(Format("{0} {1}", Tr(Str::Buy), 1));
    const SalesEventPtr salesEventCopy = Shop::BestSale(Store::ITEM_TYPE_CHESTS, chest.Id);
    const UIElement buyOne = buttons["Buy1/Buy1But"];
    // The handler holds the sale found above, so the purchase is made with the sale that the shown
    // price came from.
    buyOne.OnClick(Guard(this, [this, chest, salesEventCopy] { _OnBuyChestBut(chest, salesEventCopy); }));
    if (salesEventCopy) {
        const float discount = salesEventCopy->GetDiscount(Store::ITEM_TYPE_CHESTS, chest.Id);
        buyOne["Text"].SetText(Shop::GemPrice(Quorvane::Sales::DiscountedPrice(chest.Cost, discount)));
    } else {
        buyOne["Text"].SetText(chest.Cost < 1 ? Tr(Str::Shop_Free) : Shop::GemPrice(chest.Cost));
    }

    const UIElement bulkGroup = buttons["Buy10"];
    // The group is hidden on this path and shown on the other, since the same dialog serves chests
    // with and without a bulk offer. The check comes before the lookup below, which needs an entry
    // for this chest.
    if (!_HasBulkChest(chest.Id)) {
        bulkGroup.Hide();
        return;
    }
    const SQL::BulkChests bulk = Store::self->BulkChests().at(chest.Id);
    const SalesEventPtr salesEvent = Shop::BestSale(Store::ITEM_TYPE_CHESTS, bulk.Id);
    const int rulesetId = Shop::RulesetOf(salesEvent);
    const UIElement buyBulk = bulkGroup["Buy10But"];
    buyBulk.OnClick(Guard(
        this, [this, chest, bulk, salesEvent, rulesetId] { _OnBuyBulkChestBut(chest, bulk, salesEvent, rulesetId); }));
    bulkGroup["Buy10Text"].SetText(Format("{0} {1}", Tr(Str::Buy), bulk.Quantity));
    buyBulk["Text"].SetText(Shop::GemPrice(bulk.Cost));
    // The full price is what the same number of single chests costs: 300 a chest and a quantity of
    // 10 read 3000.
    buyBulk["FullPrice"].SetText(std::to_string(chest.Cost * bulk.Quantity));
    bulkGroup.Show();
}

bool ShopPanel::_HasBulkChest(int chestId)
{
    return std::ranges::find(Store::self->BulkChestKeys(), chestId) != Store::self->BulkChestKeys().end();
}

// Flips both views. _OnBuyBut starts them opposed, summary shown and detailed hidden, so one of
// the two is showing after each tap.
void ShopPanel::_OnDetailToggle(const UIElement& content, const UIElement& details)
{
    content.Show(!content.IsShown());
    details.Show(!details.IsShown());
}

void ShopPanel::_OnBuyChestBut(const SQL::Chests& chest, const SalesEventPtr& salesEvent)
{
    UIElement(mObj)["ChestDetails"].Hide();
    Store::self->PurchaseChest(chest.Id, salesEvent);
}

void ShopPanel::_OnBuyBulkChestBut(const SQL::Chests& chest, const SQL::BulkChests& bulkChest,
                                   const SalesEventPtr& salesEvent, int rulesetId)
{
    UIElement(mObj)["ChestDetails"].Hide();
    const IItem* item = salesEvent ? salesEvent->GetFirstItem(Store::ITEM_TYPE_CHESTS) : nullptr;
    // Without a sale, -1 is passed for both the ruleset and the sale item. The item id is also -1
    // for a sale that has no chest item.
    Store::self->PurchaseBulkChest(chest.Id, bulkChest.Id, salesEvent, salesEvent ? rulesetId : -1,
                                   Store::ITEM_TYPE_CHESTS, item ? item->Id() : -1);
}
