/*
 * Turns the JSON grants of a reward into rows of a popup's scroll view. ReadGrants reduces each
 * object to ids with summed amounts; the Add methods look the ids up, have AddRow clone a hidden
 * template, and put the icon and tooltip on the row they get back. Rows appear in the order of the
 * calls, and none is removed here, so calling a method twice lists its grants twice.
 */
#include "battle/flow/RewardRows.h"

#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "content/design/BossValues.h"
#include "content/design/ItemValues.h"
#include "engine/core/Json.h"
#include "profile/Inventory.h"
#include "profile/Roster.h"
#include "ui/Gfx.h"
#include "ui/UIPopup.h"
#include "ui/widgets/HoverTooltip.h"

namespace {

struct Grant {
    int id = 0;
    int amount = 0;
};

// An object {"3": [5, 10], "7": 4} yields id 3 with amount 15 and id 7 with amount 4. Anything but
// an object, such as null for a missing part, yields no grants. A key that is no number becomes id
// 0.
std::vector<Grant> ReadGrants(const Json& amounts)
{
    std::vector<Grant> grants;
    if (!amounts.is_object())
        return grants;
    for (const auto& entry : amounts.items()) {
        // Walking a single number visits it once, as if it were a list of one.
        double sum = 0;
        // The sum is kept as a double, so adding up a long list cannot overflow an int on the way.
        for (const Json& part : entry.value())
            sum += json::AsInt(part);
        grants.push_back({ParseNumber<int>(entry.key()).value_or(0), ToInt(sum)});
    }
    return grants;
}

} // namespace

RewardRows::RewardRows(UIPopup& popup, const Player& player)
    : mPopup(popup), mPlayer(player), mItemRow(popup.Find("Scroll/Viewport/Content/0")),
      mHeroRow(popup.Find("Scroll/Viewport/Content/hero"))
{
    // The templates stay in the popup as sources for the clones; they are hidden so that they do
    // not show up as rows themselves.
    mItemRow->SetActive(false);
    mHeroRow->SetActive(false);
}

Ref<Node> RewardRows::AddRow(const Node& rowTemplate, std::string_view countPath, int count)
{
    const Ref<Node> row = rowTemplate.Clone(rowTemplate.Parent());
    // The template is inactive, and so is its clone until it is switched on here.
    row->SetActive(true);
    const Ref<Node> countText = row->Find(countPath);
    mPopup.SetText(Locale::self->GetString(LocaleIds::kStrings::Inventory_Multiplier, count), countText);
    // A single piece shows no multiplier; the text appears from 2 upwards.
    countText->SetActive(count > 1);
    return row;
}

// The ids are not looked up. Text tag and icon path are built from them: id 2 gives
// Currency_2_Name and Currencies/icon_currency_2.
void RewardRows::AddCurrencies(const Json& amounts)
{
    for (const Grant& grant : ReadGrants(amounts)) {
        const Ref<Node> row = AddRow(*mItemRow, "Text", grant.amount);
        HoverTooltip::SetTooltip(row, Locale::self->GetStringByTag(Format("Currency_{0}_Name", grant.id)));
        mPopup.SetSprite(Gfx::Load<Sprite>(Format("Currencies/icon_currency_{0}", grant.id)), "Image", row);
    }
}

void RewardRows::AddSoulstones(const Json& amounts)
{
    for (const Grant& grant : ReadGrants(amounts)) {
        RosterHero* hero = mPlayer.GetRoster()->FindHero(grant.id);
        // Tested before AddRow, since a row exists as soon as that is called.
        if (!hero)
            continue;
        const Ref<Node> row = AddRow(*mHeroRow, "Stone/Text", grant.amount);
        // A portrait is loaded only when the hero names an image and has none yet. The test is
        // repeated afterwards because loading may leave it without one; the row then keeps the
        // template's picture.
        if (!hero->Values().ImageName.empty() && !hero->GetPortrait())
            mPlayer.GetRoster()->LoadPortrait(hero);
        if (hero->GetPortrait())
            mPopup.SetSprite(hero->GetPortrait(), "Stone/Mask/Hero", row);
        HoverTooltip::SetSoulstoneTooltip(row, *hero);
    }
}

void RewardRows::AddRelics(const Json& amounts)
{
    for (const Grant& grant : ReadGrants(amounts)) {
        // The grant's id leads to the boss, and the boss's RelicId to the icon and the name; the
        // two numbers must not be mixed up.
        const auto boss = BossValues::self->Get(grant.id);
        if (!boss)
            continue;
        const Ref<Node> row = AddRow(*mItemRow, "Text", grant.amount);
        mPopup.SetSprite(ItemValues::self->LoadRelicIcon(boss->RelicId), "Image", row);
        HoverTooltip::SetTooltip(row, Locale::self->GetStringByTag(Format("DisplayName_Relics{0}", boss->RelicId)));
        HoverTooltip::On(row).SetPivot(0.5f, 0);
    }
}

// The fragments are collected first and get their rows in a second loop, because the order of the
// AddRow calls is the order on screen.
void RewardRows::AddFragments(const Json& amounts)
{
    std::vector<Inventory::GearFragment> fragments;
    for (const Grant& grant : ReadGrants(amounts)) {
        Inventory::GearFragment fragment(grant.id);
        fragment.SetCount(grant.amount);
        if (fragment.HasItem())
            fragments.push_back(std::move(fragment));
    }
    // Sorts in descending order and keeps the reward's order among equals: rarities 1, 3, 1, 2
    // become 3, 2, 1, 1.
    std::ranges::stable_sort(fragments, std::greater(), &Inventory::GearFragment::Rarity);

    for (const auto& fragment : fragments) {
        const Ref<Node> row = AddRow(*mItemRow, "Text", fragment.Count());
        HoverTooltip::SetGearTooltip(row, mPlayer.GetInventory(), fragment.Id());
        mPopup.SetSprite(ItemValues::self->LoadIcon(fragment.Name()), "Image", row);
    }
}
