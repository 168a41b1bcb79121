/*
 * Runs the popups that sell a gem bundle with gifts for club members and the subscription, and
 * computes the gift limit and the club's bonus gems. For a bundle, _GiftingIAP fills the popup and
 * _SetupGiftingList ticks the first recipients, after which _OnGiftRowClick changes the choice.
 * The ticks, mGiftCounter and the list behind mGiftIds describe the same choice and have to change
 * together. _ShowGiftCount decides from them whether the buy button can be pressed, and the
 * purchase hands the list to PurchasingManager. Init must have run before, since it sets mGiftIds.
 */
#include "screens/shop/ShopPanel.h"

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "metrics/MetricsManager.h"
#include "platform/Settings.h"
#include "platform/services/Device.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

using namespace Screens;

namespace {

/// The daily reward of the subscription comes at the turn of the game's day.
constexpr int kDailyRewardHourUtc = 10;

void OpenLink(const char* name)
{
    platform::Device::Get().OpenUrl(platform::Settings::Current().Link(name));
}

} // namespace

int ShopPanel::MaxGifts()
{
    // Rank 0 allows 3 gifts, ranks 1 to 19 allow 4, and 20 or more allow 5.
    const int level = Account().GuildVIPRank();
    return level < 1 ? 3 : level < 20 ? 4 : 5;
}

int ShopPanel::ClubBonusGems(int gems, int clubVipLevel)
{
    // Hundredths, so that the shares add up exactly.
    int share = 0;
    // The shares add up over the levels reached: level 10 has 2 + 3 + 10 = 15 hundredths, so 1000
    // gems bring 150 more, and from level 20 on it is 25 hundredths.
    for (const auto& [level, more] : {std::pair{1, 2}, {5, 3}, {10, 10}, {15, 5}, {20, 5}}) {
        if (clubVipLevel >= level)
            share += more;
    }
    // The product is formed in long long so that a large bundle does not overflow int. The
    // division drops the fraction: 99 gems at level 1 give 198 / 100 = 1.
    return static_cast<int>(static_cast<long long>(gems) * share / 100);
}

void ShopPanel::_OnGiftButs(const std::string& name, const SQL::Purchasables& item, const SalesEventPtr& salesEvent,
                            int rulesetID, int itemTypeId, int itemId)
{
    // The handler receives the name of the pressed button, and any other than the buy button buys
    // nothing.
    if (name != "YesBut")
        return;
    // The list belongs to the account and may still hold an earlier choice, which must not go
    // along with an item that allows no gifts.
    if (item.GiftingAllowed == 0)
        mGiftIds->clear();
    PurchasingManager::self->Purchase(item.BundleID(), *mGiftIds, salesEvent, rulesetID, itemTypeId, itemId);
}

void ShopPanel::_GiftingIAP(const SQL::Purchasables& item, const std::optional<SQL::PurchasableStepRewards>& reward,
                            const platform::Product& product, const SalesEventPtr& salesEvent, int rulesetID,
                            int itemTypeId, int itemId)
{
    LOG_INFO(Sales, "Purchasing IAP with ruleset: {0}", rulesetID);
    if (MenuPopupShowing())
        return;
    // _SetupGiftingList counts up from this value, so a count left from an earlier popup would use
    // up places.
    mGiftCounter = 0;
    const auto popup = UIPopup::Load("gifting/IAP", UIPopup::kPopupType::Menu);
    const UIElement dialog = popup->Find("BG");
    dialog["Title"].SetText(product.localizedTitle);
    dialog["YesBut/Text"].SetText(product.localizedPriceString);

    // A bundle without a reward row gives no gems, and so no bonus either.
    const int gems = reward ? reward->Quantity : 0;
    // The bonus needs both a reward row and its VipBonus mark. With 500 gems at rank 5 it is 5
    // hundredths, so the popup shows 500, "+ 25" and "= 525".
    const int bonus = reward && reward->VipBonus != 0 ? ClubBonusGems(gems, Account().GuildVIPRank()) : 0;
    const UIElement middle = dialog["MidPanel"];
    middle["Gems"].SetText(std::to_string(gems));
    middle["VIP"].SetText("+ " + std::to_string(bonus));
    middle["Total"].SetText("= " + std::to_string(bonus + gems));
    middle["VIPReward"].SetText(Format("+{0} {1}", item.VipPoints, Tr(Str::VIPPoints)));
    const UIElement coin = middle.Optional("CoinImg/mask/Image");
    const UIElement shadow = middle.Optional("CoinImg/mask/shadow");
    // The picture and its shadow change together or not at all: if either node or the sprite is
    // not found, both keep what they show.
    if (const auto sprite = coin && shadow ? Gfx::TryLoad<Sprite>("UI/Sprites/" + item.Icon.value_or("")) : nullptr) {
        coin.SetSprite(sprite);
        shadow.SetSprite(sprite);
    }
    // The item and the sale are captured by value, because the button is pressed after this
    // method's reference parameters may be gone.
    popup->SetButtonFunc(Guard(this,
                               [this, item, salesEvent, rulesetID, itemTypeId, itemId](const std::string& name) {
                                   _OnGiftButs(name, item, salesEvent, rulesetID, itemTypeId, itemId);
                               }),
                         true);
    _SetupGiftingList(popup);
}

