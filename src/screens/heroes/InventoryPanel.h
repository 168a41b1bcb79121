#pragma once

#include "app/Prelude.h"
#include "screens/PanelSlide.h"
#include "ui/Panel.h"

#include <array>
#include <string>

/// The inventory screen: the player's gear fragments, relics and powerups, one tab each.
class InventoryPanel : public Panel {
public:
    enum class kTabs { Items, Relics, Powerups, Length };

    static inline Ref<InventoryPanel> self;

    using Panel::Init;
    void Init(Ref<Node> obj) override;
    void Open(const std::string& args) override;
    void Update() override;

private:
    struct Tab {
        Ref<Node> button;
        Ref<Node> page;
        bool filled = false;
    };

    void _OnCloseBut();
    void _SetupTabs();
    void _ChangeTab(kTabs tab);
    Ref<Node> _Content(kTabs tab) const;
    void _UpdateItems();
    void _UpdateRelics();
    void _UpdatePowerups();

    PanelSlide mSlide;
    std::array<Tab, static_cast<std::size_t>(kTabs::Length)> mTabs;
};
