/*
 * Connects the event currencies with the game and with the sales priced in them. Init passes from
 * the manager to its currencies and on to their rules, and each rule subscribes to the game event
 * that its trigger type names. The handlers end in AddAmount, which has an empty body, so no
 * balance changes here. The sale checks read the balance from UserData and compare it with the
 * amounts listed for the sale.
 */
#include "store/occasions/LocalCurrencyManager.h"

#include "app/FindLast.h"
#include "app/Game.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/FairyUnit.h"
#include "content/Locale.h"
#include "engine/core/Reversed.h"
#include "guided/tutorial/TutorialManager.h"
#include "profile/QuestManager.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"

namespace Quorvane::Currencies::Local {
namespace {

// Goes from the last entry to the first and skips empty ones. Currencies are initialised without
// arguments, rules with the currency that owns them.
template <class T, class... Args>
void InitFromLast(const std::vector<std::shared_ptr<T>>& list, Args&... args)
{
    for (const auto& entry : Reversed(list)) {
        if (entry)
            entry->Init(args...);
    }
}

bool PlayerHolds(const CurrencyAmount& price)
{
    // A price without a currency counts as held. Without an account the balance is taken as 0, so
    // just a price of 0 or less is met; otherwise 50 held is enough for a price of 50.
    if (!price.m_LocalCurrency)
        return true;
    const UserData* account = Game::self ? Game::self->GetUserData() : nullptr;
    return (account ? account->GetLocalCurrencyAmount(price.m_LocalCurrency->m_CurrencyName) : 0) >= price.m_Amount;
}

} // namespace

REGISTER_ASSET(LocalCurrency);
REGISTER_ASSET(LocalCurrencySalesAmountMap);
REGISTER_ASSET(LocalCurrencyManager);

void LocalCurrency::Bind(Fields& f)
{
    f("m_CurrencyName", m_CurrencyName);
    f("m_LocalisedNameTag", m_LocalisedNameTag);
    f("m_CurrencySprite", m_CurrencySprite);
    f("m_DecayRate", m_DecayRate);
    f("m_CurrencyRules", m_CurrencyRules);
}

std::string LocalCurrency::LocalisedName() const
{
    return Locale::self->GetStringByTag(m_LocalisedNameTag);
}

void LocalCurrency::Init()
{
    InitFromLast(m_CurrencyRules, *this);
}

void LocalCurrencyRule::Bind(Fields& f)
{
    f("m_TriggerType", m_TriggerType);
    f("m_UseQuestId", m_UseQuestId);
    f("m_QuestId", m_QuestId);
    f("m_UseBossId", m_UseBossId);
    f("m_BossId", m_BossId);
    f("m_Amount", m_Amount);
    f("m_UseRandomAmount", m_UseRandomAmount);
    f("m_MinimumRandomAmount", m_MinimumRandomAmount);
    f("m_MaximumRandomAmount", m_MaximumRandomAmount);
}

// Each new battle screen initialises the rules again, so an earlier subscription is dropped first.
template <class... Args>
void LocalCurrencyRule::Follow(Event<Args...>& event)
{
    event.RemoveAll(this);
    event.Add(this, [this](Args...) { AddAmount(); });
}

void LocalCurrencyRule::Init(LocalCurrency& parent)
{
    mParent = &parent;
    // The player, the level and the battle panel may not exist yet. The rule then gets no
    // subscription from this call and needs another Init once they are there.
    switch (m_TriggerType) {
    case LocalCurrency::TriggerType::Supercharge:
        if (Game::self && Game::self->GetPlayer())
            Follow(Game::self->GetPlayer()->Prestiged);
        break;
    case LocalCurrency::TriggerType::CompletedQuest: Follow(QuestManager::self->QuestComplete); break;
    case LocalCurrency::TriggerType::DefeatedBoss:
        if (Level::self)
            Follow(Level::self->EnemyDied);
        break;
    case LocalCurrency::TriggerType::FairyTap:
        FairyUnit::Spawned.RemoveAll(this);
        FairyUnit::Spawned.Add(this, &LocalCurrencyRule::OnFairySpawned);
        break;
    case LocalCurrency::TriggerType::MultiplayerVictory:
        if (GamePanel::self)
            Follow(GamePanel::self->MultiplayerVictory);
        break;
    }
}

void LocalCurrencyRule::OnFairySpawned(FairyUnit* fairy)
{
    // One fairy is watched at a time: those that spawn meanwhile are ignored, as are those that
    // spawn during a tutorial.
    if (mFairyUnit || TutorialManager::self->IsActive())
        return;
    mFairyUnit = fairy;
    fairy->Died.Add(this, &LocalCurrencyRule::StopWatchingFairy);
    // Watching stops with the first touch, so a fairy counts once however often it is tapped.
    fairy->Touched.Add(this, [this](Vec3) {
        AddAmount();
        StopWatchingFairy();
    });
}

void LocalCurrencyRule::StopWatchingFairy()
{
    // Emptying the member first lets the next spawned fairy be watched, and makes a second call do
    // nothing.
    if (const Ref<FairyUnit> fairy = std::exchange(mFairyUnit, nullptr)) {
        fairy->Touched.RemoveAll(this);
        fairy->Died.RemoveAll(this);
    }
}

int LocalCurrencyRule::GetAmount() const
{
    // A minimum of 1 and a maximum of 4 can give 1, 2 or 3.
    return m_UseRandomAmount ? Random::Range(m_MinimumRandomAmount, m_MaximumRandomAmount) : m_Amount;
}

void CurrencyAmount::Bind(Fields& f)
{
    f("m_LocalCurrency", m_LocalCurrency);
    f("m_Amount", m_Amount);
}

void LocalCurrencySalesAmountMap::Bind(Fields& f)
{
    f("m_SaleId", m_SaleId);
    f("m_EventId", m_EventId);
    f("m_CurrencyAmounts", m_CurrencyAmounts);
}

std::shared_ptr<LocalCurrencyManager> LocalCurrencyManager::LoadSelf()
{
    return LoadVitalAsset<LocalCurrencyManager>(
        "Currencies/Local/LocalCurrencyManager", LogTypes::LocalCurrencies,
        "Please create an Local Currencies Manager in the Assets/Resources/Currencies/Local folder");
}

void LocalCurrencyManager::Bind(Fields& f)
{
    f("m_LocalCurrencies", m_LocalCurrencies);
    f("m_LocalCurrencySalesAmounts", m_LocalCurrencySalesAmounts);
}

void LocalCurrencyManager::Init()
{
    InitFromLast(m_LocalCurrencies);
}

// If two currencies share a name, the last one wins. The pointer does not own the currency, which
// belongs to the list.
LocalCurrency* LocalCurrencyManager::GetLocalCurrency(const std::string& name) const
{
    return FindLastObject(m_LocalCurrencies, [&](const auto& currency) { return currency.m_CurrencyName == name; })
        .get();
}

// True for a sale without a map. If several maps name the sale, all of them must be met, while
// GetCurrenyAmountMap returns the last one alone. With maps asking for 50 of one currency and 20
// of another, holding 60 and 10 gives false.
bool LocalCurrencyManager::HasEnoughLocalCurrencyFor(int saleId) const
{
    return std::ranges::all_of(m_LocalCurrencySalesAmounts, [saleId](const auto& map) {
        return !map || map->m_SaleId != saleId || std::ranges::all_of(map->m_CurrencyAmounts, PlayerHolds);
    });
}

const LocalCurrencySalesAmountMap* LocalCurrencyManager::GetCurrenyAmountMap(int saleId) const
{
    return FindLastObject(m_LocalCurrencySalesAmounts, [saleId](const auto& map) { return map.m_SaleId == saleId; })
        .get();
}

} // namespace Quorvane::Currencies::Local
