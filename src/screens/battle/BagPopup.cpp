/*
 * Turns a battle round into a tier, reads that tier's bags and their reward rows from the design
 * database, and gathers them into one BagContents. SetupBagPopup then draws that result twice: as
 * a summary of soulstones and rarities, and as a detailed grid of heroes and items. Both views
 * grow by copying template cells found under the popup's rewards node. The popup's button function
 * keeps hold of both views and flips which one is shown.
 */
#include "screens/battle/BagPopup.h"

#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "engine/widgets/Layout.h"
#include "screens/ScreenCommon.h"
#include "store/Store.h"
#include "ui/Gfx.h"

using namespace Screens;

namespace {

/// The round at which each tier of bags begins.
constexpr std::array kCutoffs{600,  800,   1000,  1500,  2500,  4500,  6000,  7500,
                              9500, 12500, 14500, 16501, 18500, 20500, 24500, 28500};

// Keeps the order of first appearance. The search is linear, which suits the short lists of a
// single tier.
void AddOnce(std::vector<int>& list, int value)
{
    if (std::ranges::find(list, value) == list.end())
        list.push_back(value);
}

std::vector<SQL::Bags> GetBags(int tier)
{
    auto bags = SQLiteService::Query<SQL::Bags>("SELECT * FROM bags WHERE tier = ?;", {tier});
    for (const SQL::Bags& bag : bags)
        Log::Info(bag.Name);
    return bags;
}

// Runs one query per bag and joins the rows in bag order. The same reward may appear several times
// here; the repeats go when BagContents::From collects them.
std::vector<SQL::BagRewards> GetBagRewards(const std::vector<SQL::Bags>& bags)
{
    std::vector<SQL::BagRewards> rewards;
    for (const SQL::Bags& bag : bags) {
        const auto rows =
            SQLiteService::Query<SQL::BagRewards>("SELECT * FROM bag_rewards WHERE bag_id = ?;", {bag.Id});
        rewards.insert(rewards.end(), rows.begin(), rows.end());
    }
    return rewards;
}

void FillSummary(const UIElement& rewards, const BagContents& contents)
{
    if (contents.hasSoulstones)
        rewards["0"].Copy("soulstones", rewards["HLG"])["Text"].SetText(Tr(Str::Adventure_HSF));
    // The rarities are ascending already, so the rows come out in that order, after the soulstone
    // row if there is one.
    for (const int rarity : contents.rarities) {
        const UIElement row = rewards["0"].Copy(Format("rarity,{0}", rarity), rewards["HLG"]);
        row["Text"].SetText(Tr(Str::Adventure_TI, rarity));
        row["Image"].SetSprite(RaritySprite(rarity));
    }
}

void FillDetails(const UIElement& rewards, const BagContents& contents)
{
    const UIElement list = rewards["Detailed/Viewport/Content"];
    for (const SQL::Heroes& row : HeroValues::self->GetHeroes({}, contents.heroIds)) {
        // A hero that the local roster does not know gets no cell at all, while a known hero
        // without a portrait gets a cell with the template's picture.
        if (const RosterHero* hero = LocalRoster().GetHero(row.Id)) {
            const UIElement cell = rewards["h0"].Copy(Format("hero,{0}", row.Id), list);
            if (hero->GetPortrait())
                cell["Stone/Mask/Hero"].SetSprite(hero->GetPortrait());
        }
    }

    auto items = ItemValues::self->GetItems(contents.rarities, contents.itemIds);
    // The stable sort groups the items by rarity and leaves those of equal rarity in the order in
    // which GetItems returned them.
    std::ranges::stable_sort(items, {}, &SQL::Items::RarityId);
    for (const SQL::Items& item : items) {
        const UIElement cell = rewards["d0"].Copy(Format("item,{0}", item.Id), list);
        // An item without an icon keeps the bag's own picture.
        if (const SpritePtr icon = Gfx::TryLoad<Sprite>(Format("UI/ItemIcons/{0}", item.Id)))
            cell.SetSprite(icon);
    }
}

/// The grid's own column count across its width, spaced alike both ways and at its sides, with cells of the hero
/// cell's shape.
void LayOutDetails(const UIElement& rewards)
{
    const UIElement grid = rewards["Detailed/Viewport/Content"];
    const auto layout = grid.Get<GridGroup>();
    if (!layout)
        return;
    // Only the horizontal spacing is read, and it is then used for both directions.
    const float spacing = layout->Spacing().x;
    FitGridCells(grid, layout->FixedColumns(), {spacing, spacing}, rewards["h0"]);
}

} // namespace

int BagContents::TierOf(int round)
{
    // Counts the cutoffs that are not above the round. Round 599 gives tier 0, round 600 gives 1,
    // round 1000 gives 3, and from 28500 on the tier stays at 16. The cutoffs must remain
    // ascending for this search to work.
    return static_cast<int>(std::ranges::upper_bound(kCutoffs, round) - kCutoffs.begin());
}

BagContents BagContents::OfTier(int tier)
{
    return From(GetBagRewards(GetBags(tier)));
}

BagContents BagContents::From(std::span<const SQL::BagRewards> rewards)
{
    BagContents contents;
    for (const SQL::BagRewards& reward : rewards) {
        switch (reward.RewardTypeId) {
        // Falls through on purpose: fragments of a named hero list that hero and also count as
        // soulstones. The next case sets only the flag, as it has no single hero to list.
        case Store::REWARD_TYPE_HERO_FRAGMENTS: AddOnce(contents.heroIds, reward.ResourceId); [[fallthrough]];
        case Store::REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL: contents.hasSoulstones = true; break;
        case Store::REWARD_TYPE_ITEM_FRAGMENTS:
            // An item that the design data does not know adds neither its id nor a rarity.
            if (const auto item = ItemValues::self->Get(reward.ResourceId)) {
                AddOnce(contents.rarities, item->RarityId);
                AddOnce(contents.itemIds, item->Id);
            }
            break;
        case Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY: AddOnce(contents.rarities, reward.ResourceTierId); break;
        default: break;
        }
    }
    // Rarities come from two kinds of reward in row order, so they are sorted once at the end.
    std::ranges::sort(contents.rarities);
    return contents;
}

void FairyPopupCallback(const std::string& name, UIPopup& /*popup*/, const UIElement& condensed,
                        const UIElement& detailed)
{
    if (name != "DetBut")
        return;
    // Each view is flipped by itself, so exactly one of them shows only if the template starts
    // with one shown and the other hidden.
    for (const UIElement& list : {condensed, detailed})
        list.Show(!list.IsShown());
}

void SetupBagPopup(UIPopup& popup, int round)
{
    const UIElement rewards = popup.Find("BG/Rewards");
    const BagContents contents = BagContents::OfTier(BagContents::TierOf(round));
    FillSummary(rewards, contents);
    FillDetails(rewards, contents);
    LayOutDetails(rewards);
    // Integer division drops the remainder: round 1250 is shown as 12.
    rewards["ChestNum"].SetText(Format("{0} {1}", Tr(Str::Chest), round / 100));

    // The two views are captured by value, because the handles made here end with this call while
    // the button function lives on.
    popup.SetButtonFunc([&popup, condensed = rewards["HLG"], detailed = rewards["Detailed"]](
                            const std::string& name) { FairyPopupCallback(name, popup, condensed, detailed); },
                        false);
    popup.SetExitBut("BG/ExitBut");
}
