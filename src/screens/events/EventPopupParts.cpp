/*
 * Gives the event popups small helpers that turn account, design and sale data into widget state.
 * Readers such as NetCurrency and ChestCost return an empty optional when the data is missing, and
 * their callers treat that as a state of its own or do nothing. Widgets that a popup lacks are
 * skipped, so one helper fits popups with different parts. Buying runs from ChestCost over the
 * best sale to the store.
 */
#include "screens/events/EventPopupParts.h"

#include "app/Game.h"
#include "app/OperationsManager.h"
#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "store/Store.h"
#include "store/ads/AdOperation.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/UIMan.h"

namespace EventPopups {
namespace {

using Str = LocaleIds::kStrings;

// Keeps a missing currency apart from a balance of 0.
std::optional<int> AmountIn(const std::map<int, int>& amounts, int currencyId)
{
    const auto found = amounts.find(currencyId);
    return found == amounts.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

std::string EventText(int eventId, std::string_view suffix)
{
    return Locale::self->GetStringByTag(Format("Eventid_{0}{1}", eventId, suffix));
}

void ShowEventText(const Ref<Text>& text, int eventId, std::string_view suffix)
{
    if (text)
        text->SetText(EventText(eventId, suffix));
}

void ShowText(const Ref<Text>& text, std::string value)
{
    if (text)
        text->SetText(std::move(value));
}

void ShowTimeLeft(const Ref<Text>& text, int occasionId)
{
    const auto timeLeft = OccasionsManager::self->GetTimeLeftById(occasionId);
    if (text && timeLeft && GamePanel::self)
        text->SetText(GamePanel::_TimeSpanToString(*timeLeft) + " " + Locale::self->GetString(Str::Remaining));
}

UserData* AccountOrNull()
{
    return Game::self ? Game::self->GetUserData() : nullptr;
}

std::optional<int> NetCurrency(int currencyId)
{
    const UserData* account = AccountOrNull();
    return account ? AmountIn(account->mRemoteCurrencyNetAmounts, currencyId) : std::nullopt;
}

std::optional<int> TotalCurrency(int currencyId)
{
    const UserData* account = AccountOrNull();
    return account ? AmountIn(account->mRemoteCurrencyTotalAmounts, currencyId) : std::nullopt;
}

void LowerNetCurrency(int currencyId, int amount)
{
    // The NetCurrency test also keeps operator[] below from adding an entry for a currency the
    // account lacks.
    if (UserData* account = AccountOrNull(); account && NetCurrency(currencyId))
        account->SetNetCurrency(currencyId, account->mRemoteCurrencyNetAmounts[currencyId] - amount);
}

// Ratio 0 gives 0.33, 0.5 gives about 0.665 and 1 gives about 1, so the picture is opaque once the
// case is affordable.
float SteepAlpha(float ratio)
{
    return ratio * 0.66999996f + 0.33f;
}

// Stays dimmer: ratio 1 gives about 0.66, and full opacity needs a ratio just above 2.
float GentleAlpha(float ratio)
{
    return ratio / 3 + 0.33f;
}

void ShowCase(const CaseView& view, std::optional<int> balance, int cost, CaseAlpha alpha)
{
    // Picture and animator keep their last state here.
    if (!balance) {
        ShowText(view.count, Format("0/{0}", cost));
        if (view.bar)
            view.bar->SetFillAmount(0);
        return;
    }
    ShowText(view.count, Format("{0}/{1}", *balance, cost));
    if (!view.bar)
        return;
    // The casts keep the fraction: 15 of 20 gives 0.75, so a SteepAlpha picture gets about 0.83
    // and the animator is off. 30 of 20 gives 1.5, which the count shows as it is while the fill
    // is clamped to 1.
    const float ratio = static_cast<float>(*balance) / static_cast<float>(cost);
    if (view.bar->FillAmount() != ratio)
        view.bar->SetFillAmount(Clamp01(ratio));
    if (view.picture)
        view.picture->SetAlpha(Clamp01(alpha(ratio)));
    if (view.wub)
        view.wub->SetEnabled(ratio >= 1);
}

bool HeroHasStars(int heroId, int starLevel, bool mustBeUnlocked)
{
    const Player* player = Game::self ? Game::self->GetPlayer() : nullptr;
    // Without a game, a player or a roster entry the answer is false.
    const RosterHero* hero = player ? player->GetRoster()->FindHero(heroId) : nullptr;
    return hero && (!mustBeUnlocked || hero->IsUnlocked()) && hero->StarLevel() >= starLevel;
}

void LiteUpHero(const Ref<Node>& portrait, const Ref<Image>& lock, const Ref<Image>& starFrame)
{
    if (portrait) {
        for (const Ref<Image>& image : portrait->GetAllInChildren<Image>()) {
            if (image != starFrame)
                image->SetColor(Color::White());
        }
    }
    DisableImage(lock);
}

void SetShown(const Ref<Node>& node, bool shown)
{
    if (node && node->IsActiveSelf() != shown)
        node->SetActive(shown);
}

void ShowOnly(const Ref<Node>& shown, std::initializer_list<Ref<Node>> hidden)
{
    // Hiding first means that the old and the new state don't show together, and a node named in
    // both places ends up shown.
    for (const Ref<Node>& node : hidden)
        SetShown(node, false);
    SetShown(shown, true);
}

void DisableImage(const Ref<Image>& image)
{
    if (image && image->IsEnabled())
        image->SetEnabled(false);
}

bool SaleQualifies(int saleId)
{
    return SalesManager::self->FindQualified(saleId) != nullptr;
}

void RequalifySales()
{
    SalesManager::self->LoadSales(nullptr, true);
}

std::optional<int> ChestCost(int chestId)
{
    const auto chest = GameValues::self ? GameValues::self->GetChest(chestId) : std::nullopt;
    return chest ? std::optional(chest->Cost) : std::nullopt;
}

// Doesn't look at the balance; EventCaseFields::BuyIfAffordable does that before calling.
void BuyChestOnSale(int chestId)
{
    if (!ChestCost(chestId))
        return;
    if (const auto sale = SalesManager::self->FindBestSalesEventForItem(Store::ITEM_TYPE_CHESTS, chestId))
        Store::self->PurchaseChest(chestId, sale);
}

bool RewardsPopupQueued()
{
    return UIMan::self && !UIMan::self->Rewards().empty();
}

void ShowWatchAd(const Ref<Button>& button, const Ref<Text>& count)
{
    const UserData* account = AccountOrNull();
    const int watched = account ? account->DailyManualAds() : 0;
    // Only ever disables: the button isn't enabled again here when the count is lower. Without an
    // account the count reads 0/6.
    if (button && watched >= kDailyManualAds && button->Interactable())
        button->SetInteractable(false);
    ShowText(count, Format("{0}/{1}", watched, kDailyManualAds));
}

void WatchAd()
{
    OperationsManager::self->Enqueue<AdOperation>(Game::kAdSource::Occasion, false, true, nullptr);
}

void Connect(const Ref<Button>& button, std::function<void()> action)
{
    if (button) {
        // Without this a second call would leave the old action in place, and one click would run
        // both.
        button->onClick.Clear();
        button->onClick.Add(std::move(action));
    }
}

} // namespace EventPopups
