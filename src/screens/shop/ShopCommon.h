#pragma once

#include "app/LogCaller.h"
#include "app/Prelude.h"
#include "content/design/SQL.h"
#include "platform/services/AppStore.h"
#include "screens/UIElement.h"
#include "store/sales/ISalesEvent.h"

#include <string>
#include <string_view>

/// What the parts of the shop share.
namespace Shop {

/// A price in gems: the gem sprite and the whole number.
std::string GemPrice(int amount);
/// The gem balance, shortened as the battle screen shortens large amounts.
std::string GemBalance(int amount);

/// Removes every card of a tab; they go at the end of the frame.
void ClearCards(const UIElement& tab);
/// A new copy of a card template under the tab, named by its id; empty when the template is missing.
UIElement NewCard(const std::string& templatePath, const UIElement& tab, int id);
/// Where a card keeps its texts and pictures.
inline constexpr std::string_view kCardBody = "imgBackground/VerticalLayoutGroup/";
/// The newcomer's pack's picture on its cards, below "UI/Sprites/".
inline constexpr std::string_view kFirstTimePackIcon = "corrivan_ad";
/// A part of a card's body, by its path below it; empty when the card has no such part.
UIElement CardPart(const UIElement& card, std::string_view name);

/// The platform's product of a purchasable, when the store offers it now; when it does not, the reason is logged under
/// the caller's name (`HERE_CALLER`), the operation that was filling its tab.
const platform::Product* OfferedProduct(const platform::ProductCollection& products, const SQL::Purchasables& item,
                                        LogCaller caller);
/// The sale that takes most off the good, or null.
SalesEventPtr BestSale(int itemTypeId, int resourceId);
/// The ruleset under which the sale qualified, or -1 without a sale.
int RulesetOf(const SalesEventPtr& sale);

/// One row of an offer's rewards, from the row template of the sale details; none for a reward of a kind that the
/// list does not show.
void AddRewardRow(const UIElement& list, int rewardTypeId, int resourceId, int quantity);

/// The time until a free pull, hours, minutes and seconds after the caption; whole days are left out.
std::string FreePullText(TimeSpan left, bool onTwoLines);

} // namespace Shop
