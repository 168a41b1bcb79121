#pragma once

#include "app/State.h"

/// The behaviour on the root of the tutorial's overlay.
class TutorialPanelMB : public Component {
public:
    static inline Ref<TutorialPanelMB> self;

    /// Names the state that receives the overlay's animation events.
    void SetState(Quorvane::States::IState* state) { mCurrentState = state; }

protected:
    void OnCreate() override { self = this; }

    Ref<Quorvane::States::IState> mCurrentState;
};
