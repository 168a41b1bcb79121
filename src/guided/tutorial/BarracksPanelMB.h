/*
 * Gives guided steps paired on and off calls for the controls of the heroes screen. Nearly all of
 * them are one-line wrappers that pass a bool to a private setter, so both halves of a pair act on
 * the same node by the same route. Fixed controls are named by an enum value that GetTransform
 * turns into a node, while roster entries are reached by child index plus a path below the entry.
 * Pointers, highlights and button locks are separate calls, so a step that sets several of them
 * has to undo each one.
 */
#pragma once

#include "app/Prelude.h"

#include "guided/tutorial/ScreenHooks.h"

#include <string_view>

/// Lets guided steps lock, highlight and point at the controls of the heroes screen.
class BarracksPanelMB : public Component {
public:
    // Every value but the last has a node field of the same name below. kTotalHeroLevels has none,
    // as the only field that goes with it is a hand pointer. The roster list, its scroll and the
    // gear set have no value here and are reached through their own methods.
    enum class BarracksPanelUI {
        kTeamOneButton,
        kTeamTwoButton,
        kTeamThreeButton,
        kDetailsButton,
        kSpendAllXpButton,
        kLevelUpMultiplierButton,
        kCloseButton,
        kDetailCloseButton,
        kDetailReplaceButton,
        kDetailLevelUpButton,
        kHeroDetail,
        kHeroLevels,
        kHeroLevelsInfo,
        kTotalHeroLevels,
    };
    enum class ButtonTypes { Standard, UI, UIHold, UIDrag, All };

    // One reference shared by the whole program. There may be no heroes screen at a given moment,
    // so test it before calling a member that is not static.
    static inline Ref<BarracksPanelMB> self;

    Ref<Node> GetTransform(BarracksPanelUI element) const;

    // These two are static, because popups use them while no heroes screen exists.
    static void EnableInteractable(const Ref<Node>& tf, ButtonTypes types) { _SetButtons(tf, types, true); }
    static void DisableInteractable(const Ref<Node>& tf, ButtonTypes types) { _SetButtons(tf, types, false); }
    // The overloads by element act on all button types. To switch a single type, pass the result
    // of GetTransform to the static overload.
    void EnableInteractable(BarracksPanelUI element) { _SetButtons(GetTransform(element), ButtonTypes::All, true); }
    void DisableInteractable(BarracksPanelUI element) { _SetButtons(GetTransform(element), ButtonTypes::All, false); }
    // To undo a lock, pass the same types and the same roster flag that set it.
    void EnableInteractables(ButtonTypes types, bool bOnlyRoster) { _SetInteractables(types, bOnlyRoster, true); }
    void DisableInteractables(ButtonTypes types, bool bOnlyRoster) { _SetInteractables(types, bOnlyRoster, false); }
    void EnableGearsetItem(int index) { _SetGearsetItem(index, true); }
    void DisableGearsetItem(int index) { _SetGearsetItem(index, false); }
    void EnableRosterListScroll() { ScreenHooks::SetVerticalScroll(m_RosterListScroll, true); }
    void DisableRosterListScroll() { ScreenHooks::SetVerticalScroll(m_RosterListScroll, false); }
    void EnableTotalHeroLevelsHandPointer() { ScreenHooks::Show(m_TotalHeroLevelsHandPointer, true); }
    void DisableTotalHeroLevelsHandPointer() { ScreenHooks::Show(m_TotalHeroLevelsHandPointer, false); }

