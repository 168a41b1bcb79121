/*
 * Finds the overlay's nodes, widgets and animators by path during Init, then turns later calls
 * into small changes on them: an animator trigger or bool, an active flag, a label, a sprite. A
 * lookup may come back null, so the operations test their target before using it. Some state lasts
 * between calls: whether a dialog is up, and the last speaker and bubble paths, which keep a
 * repeated request from doing its work again. Init has to come first, because until then the
 * references are empty.
 */
#include "guided/tutorial/TutorialPanel.h"

#include "app/LogManager.h"
#include "content/Locale.h"
#include "engine/animation/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/widgets/Lists.h"
#include "ui/widgets/TextWidgets.h"

REGISTER_PANEL(TutorialPanel);

namespace {

constexpr std::string_view kDialogTextPath = "imgBackground/HorizontalLayoutGroup/VerticalLayoutGroup/Text";
constexpr std::string_view kBubblePath = "imgBackground/HorizontalLayoutGroup/Bubble";

// Takes the result of a TryFind unchecked: a missing node gives a null animator, which the users
// of the animator fields test for.
Ref<Animator> AnimatorOf(const Ref<Node>& node)
{
    return node ? node->Get<Animator>() : nullptr;
}

void SetLabel(const Ref<Node>& node, std::string_view path, const std::string& text)
{
    // An empty path means the Text on the node itself, any other path a Text below it. The COPPA
    // title is written with "" because it is the label, while a button is written with "Text"
    // because its label is a child.
    const Ref<Text> label = !node ? nullptr : path.empty() ? node->Get<Text>() : node->TryFind<Text>(path);
    if (label)
        label->SetText(text);
}

void SetInteractable(const Ref<Node>& node, bool interactable)
{
    if (const Ref<Button> button = node ? node->Get<Button>() : nullptr)
        button->SetInteractable(interactable);
}

} // namespace

void TutorialPanel::Init(Ref<Node> root)
{
    self = this;
    Panel::Init(root);
    FindChildren(*root);
    // The labels hang below the box found by FindChildren, so that call has to come before this
    // lookup. A template without the box gives null here, and SetLabel then writes nothing.
    const Ref<Node> ageBox = mAgeCheckDialog ? mAgeCheckDialog->TryFind("imgBackground") : nullptr;
    SetLabel(ageBox, "lblTitle", Locale::self->GetString(LocaleIds::kStrings::Tutorial_AskAge));
    SetLabel(ageBox, "InputField/Placeholder", Locale::self->GetString(LocaleIds::kStrings::Tutorial_EnterAge));
}

void TutorialPanel::FindChildren(const Node& root)
{
    mTutorialPanel = mObj;
    mIlverasDoor = root.TryFind("IlverasDoor");
    const Ref<Node> dialog = root.TryFind("Dialog");
    if (dialog) {
        mDialogImage = dialog->TryFind("imgCharacter");
        mDialogText = dialog->TryFind(kDialogTextPath);
        // The bubble is kept as its Image, whereas the speaker is kept as a Node whose Image is
        // fetched at each use.
        mDialogBubbleImage = dialog->TryFind<Image>(kBubblePath);
        mDialog = dialog->Get<Dialog>();
    }
    mAgeCheckDialog = root.TryFind("AgeCheck");
    mEnterUsernameDialog = root.TryFind("EnterUsername");
    mEnterUsernameCOPPA_Dialog = root.TryFind("EnterUsername COPPA");
    // The five COPPA widgets are looked up below the box's background, so without that background
    // they all stay as they were and the COPPA methods skip them.
    if (const Ref<Node> picker =
            mEnterUsernameCOPPA_Dialog ? mEnterUsernameCOPPA_Dialog->TryFind("imgBackground") : nullptr) {
        mEnterUsernameCOPPA_ButtonAdjective = picker->TryFind("btnAdjective");
        mEnterUsernameCOPPA_ButtonNoun = picker->TryFind("btnNoun");
        mEnterUsernameCOPPA_ButtonOK = picker->TryFind("btnOK");
        mEnterUsernameCOPPA_Title = picker->TryFind("lblTitle");
        mEnterUsernameCOPPA_Scroller = picker->TryFind<Scroller>("Scroll/Viewport/Content");
    }
    mDaStar = root.TryFind("Star");
    mBlackFadeAnimator = AnimatorOf(root.TryFind("BlackFade"));
    mWhiteFadeAnimator = AnimatorOf(root.TryFind("WhiteFade"));
    mUIBlockerAnimator = AnimatorOf(root.TryFind("UIBlocker"));
    // These lookups start from nodes found above, so they have to stay below the lines that fill
    // mAgeCheckDialog, dialog and mDialogText.
    mAgeCheckAnimator = AnimatorOf(mAgeCheckDialog);
    mDialogAnimator = AnimatorOf(dialog);
    mDialogTextAnimator = AnimatorOf(mDialogText);
    mCinematicBarsAnimator = AnimatorOf(root.TryFind("Cinematic Bars"));
}

