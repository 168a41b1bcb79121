#pragma once

#include "guided/tutorial/TutorialState.h"

#include <span>
#include <string_view>

namespace Quorvane::Text {
class BadWordFilter;
}

namespace Quorvane::Tutorial {

/// The age below which a player of that country may not be asked for a free name or counted by analytics.
int AgeLimit(const std::string& country);

/// Module 16: asks the player's age, and tells the server of a young player or of everybody else's birth date.
class TutorialStateAgeCheck : public TutorialState {
public:
    static constexpr int kYoungTrigger = 523;
    static constexpr std::int64_t kAgeAlreadySet = 114;

    explicit TutorialStateAgeCheck(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void OnUIBlockerDeactivated() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;

private:
    void TutorialPanelMB_EnterAgeOKButton_Clicked(int enteredAge);
    void OnCompletedTutorialTrigger(const WebRequest& request);
    void OnWebSetDate(const WebRequest& request);
    /// The box goes, the player keeps what the server knows and can go on.
    void Settle(bool restricted);
};

/// Module 1: the first hero joins, and the player chooses a name: freely, or from two lists when too young.
class TutorialStateEnterUsername : public TutorialState {
public:
    static const std::span<const std::string_view> kAdjectives;
    static const std::span<const std::string_view> kNouns;
    static constexpr std::int64_t kNaughtyName = 86;

    explicit TutorialStateEnterUsername(IState* parent);

    void Enter() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

private:
    void TakeThis1Button_OnClicked();
    void TakeThis2Button_OnClicked();
    void TakeThis3Button_OnClicked();
    void TakeThis4Button_OnClicked();
    void OpenNameEntry();
    void TutorialPanelMB_EnterUsernameOKButton_Clicked(const std::string& strEnteredUsername);
    void OnWebSetName(const WebRequest& request);
    void TutorialPanelMB_EnterUsernameCOPPAAdjectiveButton_Clicked();
    void TutorialPanelMB_EnterUsernameCOPPANounButton_Clicked();
    void TutorialPanelMB_ChooseAdjectiveButton_Clicked(int position, const std::string& word);
    void TutorialPanelMB_ChooseNounButton_Clicked(int position, const std::string& word);
    void TutorialPanelMB_EnterUsernameCOPPAOKButton_Clicked();
    void OnWebSetNameCOPPA(const WebRequest& request);
    void OpenList(std::span<const std::string_view> words, int current,
                  void (TutorialStateEnterUsername::*chosen)(int, const std::string&));
    void Chose();
    /// A name is settled: the entry goes, and the closing line greets the player by it.
    void NameSettled();
    void RefuseName(const WebRequest& request, std::string_view method);

    std::string mEnteredUsername;
    bool mWaitingForDialog = false;
    int mCurrentAdjective = -1;
    int mCurrentNoun = -1;
    /// A name is with the server: until it answers, the entry takes no other, so the two cannot differ.
    bool mNameSent = false;
    Text::BadWordFilter* mNameFilter = nullptr;
};

} // namespace Quorvane::Tutorial
