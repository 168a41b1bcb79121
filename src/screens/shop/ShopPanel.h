#pragma once

#include "app/Prelude.h"

#include "ui/Panel.h"

#include <string>

/// The shop screen, as the rest of the game sees it: what to redraw when gems, tickets or sales change under it.
class ShopPanel : public Panel {
public:
    /// Empty unless the shop is open.
    static inline Ref<ShopPanel> self;

    /// Redraws the gem count and the deals.
    virtual void Refresh() = 0;
    virtual void RefreshTickets() = 0;
    /// Rebuilds a tab: 1 chests, 2 gems, 3 offers.
    virtual void RefreshItemList(int tab) = 0;
    virtual void BannerClicked(const std::string& name) = 0;
};
