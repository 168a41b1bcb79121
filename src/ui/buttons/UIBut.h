#pragma once

#include "app/Prelude.h"
#include "engine/animation/Animator.h"
#include "engine/input/Pointers.h"
#include "engine/widgets/Graphic.h"

#include <any>

namespace engine {
class Image;
}

/// A button that takes presses and carries a datum, by which one handler tells a list of buttons apart.
class DataBut : public Component,
                public PointerDownHandler,
                public PointerUpHandler,
                public PointerClickHandler,
                public PointerExitHandler {
public:
    /// The datum given to SetFunc, or T{} without one. Asking for another type than was stored throws.
    template <class T>
    T UserData() const
    {
        return mUserData.has_value() ? std::any_cast<T>(mUserData) : T{};
    }

protected:
    std::any mUserData;
};

/// A button whose image shows whether it is interactable, and whose animator, if it has one, follows the presses.
class TintedBut : public DataBut {
public:
    Color NormalColor{1, 1, 1, 1};
    Material NormalMaterial = Material::Default;
    Color DisabledColor{0.5f, 0.5f, 0.5f, 0.5f};
    Material DisabledMaterial = Material::Default;

    bool Interactable() const { return mInteractable; }
    bool IsInteractable() const { return mInteractable; }
    void SetInteractable(bool interactable);
    /// For locking a button during a guided step without greying it out.
    void SetInteractableKeepingLook(bool interactable) { mInteractable = interactable; }

    void Bind(Fields& f) override;

protected:
    void OnStart() override;

    void AnimatePress();
    void AnimateLeave();
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    Ref<Image> mImage;

private:
    void ApplyLook();

    bool mInteractable = true;
    Ref<Animator> mAnim;
};

/// A click button with a second callback for the clicks it gets while it is not interactable.
class UIBut : public TintedBut {
public:
    /// Only clicks are reported, so `down` is always false.
    using func = std::function<void(UIBut& but, bool down)>;

    void SetFunc(func callback, std::any userData = {});
    void SetDisabledFunc(func callback) { mDisabledFunc = std::move(callback); }
    bool DisableDisabledFunction() const { return mDisableDisabledFunction; }
    void SetDisableDisabledFunction(bool disable) { mDisableDisabledFunction = disable; }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

private:
    func mFunc;
    func mDisabledFunc;
    bool mDisableDisabledFunction = false;
    bool mIsUp = false;
};
