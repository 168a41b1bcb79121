#pragma once

#include "app/State.h"

#include <string>

namespace engine {
class Animator;
class Button;
class Canvas;
class TextField;
} // namespace engine
namespace Quorvane::Text {
class FontFilter;
}

/// The behaviour on the root of the tutorial's overlay: it hands the root's animation events to the current state and
/// turns the overlay's name and age boxes into events.
class TutorialPanelMB : public Component {
public:
    static inline Ref<TutorialPanelMB> self;

    /// Ages outside this range are refused.
    static constexpr int kOldestAge = 150;

    Event<const std::string&> EnterUsernameOKButton_Clicked;
    Event<> EnterUsernameCOPPA_OKButton_Clicked;
    Event<> EnterUsernameCOPPA_AdjectiveButton_Clicked;
    Event<> EnterUsernameCOPPA_NounButton_Clicked;
    Event<int> EnterAgeOKButton_Clicked;

    /// Names the state that receives the overlay's animation events.
    void SetState(Quorvane::States::IState* state) { mCurrentState = state; }
    Quorvane::States::IState* CurrentState() const { return mCurrentState.Get(); }
    void OnAnimationEventString(const std::string& strEvent);

    void EnableDialog();
    void DisableDialog();

    void AgeCheckButton_OnClicked();
    void EnterUsernameOKButton_OnClicked();
    void EnterUsernameCOPPA_OKButton_OnClicked();
    void EnterUsernameAdjectiveButton_OnClicked();
    void EnterUsernameNounButton_OnClicked();
    void EnterUsernameScrollerButton_OnClicked();

    /// The age box takes one age until a caller clears this.
    bool mHasConfirmedAge = false;

    Ref<Node> m_UIBlocker;
    Ref<TextField> m_EnterUsername;
    Ref<Node> m_EnterUsernameCOPPA;
    Ref<Node> m_Dialog;
    Ref<TextField> m_EnterAge;
    // The buttons whose clicks the handlers above take.
    Ref<Button> m_AgeOKButton;
    Ref<Button> m_UsernameOKButton;
    Ref<Button> m_COPPAOKButton;
    Ref<Button> m_COPPAAdjectiveButton;
    Ref<Button> m_COPPANounButton;

    void Bind(Fields& f) override;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void InstallValidators();
    void BindButtons();

    Ref<Quorvane::States::IState> mCurrentState;
    Ref<Animator> mTutorialPanelAnimator;
    Quorvane::Text::FontFilter* mFontFilter = nullptr;
};
