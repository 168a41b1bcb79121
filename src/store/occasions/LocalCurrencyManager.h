#pragma once

#include "app/LazyAsset.h"
#include "app/Prelude.h"

#include <string>
#include <vector>

class FairyUnit;

namespace Quorvane::Currencies::Local {

class LocalCurrencyRule;

/// An event currency that the content defines. The player's amount is kept by UserData, under the currency's name.
class LocalCurrency : public Asset, public Tracked {
public:
    enum class TriggerType { Supercharge, CompletedQuest, DefeatedBoss, FairyTap, MultiplayerVictory };

    std::string m_CurrencyName;
    std::string m_LocalisedNameTag;
    SpritePtr m_CurrencySprite;
    float m_DecayRate = 0;
    std::vector<std::shared_ptr<LocalCurrencyRule>> m_CurrencyRules;

    const std::string& CurrencyName() const { return m_CurrencyName; }
    std::string LocalisedName() const;
    const auto& CurrencyRules() const { return m_CurrencyRules; }

    void Init();
    void Bind(Fields& f) override;
};

/// How much of a currency a game event is worth. A rule follows its event, but the amounts are the server's to grant.
class LocalCurrencyRule final : public Tracked {
public:
    LocalCurrency::TriggerType m_TriggerType = LocalCurrency::TriggerType::Supercharge;
    bool m_UseQuestId = false;
    int m_QuestId = 0;
    bool m_UseBossId = false;
    int m_BossId = 0;
    int m_Amount = 0;
    bool m_UseRandomAmount = false;
    int m_MinimumRandomAmount = 0;
    int m_MaximumRandomAmount = 0; ///< Never drawn itself.

    void Init(LocalCurrency& parent);
    int GetAmount() const;
    void AddAmount() {}

    void Bind(Fields& f);

private:
    template <class... Args>
    void Follow(Event<Args...>& event);
    void OnFairySpawned(FairyUnit* fairy);
    void StopWatchingFairy();

    Ref<FairyUnit> mFairyUnit;
    Ref<LocalCurrency> mParent;
};

/// An amount of one currency.
struct CurrencyAmount {
    std::shared_ptr<LocalCurrency> m_LocalCurrency;
    int m_Amount = 0;

    LocalCurrency* GetLocalCurrency() const { return m_LocalCurrency.get(); }
    int Amount() const { return m_Amount; }

    void Bind(Fields& f);
};

/// What the player must hold for one sale to qualify.
class LocalCurrencySalesAmountMap : public Asset {
public:
    int m_SaleId = 0;
    int m_EventId = 0;
    std::vector<CurrencyAmount> m_CurrencyAmounts;

    int SaleId() const { return m_SaleId; }
    int EventId() const { return m_EventId; }
    const auto& CurrencyAmounts() const { return m_CurrencyAmounts; }

    void Bind(Fields& f) override;
};

/// The event currencies and the sales that are priced in them. Lookups give null for nothing.
class LocalCurrencyManager : public Asset {
public:
    static inline LazyAsset<LocalCurrencyManager> self;
    static std::shared_ptr<LocalCurrencyManager> LoadSelf();

    std::vector<std::shared_ptr<LocalCurrency>> m_LocalCurrencies;
    std::vector<std::shared_ptr<LocalCurrencySalesAmountMap>> m_LocalCurrencySalesAmounts;

    const auto& LocalCurrencies() const { return m_LocalCurrencies; }
    const auto& LocalCurrencySalesAmounts() const { return m_LocalCurrencySalesAmounts; }

    void Init();
    void Update() {}
    bool Exists(const std::string& name) const { return GetLocalCurrency(name) != nullptr; }
    LocalCurrency* GetLocalCurrency(const std::string& name) const;
    bool HasEnoughLocalCurrencyFor(int saleId) const;
    const LocalCurrencySalesAmountMap* GetCurrenyAmountMap(int saleId) const;

    void Bind(Fields& f) override;
};

} // namespace Quorvane::Currencies::Local

using Quorvane::Currencies::Local::LocalCurrency;
using Quorvane::Currencies::Local::LocalCurrencyManager;
using Quorvane::Currencies::Local::LocalCurrencyRule;
using Quorvane::Currencies::Local::LocalCurrencySalesAmountMap;
