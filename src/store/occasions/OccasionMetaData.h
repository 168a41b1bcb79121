#pragma once

#include "app/Prelude.h"

#include <string>
#include <vector>

namespace Quorvane::Occasions {

/// Where an occasion shows one of its gachas or sales.
enum class Placement { None, OccasionPopup, CaseTab, CurrencyTab, SalesTab };

/// A chest that an occasion features.
struct OccasionGacha {
    using DisplayIn = Placement;

    int m_CaseId = 0;
    Ref<Node> m_GachaPrefab;
    std::string m_GachaTitleTag;
    DisplayIn m_DisplayIn = DisplayIn::None;
    std::vector<int> m_HeroIds;

    void Bind(Fields& f);
};

/// A sale that an occasion features.
struct OccasionSale {
    using DisplayIn = Placement;

    int m_SaleId = 0;
    DisplayIn m_DisplayIn = DisplayIn::None;
    bool m_ShowInStoreBanners = false;
    bool m_ShowInSalesPopup = false;
    std::string m_LocalizationTag;
    SpritePtr m_CaseSprite;

    void Bind(Fields& f);
};

/// How one occasion is shown.
class OccasionMetaData : public Asset {
public:
    int m_OccasionId = 0;
    SpritePtr m_GamePanelIcon;
    Ref<Node> m_GamePanelPopup;
    std::vector<OccasionGacha> m_Gachas;
    std::vector<OccasionSale> m_Sales;
    std::string m_MultiplayerScene;

    /// The last entry with that id, or null.
    const OccasionGacha* GetOccasionGacha(int caseId) const;
    const OccasionSale* GetOccasionSale(int saleId) const;

    void Bind(Fields& f) override;
};

} // namespace Quorvane::Occasions

using Quorvane::Occasions::OccasionGacha;
using Quorvane::Occasions::OccasionMetaData;
using Quorvane::Occasions::OccasionSale;
