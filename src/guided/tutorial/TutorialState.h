#pragma once

#include "app/State.h"
#include "content/LocaleIds.h"

#include <functional>
#include <string>
#include <vector>

class Enemy;
class RosterHero;
class TutorialCinematicBarsMB;
class TutorialPanelDialogMB;
class TutorialPanelMB;
class UIPopup;
class WebRequest;
namespace engine {
class Animator;
}

namespace Quorvane::Tutorial {

/// Base of every state of the tutorial. While it is current it receives the overlay's animation events, the dialog's
/// typed texts and the level's enemies through its virtual handlers; when it exits it reports its module's trigger.
/// It also gives the module scripts their toolkit: dialogs, fades, the blocker, the team and the hero fanfare.
class TutorialState : public States::State {
public:
    using OKButtonHandler = std::function<void()>;
    using Str = LocaleIds::kStrings;

    static constexpr int HERO_INDEX_0_ID = 1;
    static constexpr int HERO_INDEX_1_ID = 9;
    static constexpr int HERO_INDEX_2_ID = 19;
    static constexpr int HERO_INDEX_3_ID = 15;
    static constexpr int HERO_INDEX_4_ID = 16;
    static constexpr int BOSS_SINGLE_PLAYER_ID = 62;
    static constexpr int BOSS_MULTIPLAYER_ID = 3;
    static constexpr const char* IMG_TAMSEL_CURIOUS = "UI/Tutorial/frame_speechtamsel_curious";
    static constexpr const char* IMG_TAMSEL_HAPPY = "UI/Tutorial/frame_speechtamsel_happy";
    static constexpr const char* IMG_TAMSEL_SHOCK = "UI/Tutorial/frame_speechtamsel_shock";
    static constexpr const char* IMG_TAMSEL_WORRY = "UI/Tutorial/frame_speechtamsel_worry";
    static constexpr const char* IMG_SYSTEM = "UI/Tutorial/frame_emptysquare";
    static constexpr const char* BUBBLE_SPEECH = "UI/Tutorial/frame_speechbubble_01";
    static constexpr const char* BUBBLE_SYSTEM = "UI/Tutorial/frame_speechbubble_03";
    /// The triggers that no state reports on its exit: the root's, the age check's and the name entry's.
    static constexpr int kUnreportedTriggers[] = {0, 523, 526};
    static constexpr double kDeathDelay = 1;

    TutorialState(IState* parent, bool registerEventHandlers);

    void Enter() override;
    void Exit() override;
    void Update() override;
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
    virtual void Level_EnemySpawned(Enemy* enemy);
    virtual void Level_EnemyDied(Enemy* enemy);
    virtual void UIPopup_Destructed(UIPopup& uiPopup);
    virtual void ScaleHeroPower(int heroIndex, double averagePower);
    virtual void ResetHeroPower(int heroIndex);
    virtual void OnUpdateTutorialStatus(const WebRequest& webRequest);

    int TriggerID() const { return mTriggerID; }
    void SetTriggerID(int id) { mTriggerID = id; }
    int ModuleID() const { return mModuleID; }
    void SetModuleID(int id) { mModuleID = id; }
    /// The class's own name, without its namespace.
    std::string ClassName() const;
    /// Whether it is the current state of its parent's machine.
    bool IsCurrent() const { return mIsCurrent; }

protected:
    static const std::vector<int>& HeroIDs();
    /// The id at that place of the tutorial's hero order; 0 past its end.
    static int HeroID(int index);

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
    void EnableContinueButton(OKButtonHandler handler);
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
    void SetHero(int index, int heroID);
    void SetNullHero(int index);
    RosterHero* GetHero(int index) const;
    /// The id of the hero in that slot of the team; 0 for an empty slot.
    int HeroInSlot(int index) const;
    /// When the slot is empty, the hero of the tutorial's order at that place.
    void FillSlot(int index);
    void PresentHero(int heroID, bool onlyFirstName);
    /// The name of a hero as players see it; with onlyFirstName, up to the first blank that is not its first letter.
    static std::string HeroName(int heroID, bool onlyFirstName);
    void StartDeathDelay();
    /// Its parent's ChildStateCompleted with this state.
    void Complete();
    /// The hero fighting for that slot of the local team; none in an empty slot.
    static class Hero* HeroUnit(int index);
    /// Logs "Class::Method" with a line of its own.
    void Log(std::string_view method, std::string_view line = {}) const;

    Ref<TutorialPanelMB> mTutorialPanelMB;
    Ref<engine::Animator> mTutorialDialogAnimator;
    Ref<TutorialPanelDialogMB> mTutorialPanelDialogMB;
    Ref<TutorialCinematicBarsMB> mTutorialCinematicBarsMB;
    Str mDialogCompleteID = Str::None;
    bool mIsDialogUp = false;
    /// Real time at which a death delay began; -1 while none runs.
    double mDeathDelayStart = -1;
    bool mRegisterEventHandlers = true;

private:
    void UnRegisterEventHandlers();
    /// Lifts the dialog above the highlights; false while this state has one up.
    bool MayRaiseDialog(std::string_view method);
    void ShowFormattedText(Str textID, std::span<const FormatArg> args);
    void OnBlockerEvent(const std::string& strEvent);
    void OnWhiteFadeEvent(const std::string& strEvent);
    void OnBlackFadeEvent(const std::string& strEvent);
    void ReportTrigger();

    int mTriggerID = 0;
    int mModuleID = 0;
    bool mIsCurrent = false;
};

} // namespace Quorvane::Tutorial

using Quorvane::Tutorial::TutorialState;

namespace Quorvane::Tutorial {
/// Makes the states of the modules by their class's name.
using TutorialStateRegistry = Registry<TutorialState, States::IState*>;
} // namespace Quorvane::Tutorial

/// Lets the builder make a module's state by its name; put it in the class's source file.
#define REGISTER_TUTORIAL_STATE(Type)                                                                                  \
    static const ::Quorvane::Tutorial::TutorialStateRegistry::Entry<Type> kTutorialState##Type(#Type)
