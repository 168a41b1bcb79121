/*
 * Fills the popup of an occasion from three goals, two currencies and one hero, and combines their
 * progress into a single bar. ShowEventPopup checks the occasion and its trunks before it loads
 * anything, then lets one helper fill each part of the frame. The goal helpers draw their part and
 * also return its progress, so drawing and adding up happen in one pass. ShowPrize works apart
 * from the bar and goes by the state of the sale alone.
 */
#include "screens/battle/EventPopup.h"

#include "content/design/GameValues.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/TimeTexts.h"
#include "store/Store.h"
#include "store/occasions/LocalCurrencyManager.h"
#include "store/sales/SalesManager.h"
#include "ui/buttons/UIBut.h"

using namespace Screens;

namespace {

constexpr int kEventHero = 32;
constexpr int kEventSale = 4;
constexpr int kChestItem = 1;
constexpr int kCurrencies = 2;
// Four stars complete the hero goal; three stars count as 0.75.
constexpr float kProgressPerStar = 0.25f;

// Darkens only the pictures named by path, since the goals differ in which images they contain.
void MarkReached(const UIElement& goal, std::initializer_list<const char*> pictures)
{
    goal["Shadow"].Show();
    goal["Check"].Show();
    for (const char* path : pictures)
        goal[path].Tint(Color::Gray());
}

/// Returns the progress, from 0 to 1.
float ShowCurrencyGoal(const UIElement& goal, const LocalCurrency& currency, const LocalCurrencySalesAmountMap& price)
{
    const auto& amounts = price.CurrencyAmounts();
    // Compares addresses, not names, so the price must refer to the very currency object that the
    // caller passes.
    const auto needed =
        std::ranges::find(amounts, &currency, [](const auto& amount) { return amount.GetLocalCurrency(); });
    // A currency that the price does not mention leaves its goal as the template has it and adds
    // nothing to the bar.
    if (needed == amounts.end())
        return 0;

    const int owned = Account().GetLocalCurrencyAmount(currency.CurrencyName());
    goal["Image"].SetSprite(currency.m_CurrencySprite);
    goal["BG/Text"].SetText(Format("{0}/{1}", owned, needed->Amount()));
    const float progress = static_cast<float>(owned) / static_cast<float>(needed->Amount());
    // Tested before clamping, so owning more than is needed also counts as reached.
    if (progress >= 1)
        MarkReached(goal, {"Image"});
    // The clamp keeps a surplus in one goal from making up for another: 300 owned of 200 counts as
    // 1, not 1.5.
    return Clamp01(progress);
}

void ListEarningRules(const UIElement& rowTemplate, const LocalCurrency& currency)
{
    for (const auto& rule : currency.CurrencyRules()) {
        const UIElement row = rowTemplate.Copy("Rule");
        // Copy places the row last and this moves it to the front, so the rows end up in reverse:
        // the last rule of the second currency stands first.
        row->SetAsFirstSibling();
        row["Image"].SetSprite(currency.m_CurrencySprite);
        row["Image/Text"].SetText(Format("x{0}", rule->GetAmount()));
        row["Text"].SetText(Tag("LocalCurrency_TriggerType_{0}", ToUnderlying(rule->m_TriggerType)));
    }
}

/// Returns the sum of both currencies' progress; nothing when the content does not define them.
std::optional<float> ShowCurrencies(const UIElement& frame)
{
    const auto& currencies = LocalCurrencyManager::self->LocalCurrencies();
    if (currencies.size() < kCurrencies) {
        Log::Error("WE NEED TWO CURRENCIES FOR THIS EVENT TO WORK");
        return std::nullopt;
    }
    const LocalCurrencySalesAmountMap* price = LocalCurrencyManager::self->GetCurrenyAmountMap(kEventSale);
    if (!price) {
        Log::Error("NEED THE CURRENCY MAP");
        return std::nullopt;
    }

    float progress = 0;
    for (std::size_t index = 0; index < kCurrencies; ++index) {
        progress += ShowCurrencyGoal(frame[Format("Top/Currency{0}", index)], *currencies[index], *price);
        // Both currencies copy the same template row, so their rules share one list.
        ListEarningRules(frame["LowerBG/Rewards/0"], *currencies[index]);
    }
    return progress;
}

float ShowHeroGoal(const UIElement& goal)
{
    const RosterHero* hero = LocalRoster().GetHero(kEventHero);
    if (!hero)
        return 0;
    // The hero's face comes with its content, which the template cannot hold, so it is set here.
    goal["hero/Stone/Mask/Hero"].SetSprite(hero->GetPortrait());
    // A locked hero still shows its portrait but earns no stars and no progress.
    if (!hero->IsUnlocked())
        return 0;

    for (int star = 0; star < hero->StarLevel(); ++star)
        goal.Optional(Format("BG/Star/{0}", star)).Tint(Color::White());
    const float progress = static_cast<float>(hero->StarLevel()) * kProgressPerStar;
    if (progress >= 1)
        MarkReached(goal, {"hero/Stone", "hero/Stone/Mask/Image", "hero/Stone/Mask/Hero"});
    return Clamp01(progress);
}

void MarkCollected(UIBut& but)
{
    UIElement(&but.GetNode())["Text"].SetText(Tr(Str::Congratulations));
}

void ShowPrize(const UIElement& lower)
{
    const auto sale = SalesManager::self->FindQualified(kEventSale);
    const auto* chest = sale ? sale->GetFirstItem(kChestItem) : nullptr;
    // Counts as collected only when no sale qualifies any more and at least one purchase for this
    // event is on record. A sale that still qualifies always wins over earlier purchases.
    const bool collected = !sale && SalesManager::self->GetNumberOfSalesForSalesEvent(kEventSale) >= 1;
    const auto but = lower["ButBG/But"].Get<UIBut>();
    // With neither a chest to collect nor a past purchase, the description stays and the button
    // area is left as it is.
    if (!but || (!chest && !collected))
        return;

    lower["Desc"].Hide();
    lower["ButBG"].Show();
    if (collected) {
        // Bought on an earlier visit: it takes no more clicks but keeps the look it has.
        but->SetInteractableKeepingLook(false);
        MarkCollected(*but);
        return;
    }
    lower["ButBG/But/Text"].SetText(Tr(Str::Guild_Ladder_Collect));
    // The sale and the chest id are captured by value, because the click comes after this function
    // has returned.
    but->SetFunc([sale, chestId = chest->ResourceId()](UIBut& clicked, bool) {
        Store::self->PurchaseChest(chestId, sale);
        clicked.SetInteractable(false);
        clicked.SetFunc(nullptr); // The button runs a copy of this, so it may let go of it here.
        MarkCollected(clicked);
    });
}

} // namespace

