#pragma once

#include "engine/core/Event.h"
#include "engine/input/Pointers.h"
#include "engine/widgets/Graphic.h"

namespace engine {

/// A widget that answers clicks while it is interactable. The image on its node darkens while it is held, and turns
/// grey while it is not interactable.
class Control : public Widget, public PointerDownHandler, public PointerClickHandler {
public:
    /// Raised for a click that the control itself turns down for not being interactable, so that a screen can say why.
    /// A canvas group that blocks its part of the screen raises nothing.
    Event<> onRefusedClick;

    bool Interactable() const { return mInteractable; }
    void SetInteractable(bool interactable) { mInteractable = interactable; }
    /// Whether it is interactable and no canvas group above it says otherwise.
    bool Responds() const;
    bool LooksDisabled() const { return mGreysOut && !mInteractable; }

    void OnPointerDown(const PointerEvent&) override {}
    void OnPointerClick(const PointerEvent& event) override;
    void Bind(Fields& f) override;

protected:
    virtual void Clicked() = 0;

private:
    bool mInteractable = true;
    bool mGreysOut = true;
};

/// Tells its listeners of each click.
class Button : public Control {
public:
    Event<> onClick;

protected:
    void Clicked() override { onClick.Raise(); }
};

/// A switch that each click flips. Its mark is shown while it is on.
class Toggle : public Control {
public:
    /// Raised whenever the value changes, also through SetIsOn.
    Event<bool> onValueChanged;

    bool IsOn() const { return mIsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    /// The mark; null if there is none.
    Graphic* GetGraphic() const;

    void Bind(Fields& f) override;

protected:
    void OnCreate() override { ShowMark(); }
    void Clicked() override;

private:
    void ShowMark() const;

    std::string mMark = "Check";
    bool mIsOn = false;
    bool mFlips = true;
};

} // namespace engine
