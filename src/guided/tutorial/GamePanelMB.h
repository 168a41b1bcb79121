/*
 * Turns a guided step's request, given as an enum value, a node or a hero slot, into a change on a
 * battle screen control. The enum overloads find their node through GetTransform and pass it to
 * the node overloads, so each action is decided in one place. Callers reach the panel through
 * self, which OnEnable sets. Highlights are remembered in mOrder, so a highlight and its removal
 * have to go through the same panel.
 */
#pragma once

#include "app/Prelude.h"

#include "guided/tutorial/ScreenHooks.h"

#include <vector>

/// Lets guided steps lock, highlight and point at the controls of the battle screen.
class GamePanelMB : public Component {
public:
    // Names a control without exposing its field. A value resolves to a node only through its own
    // case in GetTransform.
    enum class GamePanelUI {
        kMenuButton,
        kMenuButtonHandPointer,
        kClubButton,
        kClubButtonHandPointer,
        kGoldButton,
        kGemsButton,
        kHeroesButton,
        kHeroesButtonHandPointer,
        kInventoryButton,
        kPrestigeButton,
        kPrestigeButtonHandPointer,
        kStoreButton,
        kStoreButtonHandPointer,
        kProfileButton,
        kAchievementButton,
        kQuestsButton,
        kSettingsButton,
        kExitButton,
        kQuestNotification,
        kHeroNotification,
        kStoreNotification,
        kPrestigeNotification,
    };

    // The panel enabled last.
    static inline Ref<GamePanelMB> self;

    Ref<Node> GetTransform(GamePanelUI element) const;

    // These two switch everything at once and remember no earlier state: enabling all also unlocks
    // a button that was locked on its own before.
    void EnableInteractables() { _SetInteractables(true); }
    void DisableInteractables() { _SetInteractables(false); }
    void EnableInteractable(const Ref<Node>& element) { _SetInteractable(element, true); }
    void DisableInteractable(const Ref<Node>& element) { _SetInteractable(element, false); }
    void EnableInteractable(GamePanelUI element) { EnableInteractable(GetTransform(element)); }
    void DisableInteractable(GamePanelUI element) { DisableInteractable(GetTransform(element)); }
    // The index counts hero slots from 0; one outside the ability list has no effect.
    void EnableHeroAbilityButton(int index) { _SetAbilityReady(index, true); }
    void DisableHeroAbilityButton(int index) { _SetAbilityReady(index, false); }

    void ActivateUIBlocker() { ScreenHooks::Show(m_UIBlocker, true); }
    void DeactivateUIBlocker() { ScreenHooks::Show(m_UIBlocker, false); }
    // Undo a highlight before the panel is enabled again, because OnEnable replaces the record
    // that holds the former order.
    void HighlightTransform(const Ref<Node>& element, int order) { mOrder.Highlight(element, order); }
    void UnHighlightTransform(const Ref<Node>& element) { mOrder.UnHighlight(element); }
    void HighlightTransform(GamePanelUI element, int order) { HighlightTransform(GetTransform(element), order); }
    void UnHighlightTransform(GamePanelUI element) { UnHighlightTransform(GetTransform(element)); }
    void HighlightHeroAbilityButton(int index, int order);
    /// The order has no effect: the remembered one is written back.
    void UnHighlightHeroAbilityButton(int index, int order = 0);
    void HighlightHeroLevelUpButton(int index, int order);
    void UnHighlightHeroLevelUpButton(int index, int order = 0);

    // Shows or hides the very node the value names, so pass one of the HandPointer values; a
    // button's value would hide the button itself.
    void EnableHandPointer(GamePanelUI element) { ScreenHooks::Show(GetTransform(element), true); }
    void DisableHandPointer(GamePanelUI element) { ScreenHooks::Show(GetTransform(element), false); }
    // Both pointers share the one animator of slot 0. Hiding either sends Idle and switches that
    // animator off, which also stops an animation started for the other.
    void ActivateLevelUpHandPointer() { _ShowSlotPointer("ButBGHandPointer", "LevelUp", true); }
    void DeactivateLevelUpHandPointer() { _ShowSlotPointer("ButBGHandPointer", "Idle", false); }
    void ActivateAbilityHandPointer() { _ShowSlotPointer("AbilityButHandPointer", "Ability", true); }
    void DeactivateAbilityHandPointer() { _ShowSlotPointer("AbilityButHandPointer", "Idle", false); }

    void ShowFreeChestNotification();
    // For trying out the device's notifications by hand.
    static void ShowNotification();
    static void ShowRepeatingNotification();

    void Bind(Fields& f) override;

    Ref<Node> m_UIBlocker;
    Ref<Node> m_MenuButton;
    Ref<Node> m_MenuButtonHandPointer;
    Ref<Node> m_ClubButton;
    Ref<Node> m_ClubButtonHandPointer;
    // Like m_GoldButton2, m_XpButton and m_CoinCountButton, it has no enum value; within this
    // class only the calls that switch everything reach it.
    Ref<Node> m_ClubButton2;
    Ref<Node> m_GoldButton;
    Ref<Node> m_GoldButton2;
    Ref<Node> m_GemsButton;
    Ref<Node> m_AchievementButton;
    Ref<Node> m_InventoryButton;
    Ref<Node> m_QuestsButton;
    Ref<Node> m_SettingsButton;
    Ref<Node> m_ExitButton;
    Ref<Node> m_HeroesButton;
    Ref<Node> m_HeroesButtonHandPointer;
    Ref<Node> m_PrestigeButton;
    Ref<Node> m_PrestigeButtonHandPointer;
    Ref<Node> m_StoreButton;
    Ref<Node> m_StoreButtonHandPointer;
    Ref<Node> m_ProfileButton;
    Ref<Node> m_XpButton;
    Ref<Node> m_CoinCountButton;
    Ref<Node> m_QuestNotification;
    Ref<Node> m_HeroNotification;
    Ref<Node> m_StoreNotification;
    Ref<Node> m_PrestigeNotification;
    // Its children are the quest rows, which are locked and unlocked one by one; the list node
    // itself is not switched.
    Ref<Node> m_QuestsList;
    // One entry per hero slot. An empty entry is looked up under "HeroArea/HeroBGs".
    std::vector<Ref<Node>> m_HeroAbilityButtons = std::vector<Ref<Node>>(kHeroSlots);
    // Entry 0 also serves as the starting point from which the slot pointers are found.
    std::vector<Ref<Node>> m_HeroLevelUpButtons = std::vector<Ref<Node>>(kHeroSlots);

protected:
    void OnEnable() override;

private:
    // Sets the initial length of both button lists and the least length that OnEnable accepts.
    static constexpr std::size_t kHeroSlots = 5;

    void _FindSlotButtons(std::vector<Ref<Node>>& buttons, const char* pathInSlot);
    void _SetInteractables(bool on);
    static void _SetInteractable(const Ref<Node>& element, bool on);
    void _SetAbilityReady(int index, bool ready);
    void _ShowSlotPointer(const char* pointerName, const char* trigger, bool shown);

    // Remembers the order each highlighted element had before.
    ScreenHooks::HighlightOrders mOrder;
};