void ShopPanel::_SetupGiftingList(const Ref<UIPopup>& popup)
{
    std::vector<std::uint64_t> chosen;
    const UIElement dialog = popup->Find("BG");
    // The template row lies beside the list, not inside it, so clearing the list leaves it
    // available for copying.
    const UIElement rowTemplate = dialog["Scroll/Viewport/0"];
    const UIElement list = dialog["Scroll/Viewport/Content"];
    Shop::ClearCards(list);
    const auto members = Account().GuildMembersSorted();
    const int most = MaxGifts();
    // Without club members there is nobody to choose, so the button is enabled at once and the
    // stored recipients are emptied.
    if (members.empty()) {
        dialog["Text"].SetText(Tr(Str::Shop_JoinGuild));
        dialog["Text"].Show();
        dialog["Count"].Hide();
        dialog["YesBut"].SetInteractable(true);
        *mGiftIds = chosen;
        return;
    }
    dialog["Text"].Hide();
    const std::string& me = GameValues::self->Username();
    for (const auto& [accountId, member] : members) {
        // The player's own entry gets no row, though it still counts in members.size(), which
        // _ShowGiftCount allows for.
        if (member.mUsername == me)
            continue;
        const UIElement row = rowTemplate.Copy(std::to_string(accountId), list);
        ShowTheirWords(row["Name"], member.mUsername);
        if (const auto icon = Gfx::TryLoad<Sprite>(Format("UI/AccountIcons/{0}", member.mIconID)))
            row["Image"].SetSprite(icon);
        // The first members in the sorted order are ticked in advance up to the limit. With a
        // limit of 3 and seven members including the player, there are six rows and the first
        // three are ticked.
        const bool isChosen = mGiftCounter < most;
        if (isChosen) {
            chosen.push_back(accountId);
            ++mGiftCounter;
        }
        row["Toggle/Mark"].Show(isChosen);
        row.OnClick(Guard(this, [this, popup, row, id = accountId] { _OnGiftRowClick(popup, row, id); }));
    }
    *mGiftIds = chosen;
    _ShowGiftCount(popup, members.size());
}

void ShopPanel::_OnGiftRowClick(const Ref<UIPopup>& popup, const UIElement& row, std::uint64_t accountId)
{
    const UIElement mark = row["Toggle/Mark"];
    // The mark's visibility is the row's only record of being chosen. Removing a tick is possible
    // at any count, while adding one stops at the limit; a press beyond it changes neither the
    // list nor the metric.
    if (mark.IsShown()) {
        mark.Hide();
        std::erase(*mGiftIds, accountId);
        --mGiftCounter;
        SessionMetrics().mChangedAGiftCheckbox = 1;
    } else if (mGiftCounter < MaxGifts()) {
        mark.Show();
        mGiftIds->push_back(accountId);
        ++mGiftCounter;
        SessionMetrics().mChangedAGiftCheckbox = 1;
    }
    _ShowGiftCount(popup, Account().GuildMembersSorted().size());
}

