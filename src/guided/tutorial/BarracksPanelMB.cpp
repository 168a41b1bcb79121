/*
 * Gives guided lessons a handle on the heroes screen: they can look up its elements, switch groups
 * of buttons on or off, and point at or highlight parts of one roster entry. The nodes come from
 * bound fields, and the enabled component publishes itself through the static self pointer. Work
 * on a single entry goes through one path lookup, which yields null for an index below 1, while
 * the bulk calls walk the fixed buttons and both hero lists.
 */
#include "guided/tutorial/BarracksPanelMB.h"

#include "profile/RosterHero.h"
#include "screens/heroes/BarracksPanel.h"
#include "ui/buttons/UIBut.h"
#include "ui/buttons/UIHoldBut.h"

REGISTER_COMPONENT(BarracksPanelMB);

using ScreenHooks::Child;
using ScreenHooks::On;

namespace {

/// Above the blockers and below the speech dialog.
constexpr int kHighlightOrder = 205;

} // namespace

// Each string is the key under which a node is bound, so it has to stay in step with the screen's
// data when a member is renamed.
void BarracksPanelMB::Bind(Fields& f)
{
    f("m_TeamOneButton", m_TeamOneButton);
    f("m_TeamTwoButton", m_TeamTwoButton);
    f("m_TeamThreeButton", m_TeamThreeButton);
    f("m_DetailsButton", m_DetailsButton);
    f("m_SpendAllXpButton", m_SpendAllXpButton);
    f("m_LevelUpMultiplierButton", m_LevelUpMultiplierButton);
    f("m_CloseButton", m_CloseButton);
    f("m_DetailCloseButton", m_DetailCloseButton);
    f("m_DetailReplaceButton", m_DetailReplaceButton);
    f("m_DetailLevelUpButton", m_DetailLevelUpButton);
    f("m_TeamRoster", m_TeamRoster);
    f("m_RosterList", m_RosterList);
    f("m_RosterListScroll", m_RosterListScroll);
    f("m_HeroDetail", m_HeroDetail);
    f("m_HeroGearSet", m_HeroGearSet);
    f("m_HeroLevels", m_HeroLevels);
    f("m_HeroLevelsInfo", m_HeroLevelsInfo);
    f("m_TotalHeroLevelsHandPointer", m_TotalHeroLevelsHandPointer);
}

void BarracksPanelMB::OnEnable()
{
    // The component enabled last is the one that lessons reach.
    self = this;
}

// An element without a case of its own gives an empty Ref, so callers need to be ready for one.
Ref<Node> BarracksPanelMB::GetTransform(BarracksPanelUI element) const
{
    switch (element) {
    case BarracksPanelUI::kTeamOneButton: return m_TeamOneButton;
    case BarracksPanelUI::kTeamTwoButton: return m_TeamTwoButton;
    case BarracksPanelUI::kTeamThreeButton: return m_TeamThreeButton;
    case BarracksPanelUI::kDetailsButton: return m_DetailsButton;
    case BarracksPanelUI::kSpendAllXpButton: return m_SpendAllXpButton;
    case BarracksPanelUI::kLevelUpMultiplierButton: return m_LevelUpMultiplierButton;
    case BarracksPanelUI::kCloseButton: return m_CloseButton;
    case BarracksPanelUI::kDetailCloseButton: return m_DetailCloseButton;
    case BarracksPanelUI::kHeroDetail: return m_HeroDetail;
    case BarracksPanelUI::kHeroLevels: return m_HeroLevels;
    case BarracksPanelUI::kHeroLevelsInfo: return m_HeroLevelsInfo;
    default: return {};
    }
}

