#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"
#include "screens/PanelSlide.h"
#include "screens/UIElement.h"
#include "ui/Panel.h"

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

class WebRequest;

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
        UIElement button;
        UIElement page;
        bool filled = false;
    };

    void _OnCloseBut();
    void _SetupTabs();
    void _ChangeTab(kTabs tab);
    static void _InitItems(const UIElement& content);
    static void _InitRelics(const UIElement& content);
    void _InitPowerups(const UIElement& content);
    void _TryUsePowerup(int id);
    static void OnActivatePowerupsCallback(const WebRequest& request, int id);
    static void _UsePowerup(int id);
    void _UpdatePowerups();

    PanelSlide mSlide;
    std::array<Tab, static_cast<std::size_t>(kTabs::Length)> mTabs;
    std::vector<std::pair<SQL::Powerups, UIElement>> mPowerupCards;
    /// Asked for and not yet answered; a second press would spend another for nothing.
    std::set<int> mRequestedPowerups;
};