void ShowEventPopup(int occasionId)
{
    const auto occasion = GameValues::self->GetEvent(occasionId);
    const auto trunks = GameValues::self->GetEventTrunks(occasionId);
    if (!occasion || trunks.empty())
        return;
    const auto popup = UIPopup::Load("ZelquinEvent", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    popup->SetExitBut("BG/ExitBut");

    const UIElement frame = popup->Find("BG");
    const auto currencyProgress = ShowCurrencies(frame);
    if (!currencyProgress)
        return;
    if (const auto fixed = GameValues::self->GetTrunkFixedRewards(trunks.front().Id); !fixed.empty())
        frame["LowerBG/Rewards/Ilvera/Stone/Text"].SetText(Format("x{0}", fixed.front().Quantity));
    // Hidden only here, after the rules were copied from it. Copy switches each copy on, so the
    // rule rows stay visible.
    frame["LowerBG/Rewards/0"].Hide();

    // An end that does not parse falls back to a default DateTime, so the popup still opens.
    const DateTime end = DateTime::Parse(occasion->End).value_or(DateTime()).AddHours(10);
    frame["Top/TimeBG/Time"].SetText(ShortTimeText(end - Time::UtcNow()) + " remaining");
    ShowPrize(frame["LowerBG"]);

    // The three goals weigh the same. A hero at 0.75 with currencies at 0.5 and 1 gives 2.25 / 3 =
    // 0.75, shown as 75%.
    const float progress = (ShowHeroGoal(frame["Top/Hero0"]) + *currencyProgress) / 3;
    frame["LowerBG/BarBG/Bar"].SetFill(progress);
    frame["LowerBG/BarBG/Bar/Text"].SetText(Format("{0:0}%", progress * 100));
}
