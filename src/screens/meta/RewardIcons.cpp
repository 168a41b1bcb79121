/*
 * Fills a row of ready-made reward slots, each a child node named by the number of its reward
 * type. ShowRewardIcons hides them all, then shows those for which the list has a reward and
 * PictureOf names an image node.
 */
#include "screens/meta/RewardIcons.h"

#include "screens/ScreenCommon.h"
#include "store/Store.h"
#include "ui/Gfx.h"

using namespace Screens;

namespace {

SpritePtr HeroPortrait(int heroId)
{
    const RosterHero* hero = LocalRoster().GetHero(heroId);
    return hero ? hero->GetPortrait() : nullptr;
}

/// Where a reward's picture goes in its slot, and the picture; none for the kinds that show only their amount.
std::pair<UIElement, SpritePtr> PictureOf(const UIElement& slot, const ListedReward& reward)
{
    switch (reward.mRewardTypeID) {
    case Store::REWARD_TYPE_GEMS: return {slot.Optional("Reward"), Gfx::TryLoad<Sprite>("UI/Sprites/icon_gem")};
    case Store::REWARD_TYPE_HERO_FRAGMENTS:
        return {slot.Optional("Reward/Stone/Mask/Hero"), HeroPortrait(reward.mResourceID)};
    default: return {};
    }
}

} // namespace

void ShowRewardIcons(const UIElement& parent, const std::vector<ListedReward>& rewards)
{
    if (!parent)
        return;
    // The same row is filled again on later redraws, so slots left from earlier rewards must go
    // first.
    for (Node* child : parent->Children())
        UIElement(Ref<Node>(child)).Hide();
    for (const ListedReward& reward : rewards) {
        // Two rewards of one type share a slot, and the later one overwrites the earlier.
        const UIElement slot = parent.Optional(std::to_string(reward.mRewardTypeID));
        if (!slot)
            continue;
        const auto [image, sprite] = PictureOf(slot, reward);
        if (!image)
            continue;
        image.SetSprite(sprite ? sprite : Gfx::Load<Sprite>("UI/ItemIcons/icon_QQ"));
        slot.Optional("Text").SetText(Format("x{0}", reward.mQuantity));
        slot.Show();
    }
}