    // Roster entries. The index is the hero's position plus one, since the list's first child is no hero.
    void EnableHeroInRosterList(int index) { _SetEntryButtons(index, "", true); }
    // The empty path selects the entry itself rather than one button in it. Index 0 is the child
    // that is no hero, so the first hero is 1 and the third is 3.
    void DisableHeroInRosterList(int index) { _SetEntryButtons(index, "", false); }
    void EnableLevelUpButtonInRosterList(int index) { _SetEntryButtons(index, kLevelUpButton, true); }
    void DisableLevelUpButtonInRosterList(int index) { _SetEntryButtons(index, kLevelUpButton, false); }
    void EnablePortraitButtonOnHeroInRosterList(int index) { _SetEntryButtons(index, kPortraitButton, true); }
    void DisablePortraitButtonOnHeroInRosterList(int index) { _SetEntryButtons(index, kPortraitButton, false); }
    // Unlocking has a setter of its own that takes no path, while the pointer and the highlight
    // for the same button go through kUnlockButton.
    void EnableUnlockHeroButtonOnHeroInRosterList(int index) { _SetUnlockButton(index, true); }
    void DisableUnlockHeroButtonOnHeroInRosterList(int index) { _SetUnlockButton(index, false); }
    void EnableClickHandlerOnHeroPortrait(int index) { _SetPortraitClick(index, true); }
    void DisableClickHandlerOnHeroPortrait(int index) { _SetPortraitClick(index, false); }
    void EnableUnlockHeroButtonHandPointerOnHeroInRosterList(int index) { _PointAt(index, kUnlockButton, true); }
    void DisableUnlockHeroButtonHandPointerOnHeroInRosterList(int index) { _PointAt(index, kUnlockButton, false); }
    void EnableLevelUpButtonHandPointerOnHeroInRosterList(int index) { _PointAt(index, kLevelUpButton, true); }
    void DisableLevelUpButtonHandPointerOnHeroInRosterList(int index) { _PointAt(index, kLevelUpButton, false); }
    void EnablePortraitButtonHandPointerOnHeroInRosterList(int index) { _PointAt(index, kPortraitButton, true); }
    void DisablePortraitButtonHandPointerOnHeroInRosterList(int index) { _PointAt(index, kPortraitButton, false); }
    void EnableDragAndDropHandPointer(int index) { _PointAt(index, "", true); }
    void DisableDragAndDropHandPointer(int index) { _PointAt(index, "", false); }
    void HighlightUnlockHeroButtonInRosterList(int index) { _Highlight(index, kUnlockButton, true); }
    void UnHighlightUnlockHeroButtonInRosterList(int index) { _Highlight(index, kUnlockButton, false); }
    void HighlightLevelUpButtonInRosterList(int index) { _Highlight(index, kLevelUpButton, true); }
    void UnHighlightLevelUpButtonInRosterList(int index) { _Highlight(index, kLevelUpButton, false); }
    // The highlight goes to the portrait's mask node, not to the button node that the portrait
    // lock and pointer use.
    void HighlightHeroPortraitOnRoster(int index) { _Highlight(index, kPortrait, true); }
    void UnHighlightHeroPortraitOnRoster(int index) { _Highlight(index, kPortrait, false); }

    void Bind(Fields& f) override;

    Ref<Node> m_TeamOneButton;
    Ref<Node> m_TeamTwoButton;
    Ref<Node> m_TeamThreeButton;
    Ref<Node> m_DetailsButton;
    Ref<Node> m_SpendAllXpButton;
    Ref<Node> m_LevelUpMultiplierButton;
    Ref<Node> m_CloseButton;
    Ref<Node> m_DetailCloseButton;
    Ref<Node> m_DetailReplaceButton;
    Ref<Node> m_DetailLevelUpButton;
    Ref<Node> m_TeamRoster;
    Ref<Node> m_RosterList;
    // Scroll locks act on this node, not on m_RosterList.
    Ref<Node> m_RosterListScroll;
    Ref<Node> m_HeroDetail;
    Ref<Node> m_HeroGearSet;
    Ref<Node> m_HeroLevels;
    Ref<Node> m_HeroLevelsInfo;
    Ref<Node> m_TotalHeroLevelsHandPointer;

protected:
    void OnEnable() override;

private:
    // These paths start at a roster entry. The unlock and level-up buttons end in the same names
    // but hang under different branches, so one path can't stand in for the other.
    static constexpr std::string_view kUnlockButton = "Locked/CostButBG/CostBut";
    static constexpr std::string_view kLevelUpButton = "BG/CostButBG/CostBut";
    static constexpr std::string_view kPortraitButton = "BG/But";
    static constexpr std::string_view kPortrait = "BG/Mask";

    // Static because the public static overloads call it without a screen, so it must not rely on
    // the node fields.
    static void _SetButtons(const Ref<Node>& element, ButtonTypes types, bool on);
    void _SetInteractables(ButtonTypes types, bool onlyRoster, bool on);
    void _SetGearsetItem(int index, bool on);
    /// A node of a roster entry; the empty path is the entry itself.
    Ref<Node> _InEntry(int index, std::string_view path) const;
    void _SetEntryButtons(int index, std::string_view path, bool on);
    void _SetUnlockButton(int index, bool on);
    void _SetPortraitClick(int index, bool on);
    void _PointAt(int index, std::string_view path, bool shown);
    void _Highlight(int index, std::string_view path, bool raised);
};
