/*
 * Lock and highlight calls come in two forms: one takes a node and needs no instance, the other
 * takes an enum value, finds its node through this component and passes it to the first. The work
 * itself is left to ScreenHooks, and the calls by enum value depend on the fields having been
 * bound.
 */
#pragma once

#include "app/Prelude.h"

#include "guided/tutorial/ScreenHooks.h"

/// Lets guided steps lock, highlight and point at the controls of the zone map.
class ZonePanelMB : public Component {
public:
    enum class ZonePanelUI { SuperchargeButton, CloseButton, BagsList };

    // Empty until a component is enabled, and replaced by one enabled later, so test it before
    // use.
    static inline Ref<ZonePanelMB> self;

    Ref<Node> GetTransform(ZonePanelUI element) const;

    static void EnableInteractable(const Ref<Node>& element) { _SetInteractable(element, true); }
    static void DisableInteractable(const Ref<Node>& element) { _SetInteractable(element, false); }
    void EnableInteractable(ZonePanelUI element) { EnableInteractable(GetTransform(element)); }
    void DisableInteractable(ZonePanelUI element) { DisableInteractable(GetTransform(element)); }

    static void HighlightTransform(const Ref<Node>& element, int order) { ScreenHooks::Highlight(element, order); }
    static void UnHighlightTransform(const Ref<Node>& element) { ScreenHooks::UnHighlight(element); }
    void HighlightTransform(ZonePanelUI element, int order) { HighlightTransform(GetTransform(element), order); }
    void UnHighlightTransform(ZonePanelUI element) { UnHighlightTransform(GetTransform(element)); }

    void EnableHandPointer(ZonePanelUI element) { ScreenHooks::Show(_HandPointer(element), true); }
    void DisableHandPointer(ZonePanelUI element) { ScreenHooks::Show(_HandPointer(element), false); }
    void EnableBagsListScroll() { ScreenHooks::SetVerticalScroll(m_BagsList, true); }
    void DisableBagsListScroll() { ScreenHooks::SetVerticalScroll(m_BagsList, false); }

    void Bind(Fields& f) override;

    // Filled through Bind; a new control needs a field here, an enum value, a Bind entry and a
    // case in GetTransform.
    Ref<Node> m_SuperchargeButton;
    Ref<Node> m_CloseButton;
    Ref<Node> m_BagsList;

protected:
    void OnEnable() override;

private:
    static void _SetInteractable(const Ref<Node>& element, bool on);
    Ref<Node> _HandPointer(ZonePanelUI element) const;
};
