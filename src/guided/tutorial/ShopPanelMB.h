/*
 * Gives guided steps one place from which to restrict the shop, reached through the static self. A
 * step can lock the panel as a whole, free the one control it wants pressed, and draw attention to
 * it with a highlight or a hand pointer. Calls by element resolve to a node and then share the
 * code of the calls by node.
 */
#pragma once

#include "app/Prelude.h"

#include "guided/tutorial/ScreenHooks.h"

/// Lets guided steps lock, highlight and point at the controls of the shop.
class ShopPanelMB : public Component {
public:
    enum class ShopPanelUI {
        kFreeChest,
        kGoldChest,
        kChestDetails,
        kChestDetailsBuy1Button,
        kChestDetailsBuy10Button,
        kChestDetailsCloseButton,
        kCloseButton,
    };

    // Set by OnEnable, so the panel enabled last is the one found here.
    static inline Ref<ShopPanelMB> self;

    // Null for a value outside the switch, and for a chest card that the shop has not set yet.
    Ref<Node> GetTransform(ShopPanelUI element) const;

    /// Also lets the list scroll again.
    void EnableInteractables();
    // Leaves the list's scrolling as it is. Call this before enabling a single control, since it
    // would lock that control again if it came afterwards.
    void DisableInteractables() { _SetInteractables(false); }
    static void EnableInteractable(const Ref<Node>& element) { _SetInteractable(element, true); }
    static void DisableInteractable(const Ref<Node>& element) { _SetInteractable(element, false); }
    // The flag matters only for a node that has a DropRateBut child; the close button also has its
    // image set to white.
    void EnableInteractable(ShopPanelUI element, bool enableDropRateButton);
    void DisableInteractable(ShopPanelUI element) { DisableInteractable(GetTransform(element)); }

    // The order goes through mOrder, so a highlight should be undone through this same panel,
    // before it is next enabled.
    void HighlightTransform(const Ref<Node>& element, int order) { mOrder.Highlight(element, order); }
    void UnHighlightTransform(const Ref<Node>& element) { mOrder.UnHighlight(element); }
    // Only the two chest cards and the close button can be highlighted by name.
    void HighlightTransform(ShopPanelUI element, int order) { HighlightTransform(_Highlightable(element), order); }
    void UnHighlightTransform(ShopPanelUI element) { UnHighlightTransform(_Highlightable(element)); }

    void EnableHandPointer(ShopPanelUI element) { ScreenHooks::Show(_HandPointer(element), true); }
    void DisableHandPointer(ShopPanelUI element) { ScreenHooks::Show(_HandPointer(element), false); }
    // Works on the "Blocker" child of the chest details, not on m_UIBlocker.
    void EnableChestDetailsBlockerButton() { ScreenHooks::Show(ScreenHooks::Child(m_ChestDetails, "Blocker"), true); }
    void DisableChestDetailsBlockerButton() { ScreenHooks::Show(ScreenHooks::Child(m_ChestDetails, "Blocker"), false); }

    void Bind(Fields& f) override;

    // The shop sets these two as it builds its cards.
    Ref<Node> m_FreeChestItemButton;
    Ref<Node> m_GoldChestItemButton;

    Ref<Node> m_UIBlocker;
    Ref<Node> m_FreeChestBuyButton;
    Ref<Node> m_GoldChestBuyOneButton;
    Ref<Node> m_CloseButton;
    Ref<Node> m_MonthlySubscriptionButton;
    Ref<Node> m_ChestsTabButton;
    Ref<Node> m_ChestsTab;
    Ref<Node> m_ChestDetails;
    Ref<Node> m_ChestDetailsBuyOneButton;
    Ref<Node> m_ChestDetailsBuyTenButton;
    Ref<Node> m_ChestDetailsCloseButton;
    Ref<Node> m_GemsTabButton;
    Ref<Node> m_GemsTab;
    Ref<Node> m_ItemsScrollRect;
    Ref<Node> m_InfoButton;

protected:
    void OnEnable() override;

private:
    void _SetInteractables(bool on);
    static void _SetInteractable(const Ref<Node>& element, bool on);
    Ref<Node> _Highlightable(ShopPanelUI element) const;
    Ref<Node> _HandPointer(ShopPanelUI element) const;

    // Shared by the calls by node and by element, and replaced with a fresh one in OnEnable.
    ScreenHooks::HighlightOrders mOrder;
};