void ShopPanel::_ShowGiftCount(const Ref<UIPopup>& popup, std::size_t members)
{
    const UIElement dialog = popup->Find("BG");
    const int most = MaxGifts();
    dialog["Count"].SetText(Format("{0}/{1}", mGiftCounter, most));
    // The one added stands for the player, who is among the members but cannot be chosen. In a
    // club of three, two ticks give 3 == 2 + 1, so the button works although the limit of 3 is not
    // reached.
    const bool everyoneChosen = members == static_cast<std::size_t>(mGiftCounter) + 1;
    dialog["YesBut"].SetInteractable(mGiftCounter == most || everyoneChosen);
}

void ShopPanel::_IAPSubscription(const SQL::Purchasables& item, const platform::Product& product,
                                 const SalesEventPtr& salesEvent, int rulesetID, int itemTypeId, int itemId)
{
    if (MenuPopupShowing())
        return;
    mGiftCounter = 0;
    const auto popup = UIPopup::Load("gifting/Subscription", UIPopup::kPopupType::Menu);
    popup->SetExitBut("BG/ExitBut");
    const UIElement dialog = popup->Find("BG");
    dialog["Title"].SetText(product.localizedTitle);
    dialog["YesBut/Text"].SetText(product.localizedPriceString);
    const UIElement legal = dialog["Legal"];
    legal.Optional("Info").SetText(Tr(Str::Subscription_AndroidLegal, product.localizedPriceString));
    legal.Optional("PPBut").OnClick([] { OpenLink("privacy"); });
    legal.Optional("PPBut/Text").SetText(Tr(Str::Subscription_PP));
    legal.Optional("TOUBut").OnClick([] { OpenLink("terms"); });
    legal.Optional("TOUBut/Text").SetText(Tr(Str::Subscription_TermsOfUse));
    dialog.Optional("InfoBut").Hide();
    // What the pass brings each day, so that the player knows it before the terms.
    if (const UIElement perks = dialog.Optional("Rewards/List")) {
        for (const SQL::PurchasableDailyRewards& daily : Store::self->GetPurchasableDailyRewards(item.Id))
            Shop::AddRewardRow(perks, daily.RewardTypeId, daily.ResourceId, daily.Quantity);
    }
    // One button serves two steps, told apart by whether the terms are shown. A press while they
    // are hidden swaps the rewards for the terms and returns; a press while they are shown makes
    // the purchase.
    dialog["YesBut"].OnClick(Guard(this, [this, popup, dialog, item, salesEvent, rulesetID, itemTypeId, itemId] {
        const UIElement legal = dialog["Legal"];
        if (!legal.IsShown()) {
            dialog["Rewards"].Hide();
            legal.Show();
            return;
        }
        if (item.GiftingAllowed == 0)
            mGiftIds->clear();
        PurchasingManager::self->Purchase(item.BundleID(), *mGiftIds, salesEvent, rulesetID, itemTypeId, itemId);
        popup->Destruct();
        legal.Hide();
    }));
}

void ShopPanel::_SubscriptionInfo()
{
    const auto popup = UIPopup::Load("Error", UIPopup::kPopupType::Menu);
    // The hour is fixed in UTC and shifted to local time for display, so an offset of two hours
    // shows 12:00. Only the time of day is printed, so the date it is built on does not appear.
    const DateTime reward = Time::UtcNow().Date().AddHours(kDailyRewardHourUtc) + Time::UtcOffset();
    popup->SetText(Tr(Str::Subscription_InfoTitle), "Title");
    // The labels are arguments 2 and 3 but stand before their values: first the end date of the
    // subscription, then the time of the daily reward.
    popup->SetText(Format("{2} {0}\n\n{3} {1}", (Account().SubscriptionTime() + Time::UtcOffset()).ToShortDateString(),
                          reward.ToShortTimeString(), Tr(Str::Subscription_InfoEnd), Tr(Str::Subscription_InfoDaily)),
                   "Text");
}
