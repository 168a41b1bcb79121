#pragma once

#include "app/Prelude.h"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace engine {
class Animator;
class Button;
class Image;
class Text;
} // namespace engine

class UserData;

/// What the event popups share: texts by event tag, the occasion's time left, the bar of a case, the lit portraits of
/// hero goals, the watch-an-ad offer and buying a chest under its best sale.
namespace EventPopups {

/// The event whose description lines 4, 5 and 8 and whose completion caption every hero event shares.
inline constexpr int kSharedEvent = 8;
inline constexpr int kDailyManualAds = 6;

/// The text of the tag "Eventid_" + event id + suffix.
std::string EventText(int eventId, std::string_view suffix);
/// Sets the text only when the element is there.
void ShowEventText(const Ref<engine::Text>& text, int eventId, std::string_view suffix);
void ShowText(const Ref<engine::Text>& text, std::string value);

/// The occasion's time left and "Remaining"; the text stays as it was while the occasion does not run or no battle
/// screen exists.
void ShowTimeLeft(const Ref<engine::Text>& text, int occasionId);

/// The local account, or null before the login.
UserData* AccountOrNull();
std::optional<int> NetCurrency(int currencyId);
std::optional<int> TotalCurrency(int currencyId);
/// Lowers the balance, when the account has one of that currency.
void LowerNetCurrency(int currencyId, int amount);

/// The parts of a case that show the balance against its price.
struct CaseView {
    Ref<engine::Image> bar;
    Ref<engine::Text> count;
    Ref<engine::Image> picture;
    Ref<engine::Animator> wub;
};

/// The picture's opacity at a ratio of balance to price.
using CaseAlpha = float (*)(float ratio);
float SteepAlpha(float ratio);
float GentleAlpha(float ratio);

/// Without a balance: "0/" and the price, and an empty bar. With one: balance, "/", price; and with a bar, its fill,
/// the picture's opacity and the animator running exactly while the case is affordable.
void ShowCase(const CaseView& view, std::optional<int> balance, int cost, CaseAlpha alpha);

/// In the roster with at least that star level, and unlocked when asked for.
bool HeroHasStars(int heroId, int starLevel, bool mustBeUnlocked);
/// Whitens every shown image of the portrait except its star frame, and lifts the lock.
void LiteUpHero(const Ref<Node>& portrait, const Ref<engine::Image>& lock, const Ref<engine::Image>& starFrame);

/// Shows `shown` and hides the others; each only when its state differs.
void ShowOnly(const Ref<Node>& shown, std::initializer_list<Ref<Node>> hidden);
void SetShown(const Ref<Node>& node, bool shown);
void DisableImage(const Ref<engine::Image>& image);

bool SaleQualifies(int saleId);
/// Requalifies every sale, so that the popup sees the present state.
void RequalifySales();
/// Buys one chest under its best qualified sale; nothing without a design row or a sale.
void BuyChestOnSale(int chestId);
/// The price of a chest, or none without its design row.
std::optional<int> ChestCost(int chestId);

bool RewardsPopupQueued();
/// The popup's particle shows while no rewards popup is queued, and the super-case particles of the cases follow it.
template <class Cases>
void FollowRewardsQueue(const Ref<Node>& particle, Cases& cases)
{
    const bool wanted = !RewardsPopupQueued();
    if (!particle || particle->IsActiveSelf() == wanted)
        return;
    particle->SetActive(wanted);
    for (auto& gacha : cases)
        SetShown(gacha.m_SuperCaseParticle, wanted);
}

/// Disables the button from the sixth ad of the day on, and shows the count against six.
void ShowWatchAd(const Ref<engine::Button>& button, const Ref<engine::Text>& count);
/// Queues a manual ad of an occasion.
void WatchAd();
/// Makes `action` the only thing the button does.
void Connect(const Ref<engine::Button>& button, std::function<void()> action);

} // namespace EventPopups
