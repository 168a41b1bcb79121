#pragma once

#include "app/Prelude.h"
#include "screens/PanelSlide.h"
#include "ui/Panel.h"

#include <string>

/// An overlay screen that slides up over the battle, hides the battle's top bar while it shows, and clears the
/// overlay once it has slid out again.
class SlidingPanel : public Panel {
public:
    enum class kState { Closed, Full };

    void Open(const std::string& args) override;
    /// Moves the screen, and redraws it while it is not leaving for good.
    void Update() override;

protected:
    /// What the screen redraws every frame.
    virtual void Refresh() {}
    void _SetState(kState state);
    void _OnCloseBut() { _SetState(kState::Closed); }

    kState mState = kState::Closed;

private:
    PanelSlide mSlide;
};
