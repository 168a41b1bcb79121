/*
 * Connects the overlay's animation events to the code that waits for them, through methods bound
 * by name. A forwarder passes an event's text to the one state set on it, a relay raises it to any
 * number of listeners, and the age box's behaviour hides the box.
 */
#include "guided/tutorial/TutorialPanelBehaviours.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "guided/tutorial/TutorialPanel.h"

REGISTER_COMPONENT(TutorialPanelDialogMB);
REGISTER_COMPONENT(TutorialCinematicBarsMB);
REGISTER_COMPONENT(TutorialPanelBlackFadeMB);
REGISTER_COMPONENT(TutorialPanelWhiteFadeMB);
REGISTER_COMPONENT(TutorialPanelUIBlockerMB);
REGISTER_COMPONENT(AgeCheckMB);

void TutorialStateForwarder::Bind(Fields& f)
{
    f.Method("OnAnimationEventString", [this](const AnimationEvent& event) { OnAnimationEventString(event.text); });
}

void TutorialStateForwarder::OnAnimationEventString(const std::string& strEvent)
{
    // The state is read afresh for each event, so a SetState made while one is handled takes
    // effect from the next. With no state set, the event is dropped.
    if (const Ref<Quorvane::States::IState> state = mCurrentState)
        state->OnAnimationEventString(strEvent);
}

void TutorialPanelDialogMB::Bind(Fields& f)
{
    // The base call binds OnAnimationEventString; without it the dialog's events would not reach
    // the state.
    TutorialStateForwarder::Bind(f);
    f("m_BtnOK", m_BtnOK);
    f("m_ObjCaret", m_ObjCaret);
    f("m_Canvas", m_Canvas);
}

void TutorialPanelDialogMB::SetSortOrder(int sortOrder)
{
    if (m_Canvas)
        m_Canvas->SetSortingOrder(sortOrder);
}

void TutorialEventRelay::Bind(Fields& f)
{
    // Relayed() is asked when an event arrives, not while binding, and the derived class answers
    // with its own event.
    f.Method("OnAnimationEventString", [this](const AnimationEvent& event) { Relayed().Raise(event.text); });
}

void AgeCheckMB::Bind(Fields& f)
{
    f.Method("OnAgeDialogFadeOut_Completed", [this] { OnAgeDialogFadeOut_Completed(); });
}

void AgeCheckMB::OnAgeDialogFadeOut_Completed()
{
    if (TutorialPanel::self)
        TutorialPanel::self->HideAgeCheck();
}
