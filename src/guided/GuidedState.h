#pragma once

#include "app/LogManager.h"
#include "app/State.h"
#include "content/LocaleIds.h"

#include <functional>
#include <span>
#include <string>

class Enemy;
class TutorialCinematicBarsMB;
class TutorialPanelDialogMB;
class TutorialPanelMB;
class UIPopup;
namespace engine {
class Animator;
}

namespace Quorvane::Guided {

/// What the tutorial's states and the lessons share: while one is current it receives the guided overlay's animation
/// events, the dialog's typed texts and the fade and blocker ends through its virtual handlers, and it has the toolkit
/// of dialogs, continue button, blocker and fades.
class GuidedState : public States::State {
public:
    using OKButtonHandler = std::function<void()>;
    using Str = LocaleIds::kStrings;

    static constexpr int HERO_INDEX_0_ID = 1;
    static constexpr int HERO_INDEX_1_ID = 9;
    static constexpr int HERO_INDEX_2_ID = 19;
    static constexpr int HERO_INDEX_3_ID = 15;
    static constexpr int HERO_INDEX_4_ID = 16;
    static constexpr int BOSS_SINGLE_PLAYER_ID = 62;
    static constexpr const char* IMG_TAMSEL_CURIOUS = "UI/Tutorial/frame_speechtamsel_curious";
    static constexpr const char* IMG_TAMSEL_HAPPY = "UI/Tutorial/frame_speechtamsel_happy";
    static constexpr const char* IMG_TAMSEL_SHOCK = "UI/Tutorial/frame_speechtamsel_shock";
    static constexpr const char* IMG_TAMSEL_WORRY = "UI/Tutorial/frame_speechtamsel_worry";
    static constexpr const char* IMG_SYSTEM = "UI/Tutorial/frame_emptysquare";
    static constexpr const char* BUBBLE_SPEECH = "UI/Tutorial/frame_speechbubble_01";
    static constexpr const char* BUBBLE_SYSTEM = "UI/Tutorial/frame_speechbubble_03";

    GuidedState(IState* parent, std::shared_ptr<IState> initialState, bool registerEventHandlers);

    void Enter() override;
    void Exit() override;
    void OnAnimationEventString(const std::string& strEvent) override;
    void Clear() override;

    virtual void RegisterEventHandlers();
    virtual void SetupPrerequisites() {}
    virtual void OnUIBlockerActivated();
    virtual void OnUIBlockerDeactivated();
    virtual void OnFadeInFromWhite();
    virtual void OnFadeOutToWhite();
    virtual void OnFadeInFromBlack();
    virtual void OnFadeOutToBlack();
    virtual void OnDialogUp();
    virtual void OnDialogDown();
    virtual void OnCinematicBarsIn();
    virtual void OnCinematicBarsOut();
    virtual void Dialog_TextComplete(Str dialogID);
    /// Only the tutorial's states hear of the level's enemies; a lesson's handlers are never subscribed.
    virtual void Level_EnemySpawned(Enemy* enemy);
    virtual void Level_EnemyDied(Enemy* enemy);
    virtual void UIPopup_Destructed(UIPopup& uiPopup);

    /// The class's own name, without its namespace.
    std::string ClassName() const;
    /// Whether it is the current state of its parent's machine.
    bool IsCurrent() const { return mIsCurrent; }

protected:
    /// The category of the log lines.
    virtual LogTypes LogType() const = 0;
    /// Whether this entry prepares the screens, before the state is entered.
    virtual bool RunsPrerequisites() const = 0;
    virtual void UnRegisterEventHandlers();

    void ShowDialog();
    void ShowSystemDialog();
    void ShowDialog(const char* sprite, Str textID);
    void ShowDialog(const char* sprite, std::string text);
    void ShowDialogText(Str textID);
    template <class... Args>
    void ShowDialogText(Str textID, const Args&... args)
    {
        ShowFormattedText(textID, std::array<FormatArg, sizeof...(Args)>{FormatArg(args)...});
    }
    void SetDialogImage(const char* path);
    void SetDialogBubbleImage(const char* path);
    /// The speaker and the bubble of speech, or those of the system.
    void Speaker(const char* sprite) { SetDialogImage(sprite), SetDialogBubbleImage(BUBBLE_SPEECH); }
    void SystemSpeaker() { SetDialogImage(IMG_SYSTEM), SetDialogBubbleImage(BUBBLE_SYSTEM); }
    void HideDialog();
    void HideSystemDialog();
    /// Runs `raise` at once or, while a dialog is still up or going down, once it is down: a popup that follows a
    /// dialog can be closed before that dialog has gone.
    void OnceTheDialogIsDown(std::function<void()> raise);
    void EnableContinueButton(OKButtonHandler okButtonHandler);
    /// The continue button then shows that text.
    void ContinueTo(Str textID);
    void DisableContinueButton(bool clearDialogUIText);
    void StartWobbleText();
    void StopWobbleText();
    void StartLeftRightText();
    void StopLeftRightText();
    void ActivateUIBlocker();
    void DeactivateUIBlocker();
    void FadeInFromWhite();
    void FadeOutToWhite();
    void FadeInFromBlack();
    void FadeOutToBlack();
    /// Its parent's ChildStateCompleted with this state.
    void Complete();
    /// The name of a hero as players see it; with onlyFirstName, up to the first blank that is not its first letter.
    static std::string HeroName(int heroID, bool onlyFirstName = false);
    /// Logs "Class::Method".
    void Log(std::string_view method) const;
    /// The same with a line of its own, which may be empty.
    void Log(std::string_view method, std::string_view line) const;
    /// The same, as an error: something that the step needs is missing.
    void LogError(std::string_view method, std::string_view line) const;

    Ref<TutorialPanelMB> mTutorialPanelMB;
    Ref<engine::Animator> mTutorialDialogAnimator;
    Ref<TutorialPanelDialogMB> mTutorialPanelDialogMB;
    Ref<TutorialCinematicBarsMB> mTutorialCinematicBarsMB;
    Str mDialogCompleteID = Str::None;
    bool mIsDialogUp = false;
    std::function<void()> mAfterTheDialog;
    bool mRegisterEventHandlers = true;

private:
    /// Lifts the dialog above the highlights; false while this state has one up.
    bool MayRaiseDialog(std::string_view method);
    void ShowFormattedText(Str textID, std::span<const FormatArg> args);
    void TutorialPanel_UIBlockerEvent(const std::string& strEvent);
    void TutorialPanel_WhiteFadeEvent(const std::string& strEvent);
    void TutorialPanel_BlackFadeEvent(const std::string& strEvent);

    bool mIsCurrent = false;
};

} // namespace Quorvane::Guided
