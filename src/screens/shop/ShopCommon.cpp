#include "screens/shop/ShopCommon.h"

#include "battle/units/Numeric.h"
#include "screens/ScreenCommon.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"

namespace Shop {

std::string GemPrice(int amount)
{
    return Format("<sprite=3> {0}", amount);
}

std::string GemBalance(int amount)
{
    return Format("<sprite=3> {0}", Numeric::Format(amount));
}

void ClearCards(const UIElement& tab)
{
    if (!tab)
        return;
    for (Node* card : tab->Children())
        card->Destroy();
}

UIElement NewCard(const std::string& templatePath, const UIElement& tab, int id)
{
    const Ref<Node> card = tab ? Gfx::TryLoad(templatePath, tab) : Gfx::TryLoad(templatePath);
    if (card)
        card->SetName(std::to_string(id));
    return card;
}

SalesEventPtr BestSale(int itemTypeId, int resourceId)
{
    return SalesManager::self->FindBestSalesEventForItem(itemTypeId, resourceId);
}

int RulesetOf(const SalesEventPtr& sale)
{
    return sale ? sale->ValidatedRuleset().Id() : -1;
}

std::string FreePullText(TimeSpan left, bool onTwoLines)
{
    const std::string pattern = onTwoLines ? "{3}\n{0: 00}:{1: 00}:{2: 00}" : "{3}{0: 00}:{1: 00}:{2: 00}";
    return Format(pattern, left.Hours(), left.Minutes(), left.Seconds(),
                  Screens::Tr(Screens::Str::Shop_FreePullFormat));
}

} // namespace Shop