void BarracksPanelMB::_SetButtons(const Ref<Node>& element, ButtonTypes types, bool on)
{
    // One request can match one kind or all of them: UIHold reaches just the hold buttons, while
    // All passes each of the four checks below.
    const auto covers = [types](ButtonTypes type) { return types == type || types == ButtonTypes::All; };
    if (covers(ButtonTypes::Standard))
        ScreenHooks::SetStandardButtons(element, on);
    if (covers(ButtonTypes::UI)) {
        ScreenHooks::SetUIButtons(element, on);
        for (const auto& button : ScreenHooks::Below<UIBut>(element, true))
            button->SetDisableDisabledFunction(on);
    }
    if (covers(ButtonTypes::UIHold))
        ScreenHooks::SetHoldButtons(element, on);
    if (covers(ButtonTypes::UIDrag))
        ScreenHooks::SetDragButtons(element, on);
}

// The types argument narrows only the hero entries; the fixed buttons are switched for all types
// or, with onlyRoster, left as they are. Locking with All and then unlocking with onlyRoster set
// thus frees the heroes but keeps the rest of the screen locked.
void BarracksPanelMB::_SetInteractables(ButtonTypes types, bool onlyRoster, bool on)
{
    if (!onlyRoster) {
        for (const Ref<Node>& element :
             {m_TeamOneButton, m_TeamTwoButton, m_TeamThreeButton, m_DetailsButton, m_SpendAllXpButton,
              m_LevelUpMultiplierButton, m_CloseButton, m_DetailCloseButton, m_HeroDetail, m_HeroLevels,
              m_HeroLevelsInfo, m_DetailReplaceButton, m_DetailLevelUpButton})
            _SetButtons(element, ButtonTypes::All, on);
    }
    // Covers the entries present at the time of the call. Entries added to a list afterwards are
    // not touched until this is called again.
    for (const Ref<Node>& list : {m_TeamRoster, m_RosterList}) {
        for (Node* entry : ScreenHooks::Children(list))
            _SetButtons(entry, types, on);
    }
}

void BarracksPanelMB::_SetGearsetItem(int index, bool on)
{
    // Slots count from 0 up to kGearSlots - 1, and an index outside that range is ignored.
    if (m_HeroGearSet && index >= 0 && index < RosterHero::kGearSlots)
        _SetButtons(m_HeroGearSet->Child(index), ButtonTypes::All, on);
}

// Entries are addressed from 1, unlike gear slots: index 1 is the list's second child, and 0 or a
// negative index gives null, as does an unbound list. The path is then resolved below that entry.
Ref<Node> BarracksPanelMB::_InEntry(int index, std::string_view path) const
{
    return m_RosterList && index >= 1 ? Child(m_RosterList->Child(index), path) : nullptr;
}

void BarracksPanelMB::_SetEntryButtons(int index, std::string_view path, bool on)
{
    _SetButtons(_InEntry(index, path), ButtonTypes::All, on);
}

void BarracksPanelMB::_SetUnlockButton(int index, bool on)
{
    // SetEnabled is called only on an actual change, so repeating the same request has no further
    // effect on the button.
    if (const auto button = On<UIBut>(_InEntry(index, kUnlockButton)); button && button->IsEnabled() != on)
        button->SetEnabled(on);
}

// Switches just the click function, leaving the hold button's enabled state alone.
void BarracksPanelMB::_SetPortraitClick(int index, bool on)
{
    if (const auto button = On<UIHoldBut>(_InEntry(index, kPortraitButton)))
        button->SetExecuteClickFunc(on);
}

void BarracksPanelMB::_PointAt(int index, std::string_view path, bool shown)
{
    // The hand pointer is looked up beneath the node at the path, so each target carries its own.
    ScreenHooks::Show(Child(_InEntry(index, path), ScreenHooks::kHandPointer), shown);
}

// Lowering has to be given the same index and path as raising, since nothing here remembers which
// node was raised. If the list is reordered in between, the index leads to a different entry.
void BarracksPanelMB::_Highlight(int index, std::string_view path, bool raised)
{
    if (raised)
        BarracksPanel::HighlightTransform(_InEntry(index, path), kHighlightOrder);
    else
        BarracksPanel::UnHighlightTransform(_InEntry(index, path));
}
