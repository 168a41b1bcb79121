/*
 * Applies queued changes to the local player's heroes and shows the popup for a received gift.
 * Unlocking and locking share one path: Execute tries at once and Update tries again, until a
 * player with a roster exists and no multiplayer match is on; then Apply runs a single time.
 * Removing a hero and showing a gift do not wait: both mark themselves done at the start of
 * Execute, even if there turns out to be nothing to act on. For a gift, DressGift picks the
 * picture and the words by reward type, and Execute fills in the sender and the quantity.
 */
#include "profile/ProfileOperations.h"

#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "content/design/ItemValues.h"
#include "engine/widgets/Text.h"
#include "metrics/MetricsManager.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "store/Store.h"
#include "ui/UIPopup.h"

using LocaleIds::kStrings;

namespace {

const std::string kGiftPicture = "BG/MidPanel/BG/Image";
const std::string kUnknownGift = "???";

// The name's tag is the table and the id run together: "Heroes" and 12 look up
// "DisplayName_Heroes12". The word for the kind follows after a space.
std::string NameWithKind(std::string_view table, int id, kStrings kind)
{
    return Format("{0} {1}", Locale::self->GetStringByTag(Format("DisplayName_{0}{1}", table, id)),
                  Locale::self->GetString(kind));
}

std::string DressAsSoulstones(UIPopup& popup, int heroId)
{
    // The player exists here, since GiftOperation::Execute got its account through the same
    // player. A hero that the roster lacks gives an empty description and leaves the picture
    // alone.
    const RosterHero* hero = Profile::LocalPlayer()->GetRoster()->GetHero(heroId);
    if (!hero)
        return {};
    // The mask and the star are switched on only together with a portrait, so without one the
    // popup keeps the picture it was loaded with, while the description still names the hero.
    if (hero->GetPortrait()) {
        popup.SetSprite(hero->GetPortrait(), kGiftPicture + "/Mask/Hero");
        popup.SetActive(true, kGiftPicture + "/Mask");
        popup.SetActive(true, kGiftPicture + "/star");
    }
    return NameWithKind("Heroes", heroId, kStrings::Adventure_HSF);
}

std::string DressAsFragments(UIPopup& popup, int itemId)
{
    // An item without design values has no name to look up, so this test comes before the icon and
    // the tag.
    if (!ItemValues::self->Get(itemId))
        return kUnknownGift;
    if (const SpritePtr icon = ItemValues::self->LoadIcon(itemId))
        popup.SetSprite(icon, kGiftPicture);
    return NameWithKind("Items", itemId, kStrings::Fragments);
}

/// Gives the popup the gift's picture, where it has one, and returns its description.
std::string DressGift(UIPopup& popup, int typeId, int resourceId)
{
    // The resource id matters only for heroes, items and powerups. The currencies have a fixed
    // label and leave the popup's picture unchanged, as powerups do.
    switch (typeId) {
    case Store::REWARD_TYPE_HERO_FRAGMENTS: return DressAsSoulstones(popup, resourceId);
    case Store::REWARD_TYPE_ITEM_FRAGMENTS: return DressAsFragments(popup, resourceId);
    case Store::REWARD_TYPE_GOLD: return Locale::self->GetString(kStrings::XP);
    case Store::REWARD_TYPE_TICKETS: return Locale::self->GetString(kStrings::Tickets);
    case Store::REWARD_TYPE_LADDER_POINTS: return Locale::self->GetString(kStrings::LadderPoints);
    case Store::REWARD_TYPE_GEMS: return Locale::self->GetString(kStrings::Coins);
    case Store::REWARD_TYPE_POWERUPS:
        return GameValues::self->GetPowerup(resourceId) ? NameWithKind("Powerups", resourceId, kStrings::Powerups)
                                                        : kUnknownGift;
    default: return kUnknownGift;
    }
}

} // namespace

void RosterOperation::Execute()
{
    _TryApply();
}

void RosterOperation::Update(float /*deltaTime*/)
{
    _TryApply();
}

void RosterOperation::_TryApply()
{
    Player* player = Profile::LocalPlayer();
    // A failed test leaves mIsDone unset, so a later Update tries again. Testing mIsDone first
    // keeps an operation that has been applied from running twice.
    if (mIsDone || Profile::InMultiplayerMatch() || !player || !player->GetRoster())
        return;
    // Set before Apply, so that a completion callback which leads back into Update finds the
    // operation already done.
    mIsDone = true;
    Apply(*player);
}

UnlockHeroOperation::UnlockHeroOperation(int heroId, OnUnlockHeroOperationCompleted callback, bool isFromAdmin)
    : mHeroId(heroId), mIsFromAdmin(isFromAdmin), mOnUnlockHeroOperationCompleted(std::move(callback))
{
}

void UnlockHeroOperation::Apply(Player& player)
{
    player.GetRoster()->UnlockHero(mHeroId, mIsFromAdmin);
    // The callback is optional, and runs after the roster's UnlockHero so that it sees the result
    // of that call.
    if (mOnUnlockHeroOperationCompleted)
        mOnUnlockHeroOperationCompleted(mHeroId);
}

LockHeroOperation::LockHeroOperation(int heroId, bool lockPlayer, bool isFromAdmin)
    : mHeroId(heroId), mLockPlayer(lockPlayer), mIsFromAdmin(isFromAdmin)
{
}

void LockHeroOperation::Apply(Player& player)
{
    // The player's own LockHero comes first and so runs before the roster is told. Without
    // mLockPlayer only the roster changes.
    if (mLockPlayer)
        player.LockHero(mHeroId);
    player.GetRoster()->LockHero(mHeroId, mIsFromAdmin);
}

RemoveHeroOperation::RemoveHeroOperation(int id) : mId(id) {}

// Unlike the roster operations, this one also runs during a multiplayer match. Without a local
// player it removes nothing and still counts as done.
void RemoveHeroOperation::Execute()
{
    mIsDone = true;
    if (Player* player = Profile::LocalPlayer()) {
        player->RemoveHero(mId);
        player->GetRoster()->GetSelectedTeam()->RemoveHero(mId);
    }
}

GiftOperation::GiftOperation(std::string id, int typeId, int resourceId, double quantity, std::uint32_t senderId)
    : mId(std::move(id)), mTypeId(typeId), mResourceId(resourceId), mQuantity(quantity), mSenderId(senderId)
{
}

void GiftOperation::Execute()
{
    // Done even when there is no account; the gift is then neither shown nor counted in the
    // session metrics.
    mIsDone = true;
    const UserData* account = Profile::LocalAccount();
    if (!account)
        return;
    const auto popup = UIPopup::Load("Gifting/GiftReceived", UIPopup::kPopupType::Menu);
    // Another player chose the name, so it is no markup.
    popup->Find("BG/From")->Get<Text>()->SetPlainText(
        Format("{0} {1}", Locale::self->GetString(kStrings::Gifting_From), account->GuildMemberUsername(mSenderId)));
    // DressGift also sets the picture on this popup, so the call does more than supply the text.
    popup->SetText(DressGift(*popup, mTypeId, mResourceId), "BG/Text");
    popup->SetText(Locale::self->GetString(kStrings::Inventory_Multiplier, mQuantity), "BG/MidPanel/BG/Text");
    popup->SetButtonFunc([](const std::string&) {}, true);
    ++SessionMetrics().mGiftsReceived;
}
