#pragma once

#include "content/LocaleIds.h"
#include "ui/Panel.h"

#include <optional>
#include <string>

class Dialog;
class Scroller;
namespace engine {
class Animator;
class Image;
} // namespace engine

/// The guided overlay above the battle and the other screens: a speech dialog with its speaker and bubble, cinematic
/// bars, a black and a white fade, a UI blocker, a star, the age box and the two name boxes. It holds no script: the
/// tutorial's states and the lessons drive it, and learn from its behaviours when an animation has ended. Every
/// operation passes over what the template lacks.
class TutorialPanel : public Panel {
public:
    /// The panel whose Init ran last; it is kept after the panel is destroyed, which leaves its objects gone.
    static inline Ref<TutorialPanel> self;

    static constexpr float kBlockerSpeed = 2.5f;

    using Panel::Init;
    void Init(Ref<Node> root) override;
    void Open(const std::string& /*args*/) override {}

    void ActivateIlverasDoor();
    void DeactivateIlverasDoor();
    /// True when the blocker already stands up, when no animation event will report it.
    bool ActivateUIBlocker();
    /// True when the blocker already lies down.
    bool DeactivateUIBlocker();
    void ActivateStar() { StarTrigger("Activate"); }
    void ActivateStarFinish() { StarTrigger("Finish"); }
    void ActivateStarFinishReverse() { StarTrigger("FinishReverse"); }
    void DeactivateStar() { StarTrigger("Deactivate"); }
    void DisableStar();

    /// Loads the speaker's sprite, unless the path is the one set last; a path that names nothing keeps the picture.
    void SetSprite(const std::string& path);
    void SetBubbleImage(const std::string& path);
    void SetDialogImageAndText(SpritePtr sprite, std::string strText);
    void ClearDialogText();
    void ClearDialogUIText();
    void ShowDialog() { RaiseDialog(kSpeech, "ShowDialog"); }
    void ShowSystemDialog() { RaiseDialog(kSystem, "ShowSystemDialog"); }
    /// Types out the text set before; the dialog raises TextComplete with the id when all of it shows.
    void ShowDialogText(LocaleIds::kStrings stringID);
    void HideDialog() { LowerDialog("HideDialog"); }
    void HideSystemDialog() { LowerDialog("HideSystemDialog"); }
    void SetDialogLayer(const std::string& strLayer);

    void StartWobbleText() { SetTextMotion("Wobble", true); }
    void StopWobbleText() { SetTextMotion("Wobble", false); }
    void StartLeftRightText() { SetTextMotion("LeftRight", true); }
    void StopLeftRightText() { SetTextMotion("LeftRight", false); }

    void ShowAgeCheck() { ShowBox(mAgeCheckDialog, true); }
    void HideAgeCheck() { ShowBox(mAgeCheckDialog, false); }
    void ShowEnterUsername() { ShowBox(mEnterUsernameDialog, true); }
    void HideEnterUsername() { ShowBox(mEnterUsernameDialog, false); }
    void ShowEnterUsernameCOPPA();
    void HideEnterUsernameCOPPA() { ShowBox(mEnterUsernameCOPPA_Dialog, false); }
    void DisableCOPPANameButtons();
    /// The OK button keeps its state unless enableOK is set.
    void EnableCOPPANameButtons(bool enableOK);
    void EnterUsernameCOPPA_SetAdjective(const std::string& content);
    void EnterUsernameCOPPA_SetNoun(const std::string& content);

    void FadeOutToBlack() { Trigger(mBlackFadeAnimator, "FadeOutToBlack"); }
    void FadeInFromBlack() { Trigger(mBlackFadeAnimator, "FadeInFromBlack"); }
    /// The fade plays at its authored speed, whatever the argument.
    void FadeOutToWhite(int /*speed*/ = 1) { Trigger(mWhiteFadeAnimator, "FadeOutToWhite"); }
    void FadeInFromWhite() { Trigger(mWhiteFadeAnimator, "FadeInFromWhite"); }
    void ActivateCinematicBars() { Trigger(mCinematicBarsAnimator, "Activate"); }
    void DeactivateCinematicBars() { Trigger(mCinematicBarsAnimator, "Deactivate"); }

    const std::optional<std::string>& SpritePath() const { return mSpritePath; }
    const std::optional<std::string>& BubbleSpritePath() const { return mBubbleSpritePath; }
    const Ref<Animator>& BlackFadeAnimator() const { return mBlackFadeAnimator; }
    const Ref<Animator>& WhiteFadeAnimator() const { return mWhiteFadeAnimator; }
    const Ref<Animator>& UIBlockerAnimator() const { return mUIBlockerAnimator; }
    const Ref<Animator>& AgeCheckAnimator() const { return mAgeCheckAnimator; }
    const Ref<Animator>& DialogAnimator() const { return mDialogAnimator; }
    const Ref<Animator>& DialogTextAnimator() const { return mDialogTextAnimator; }
    const Ref<Animator>& CinematicBarsAnimator() const { return mCinematicBarsAnimator; }
    bool DialogVisible() const { return mDialogVisible; }
    const Ref<Dialog>& GetDialog() const { return mDialog; }
    const Ref<Scroller>& EnterUsernameCOPPA_Scroller() const { return mEnterUsernameCOPPA_Scroller; }

private:
    // The dialog animator's integer "Dialog" tells which of the two dialogs is up.
    static constexpr int kSpeech = 0;
    static constexpr int kSystem = 1;

    void FindChildren(const Node& root);
    void RaiseDialog(int which, std::string_view trigger);
    void LowerDialog(std::string_view trigger);
    void SetTextMotion(std::string_view name, bool on) const;
    void StarTrigger(std::string_view trigger) const;
    static void Trigger(const Ref<Animator>& animator, std::string_view trigger);
    static void ShowBox(const Ref<Node>& box, bool shown);
    bool RaiseBlocker(std::string_view state);

    Ref<Node> mTutorialPanel;
    Ref<Node> mIlverasDoor;
    Ref<Node> mDialogImage;
    Ref<Node> mDialogText;
    Ref<Image> mDialogBubbleImage;
    Ref<Node> mAgeCheckDialog;
    Ref<Node> mEnterUsernameDialog;
    Ref<Node> mEnterUsernameCOPPA_Dialog;
    Ref<Node> mEnterUsernameCOPPA_ButtonAdjective;
    Ref<Node> mEnterUsernameCOPPA_ButtonNoun;
    Ref<Node> mEnterUsernameCOPPA_ButtonOK;
    Ref<Node> mEnterUsernameCOPPA_Title;
    Ref<Node> mDaStar;
    std::optional<std::string> mSpritePath;
    std::optional<std::string> mBubbleSpritePath;
    Ref<Animator> mBlackFadeAnimator;
    Ref<Animator> mWhiteFadeAnimator;
    Ref<Animator> mUIBlockerAnimator;
    Ref<Animator> mAgeCheckAnimator;
    Ref<Animator> mDialogAnimator;
    Ref<Animator> mDialogTextAnimator;
    Ref<Animator> mCinematicBarsAnimator;
    bool mDialogVisible = false;
    Ref<Dialog> mDialog;
    Ref<Scroller> mEnterUsernameCOPPA_Scroller;
};