void TutorialPanel::ActivateIlverasDoor()
{
    if (mIlverasDoor)
        mIlverasDoor->SetActive(true);
}

void TutorialPanel::DeactivateIlverasDoor()
{
    if (mIlverasDoor)
        mIlverasDoor->SetActive(false);
}

bool TutorialPanel::ActivateUIBlocker()
{
    LOG_CALL(Tutorial);
    return RaiseBlocker("Activate");
}

bool TutorialPanel::DeactivateUIBlocker()
{
    LOG_CALL(Tutorial);
    return RaiseBlocker("Deactivate");
}

// Compares the animator's present state name with the wanted one, so the state and the trigger
// must share the names "Activate" and "Deactivate". False means that a trigger was set, or that
// there is no blocker animator at all.
bool TutorialPanel::RaiseBlocker(std::string_view state)
{
    if (!mUIBlockerAnimator)
        return false;
    if (mUIBlockerAnimator->StateName() == state) {
        // A move the other way asked for in this frame has not begun: it is called off, and no end of it comes.
        mUIBlockerAnimator->ResetTrigger(state == "Activate" ? "Deactivate" : "Activate");
        return true;
    }
    // The speed belongs to the animator and not to one move, so it is written only when it differs
    // and then holds for moves both ways.
    if (mUIBlockerAnimator->Speed() != kBlockerSpeed)
        mUIBlockerAnimator->SetSpeed(kBlockerSpeed);
    mUIBlockerAnimator->SetTrigger(state);
    return false;
}

void TutorialPanel::StarTrigger(std::string_view trigger) const
{
    // The star's animator is fetched at each call instead of being kept in a field like the
    // others.
    Trigger(AnimatorOf(mDaStar), trigger);
}

// Switches the star's node off at once, where DeactivateStar only sets a trigger on its animator.
void TutorialPanel::DisableStar()
{
    if (mDaStar && mDaStar->IsActiveSelf())
        mDaStar->SetActive(false);
}

void TutorialPanel::SetSprite(const std::string& path)
{
    LogManager::Warning(LogTypes::Tutorial, Format("SetSprite {0} => {1}", mSpritePath.value_or(""), path));
    const Ref<Image> image = mDialogImage ? mDialogImage->Get<Image>() : nullptr;
    // The stored path has no value until the first call, and that differs from an empty one: a
    // first SetSprite("") still clears the picture, while a second returns here.
    if (!image || mSpritePath == path)
        return;
    if (path.empty())
        image->SetSprite(nullptr);
    else if (SpritePtr sprite = Resources::TryLoad<Sprite>(path))
        image->SetSprite(std::move(sprite));
    // The path is stored even if nothing was loaded. After a failed load of "a", the old picture
    // stays, SpritePath() gives "a", and another request for "a" does not try the load again.
    mSpritePath = path;
}

void TutorialPanel::SetBubbleImage(const std::string& path)
{
    if (!mDialogBubbleImage)
        return;
    // An empty path clears the bubble, and so does one that loads nothing, unlike SetSprite, which
    // keeps its picture then. A repeated path leaves the image alone.
    if (mBubbleSpritePath != path)
        mDialogBubbleImage->SetSprite(path.empty() ? nullptr : SpritePtr(Resources::TryLoad<Sprite>(path)));
    mBubbleSpritePath = path;
}

void TutorialPanel::SetDialogImageAndText(SpritePtr sprite, std::string strText)
{
    // A null sprite changes only the text. The stored path is not touched here, so SpritePath()
    // goes on giving the path of the last SetSprite.
    if (const Ref<Image> image = mDialogImage ? mDialogImage->Get<Image>() : nullptr; image && sprite)
        image->SetSprite(std::move(sprite));
    if (mDialog)
        mDialog->SetText(std::move(strText));
}

