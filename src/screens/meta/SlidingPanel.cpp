/*
 * Opening and closing both go through one state change, which starts the slide and switches the
 * top bar; the frame update then moves the slide and redraws until it reports its end.
 */
#include "screens/meta/SlidingPanel.h"

#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"

void SlidingPanel::Open(const std::string&)
{
    _SetState(kState::Full);
}

void SlidingPanel::Update()
{
    if (mSlide.Update()) {
        UIMan::self->SetOverlayState(UIMan::kState::None);
        return;
    }
    Refresh();
}

void SlidingPanel::_SetState(kState state)
{
    mState = state;
    GamePanel::self->SetTopUIActive(state == kState::Closed);
    if (state == kState::Full)
        mSlide.In(ObjT());
    else
        mSlide.Out();
}
