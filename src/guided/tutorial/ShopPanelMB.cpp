/*
 * Turns an element of the shop into its node, then switches that node's buttons, highlights it or
 * shows its hand pointer. The calls that lock or unlock go through _SetInteractable, one node at a
 * time, whether they cover the whole panel or a single control. OnEnable publishes the panel
 * through self, which is where other code picks it up.
 */
#include "guided/tutorial/ShopPanelMB.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "ui/buttons/UIBut.h"

REGISTER_COMPONENT(ShopPanelMB);

using ScreenHooks::Child;
using ScreenHooks::On;

void ShopPanelMB::Bind(Fields& f)
{
    // The keys are plain strings, so renaming a field leaves its key as it was.
    f("m_FreeChestItemButton", m_FreeChestItemButton);
    f("m_GoldChestItemButton", m_GoldChestItemButton);
    f("m_UIBlocker", m_UIBlocker);
    f("m_FreeChestBuyButton", m_FreeChestBuyButton);
    f("m_GoldChestBuyOneButton", m_GoldChestBuyOneButton);
    f("m_CloseButton", m_CloseButton);
    f("m_MonthlySubscriptionButton", m_MonthlySubscriptionButton);
    f("m_ChestsTabButton", m_ChestsTabButton);
    f("m_ChestsTab", m_ChestsTab);
    f("m_ChestDetails", m_ChestDetails);
    f("m_ChestDetailsBuyOneButton", m_ChestDetailsBuyOneButton);
    f("m_ChestDetailsBuyTenButton", m_ChestDetailsBuyTenButton);
    f("m_ChestDetailsCloseButton", m_ChestDetailsCloseButton);
    f("m_GemsTabButton", m_GemsTabButton);
    f("m_GemsTab", m_GemsTab);
    f("m_ItemsScrollRect", m_ItemsScrollRect);
    f("m_InfoButton", m_InfoButton);
}

void ShopPanelMB::OnEnable()
{
    self = this;
    // Orders recorded during an earlier showing are dropped, so a highlight still on at that point
    // can no longer be undone from this record.
    mOrder = {};
}

Ref<Node> ShopPanelMB::GetTransform(ShopPanelUI element) const
{
    switch (element) {
    case ShopPanelUI::kFreeChest: return m_FreeChestItemButton;
    case ShopPanelUI::kGoldChest: return m_GoldChestItemButton;
    case ShopPanelUI::kChestDetails: return m_ChestDetails;
    case ShopPanelUI::kChestDetailsBuy1Button: return m_ChestDetailsBuyOneButton;
    case ShopPanelUI::kChestDetailsBuy10Button: return m_ChestDetailsBuyTenButton;
    case ShopPanelUI::kChestDetailsCloseButton: return m_ChestDetailsCloseButton;
    case ShopPanelUI::kCloseButton: return m_CloseButton;
    default: return {};
    }
}

void ShopPanelMB::EnableInteractables()
{
    _SetInteractables(true);
    ScreenHooks::SetVerticalScroll(m_ItemsScrollRect, true);
}

void ShopPanelMB::_SetInteractables(bool on)
{
    // The buttons of the chest details are in neither loop, so a step has to lock those by
    // element.
    for (const Ref<Node>& element :
         {m_MonthlySubscriptionButton, m_ChestsTabButton, m_GemsTabButton, m_CloseButton, m_InfoButton})
        _SetInteractable(element, on);
    for (const Ref<Node>& tab : {m_GemsTab, m_ChestsTab}) {
        // Cards are looked up at the time of the call, in both tabs. One that is added later keeps
        // its own state until this runs again.
        for (Node* card : ScreenHooks::Children(tab))
            _SetInteractable(card, on);
    }
}

void ShopPanelMB::_SetInteractable(const Ref<Node>& element, bool on)
{
    ScreenHooks::SetStandardButtons(element, on);
    // A node may carry either kind of button, so both are set.
    for (const auto& button : ScreenHooks::Below<UIBut>(element, false))
        button->SetInteractableKeepingLook(on);
}

void ShopPanelMB::EnableInteractable(ShopPanelUI element, bool enableDropRateButton)
{
    const Ref<Node> node = GetTransform(element);
    EnableInteractable(node);
    // Comes after the general call so that the flag has the last word: a chest card enabled with
    // false can be pressed while its DropRateBut cannot.
    if (const auto dropRates = On<Button>(Child(node, "DropRateBut")))
        dropRates->SetInteractable(enableDropRateButton);
    if (const auto image = On<Image>(node); image && element == ShopPanelUI::kCloseButton)
        image->SetColor(Color::White());
}

Ref<Node> ShopPanelMB::_Highlightable(ShopPanelUI element) const
{
    // Other elements give a null node even where GetTransform knows one, as for kChestDetails.
    const bool can = element == ShopPanelUI::kFreeChest || element == ShopPanelUI::kGoldChest ||
                     element == ShopPanelUI::kCloseButton;
    return can ? GetTransform(element) : nullptr;
}

Ref<Node> ShopPanelMB::_HandPointer(ShopPanelUI element) const
{
    // For the chest details the hand is looked up under the first buy button, and for the close
    // button the search starts at ".." instead of at the button.
    const std::string_view holder = element == ShopPanelUI::kChestDetails  ? "BG/Buts/Buy1/Buy1But"
                                    : element == ShopPanelUI::kCloseButton ? ".."
                                                                           : "";
    return Child(Child(GetTransform(element), holder), ScreenHooks::kHandPointer);
}