void TutorialPanel::ClearDialogText()
{
    if (mDialog)
        mDialog->SetText("");
}

void TutorialPanel::ClearDialogUIText()
{
    if (mDialog)
        mDialog->ClearUIText();
}

void TutorialPanel::RaiseDialog(int which, std::string_view trigger)
{
    // One flag serves both the speech and the system dialog, so a second dialog cannot be raised
    // over the first: ShowSystemDialog after ShowDialog does nothing until one of the hide calls
    // has cleared the flag.
    if (mDialogVisible || !mDialogAnimator)
        return;
    // The integer is set before the trigger, so that the animator already knows which dialog is
    // meant when it acts on the trigger.
    if (mDialogAnimator->GetInteger("Dialog") != which)
        mDialogAnimator->SetInteger("Dialog", which);
    mDialogAnimator->SetTrigger(trigger);
    mDialogVisible = true;
}

void TutorialPanel::LowerDialog(std::string_view trigger)
{
    if (!mDialogVisible || !mDialogAnimator)
        return;
    mDialogAnimator->SetTrigger(trigger);
    mDialogVisible = false;
}

void TutorialPanel::ShowDialogText(LocaleIds::kStrings stringID)
{
    if (mDialog)
        mDialog->Show(stringID);
}

void TutorialPanel::SetDialogLayer(const std::string& strLayer)
{
    const Ref<Canvas> canvas = mDialog ? mDialog->GetNode().Get<Canvas>() : nullptr;
    // A name that matches no sorting layer gives an empty result, and the canvas then keeps the
    // layer it has.
    if (const auto layer = ParseEnum<SortingLayer>(strLayer); canvas && layer)
        canvas->SetSortingLayer(*layer);
}

void TutorialPanel::SetTextMotion(std::string_view name, bool on) const
{
    if (mDialogTextAnimator)
        mDialogTextAnimator->SetBool(name, on);
}

void TutorialPanel::Trigger(const Ref<Animator>& animator, std::string_view trigger)
{
    if (animator)
        animator->SetTrigger(trigger);
}

void TutorialPanel::ShowBox(const Ref<Node>& box, bool shown)
{
    // SetActive is called only on a real change, so showing a box that is already active does
    // nothing.
    if (box && box->IsActiveSelf() != shown)
        box->SetActive(shown);
}

void TutorialPanel::ShowEnterUsernameCOPPA()
{
    // The labels are rewritten at each showing and before the box turns active, so words picked in
    // an earlier showing do not appear again.
    SetLabel(mEnterUsernameCOPPA_Title, "", Locale::self->GetString(LocaleIds::kStrings::Tutorial_SelectName));
    const std::string choose = Locale::self->GetString(LocaleIds::kStrings::Tutorial_ClickToChoose);
    SetLabel(mEnterUsernameCOPPA_ButtonAdjective, "Text", choose);
    SetLabel(mEnterUsernameCOPPA_ButtonNoun, "Text", choose);
    if (mEnterUsernameCOPPA_Dialog)
        mEnterUsernameCOPPA_Dialog->SetActive(true);
}

void TutorialPanel::DisableCOPPANameButtons()
{
    for (const Ref<Node>& button :
         {mEnterUsernameCOPPA_ButtonAdjective, mEnterUsernameCOPPA_ButtonNoun, mEnterUsernameCOPPA_ButtonOK})
        SetInteractable(button, false);
}

void TutorialPanel::EnableCOPPANameButtons(bool enableOK)
{
    SetInteractable(mEnterUsernameCOPPA_ButtonAdjective, true);
    SetInteractable(mEnterUsernameCOPPA_ButtonNoun, true);
    // DisableCOPPANameButtons turns off all three buttons, so a following call with enableOK false
    // brings back the two word buttons and leaves OK disabled.
    if (enableOK)
        SetInteractable(mEnterUsernameCOPPA_ButtonOK, true);
}

void TutorialPanel::EnterUsernameCOPPA_SetAdjective(const std::string& content)
{
    SetLabel(mEnterUsernameCOPPA_ButtonAdjective, "Text", content);
}

void TutorialPanel::EnterUsernameCOPPA_SetNoun(const std::string& content)
{
    SetLabel(mEnterUsernameCOPPA_ButtonNoun, "Text", content);
}
