/*
 * Walks the tutorial panel through its dialogs in a running game and saves a picture of each stage
 * under /tmp/tutorial. It makes no expectations about the look, so the pictures and the printed
 * widget tree have to be judged by eye. The dialogs share the one TutorialPanel::self, so the
 * order of show, run, shot and hide matters: a dialog that is not hidden can still stand in the
 * next picture.
 */
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialState.h"
#include "tests/profile/LiveProfile.h"
#include "ui/UIMan.h"
#include "engine/widgets/Graphic.h"
#include "engine/animation/Animator.h"
#include "ui/widgets/Lists.h"

namespace {
class Shots : public LiveProfile {};
// A tutorial state without steps of its own. The using declarations make the inherited helpers
// public here, so that the test can call them from outside the class.
struct Bare : TutorialState {
    Bare() : TutorialState(nullptr, true) {}
    using TutorialState::ShowDialog;
    using TutorialState::ShowSystemDialog;
    using TutorialState::ShowDialogText;
    using TutorialState::EnableContinueButton;
    using TutorialState::SystemSpeaker;
    using TutorialState::Speaker;
    using TutorialState::ActivateUIBlocker;
};
} // namespace

TEST_F(Shots, Overlay)
{
    // The popups are cleared before the switch to the tutorial state, so that they do not cover
    // the panel in the pictures.
    UIMan::self->ClearMenuPopups();
    UIMan::self->ClearRewardPopups(0);
    UIMan::self->SetState(UIMan::kState::Tutorial);
    game.Run(0.3);
    auto s = std::make_shared<Bare>();
    s->Enter();
    s->ActivateUIBlocker();
    s->Speaker(TutorialState::IMG_TAMSEL_WORRY);
    s->ShowDialog(nullptr, LocaleIds::kStrings::Tutorial_Ilveras_Door_NeedHelp3);
    game.Run(1);
    s->ShowDialogText(LocaleIds::kStrings::Tutorial_Ilveras_Door_NeedHelp3);
    game.Run(4);
    // The callback is empty because the button is wanted for the picture and is not tapped here.
    s->EnableContinueButton([] {});
    game.Run(0.5);
    game.Shot("/tmp/tutorial/s_speech.png");
    // Prints the blocker's animator state, shade and place among its siblings, to explain a
    // picture in which the shade is missing or covered.
    std::cout << "STATE " << TutorialPanel::self->UIBlockerAnimator()->StateName() << " shade " << game.Find("UIBlocker/Shade")->IsActiveInScene()
              << " alpha " << game.Find("UIBlocker/Shade")->Get<Graphic>()->GetColor().a << " broken " << TutorialPanel::self->UIBlockerAnimator()->BrokenReferences().size() << " sib " << TutorialPanel::self->ObjT()->SiblingIndex() << " of " << TutorialPanel::self->ObjT()->Parent()->ChildCount() << "\n" << game.Tree("TutorialPanel") << std::endl;
    TutorialPanel::self->HideDialog();
    game.Run(1);
    game.Shot("/tmp/tutorial/s_blocker_only.png");

    game.Run(0.1);
    game.Shot("/tmp/tutorial/s_red.png");
    s->SystemSpeaker();
    TutorialPanel::self->ShowSystemDialog();
    game.Run(1);
    s->ShowDialogText(LocaleIds::kStrings::Tutorial_Tap_Mob_RoomTrouble3);
    game.Run(4);
    game.Shot("/tmp/tutorial/s_system.png");
    TutorialPanel::self->HideSystemDialog();
    game.Run(1);
    TutorialPanel::self->ShowAgeCheck();
    game.Run(1);
    game.Shot("/tmp/tutorial/s_age.png");
    TutorialPanel::self->HideAgeCheck();
    TutorialPanel::self->ShowEnterUsername();
    game.Run(1);
    game.Shot("/tmp/tutorial/s_name.png");
    TutorialPanel::self->HideEnterUsername();
    TutorialPanel::self->ShowEnterUsernameCOPPA();
    game.Run(1);
    game.Shot("/tmp/tutorial/s_picker.png");
    // The list is filled before it is shown, so the shot has rows in it.
    TutorialPanel::self->EnterUsernameCOPPA_Scroller()->Populate({"Active", "Alert", "Amazing", "Artsy", "Bashful", "Beautiful", "Best", "Big"}, 2);
    TutorialPanel::self->EnterUsernameCOPPA_Scroller()->Show();
    game.Run(1);
    game.Shot("/tmp/tutorial/s_picker_list.png");
    TutorialPanel::self->HideEnterUsernameCOPPA();
    TutorialPanel::self->ActivateCinematicBars();
    TutorialPanel::self->FadeOutToWhite();
    game.Run(0.3);
    game.Shot("/tmp/tutorial/s_white.png");
}
