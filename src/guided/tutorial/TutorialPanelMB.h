#pragma once

#include "app/State.h"
#include "engine/core/DateTime.h"

#include <atomic>
#include <mutex>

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

    /// The listener handed to the platform's date picker; the platform calls it on its own interface thread.
    class DateCallback {
    public:
        static constexpr std::string_view kInterface = "android.app.DatePickerDialog$OnDateSetListener";

        /// The picker counts months from 0.
        void onDateSet(const void* view, int year, int monthOfYear, int dayOfMonth);
    };

    /// Set when the picker chose a date that the age box does not show yet.
    static inline std::atomic<bool> mUpdateText = false;
    /// The date chosen last: the local time when the class is first used.
    static DateTime SelectedDate();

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
    void OnUpdate() override;

private:
    void InstallValidators();
    void BindButtons();
    void ShowSelectedDate();

    static inline std::mutex sDateMutex;
    static inline std::optional<DateTime> selectedDate;

    Ref<Quorvane::States::IState> mCurrentState;
    Ref<Animator> mTutorialPanelAnimator;
    Quorvane::Text::FontFilter* mFontFilter = nullptr;
};
