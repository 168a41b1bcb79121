/*
 * Checks the tutorial's overlay in a live game: the dialog, the blocker, the fades, the boxes for
 * age and name, and the delay after a death. Where events matter, a test enters a ProbeState, sets
 * off animations through it or straight on the overlay, lets time pass and compares the list of
 * handlers reached. The fixture puts the UI into its Tutorial state and later back to Game. The
 * overlay is one shared object, so a test also has to hide what it showed and clear the handlers
 * it added.
 */
#include "battle/flow/Level.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialPanelBehaviours.h"
#include "guided/tutorial/TutorialPanelMB.h"
#include "guided/tutorial/TutorialState.h"
#include "tests/profile/LiveProfile.h"
#include "ui/UIMan.h"
#include "ui/widgets/TextWidgets.h"

namespace {

/// Writes down the handlers that the overlay's events reach.
class ProbeState : public TutorialState {
public:
    explicit ProbeState(std::vector<std::string>& calls) : TutorialState(nullptr, true), mCalls(calls) {}

    // The dialog's handlers let the base do its work before they make their note; the handlers for
    // the blocker, the fades and the bars only make the note.
    void OnDialogUp() override { TutorialState::OnDialogUp(), Note("DialogUp"); }
    void OnDialogDown() override { TutorialState::OnDialogDown(), Note("DialogDown"); }
    void OnUIBlockerActivated() override { Note("BlockerUp"); }
    void OnUIBlockerDeactivated() override { Note("BlockerDown"); }
    void OnFadeOutToBlack() override { Note("Black"); }
    void OnFadeInFromBlack() override { Note("Clear"); }
    void OnFadeOutToWhite() override { Note("White"); }
    void OnCinematicBarsIn() override { Note("BarsIn"); }
    void Dialog_TextComplete(Str id) override
    {
        // Tells the one text that the tests show from any other, which would be noted as "Other".
        TutorialState::Dialog_TextComplete(id), Note(id == Str::Tutorial_Tap_Mob_RoomTrouble1 ? "Typed" : "Other");
    }

    using TutorialState::ActivateUIBlocker;
    using TutorialState::DeactivateUIBlocker;
    using TutorialState::EnableContinueButton;
    using TutorialState::FadeInFromBlack;
    using TutorialState::FadeOutToBlack;
    using TutorialState::HeroName;
    using TutorialState::HideDialog;
    using TutorialState::ShowDialog;
    using TutorialState::ShowDialogText;
    using TutorialState::StartDeathDelay;

private:
    void Note(std::string call) { mCalls.push_back(std::move(call)); }

    // Belongs to the test, which declares it before the state so that it is destroyed after it.
    std::vector<std::string>& mCalls;
};

class TutorialOverlay : public LiveProfile {
protected:
    void SetUp() override
    {
        // Must come first: the lines below need the game that it brings up. The popups are cleared
        // before the state changes, so that none lies over the overlay.
        LiveProfile::SetUp();
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
        UIMan::self->SetState(UIMan::kState::Tutorial);
        game.Run(0.2);
    }

    // gtest runs this even after a failed ASSERT, so the UI goes back to the Game state either
    // way.
    void TearDown() override { UIMan::self->SetState(UIMan::kState::Game); }

    static TutorialPanel& Overlay() { return *TutorialPanel::self; }
    static TutorialPanelMB& Root() { return *TutorialPanelMB::self; }
};

} // namespace

TEST_F(TutorialOverlay, RaisesEachDialogOnceAndReportsItsAnimations)
{
    std::vector<std::string> calls;
    const auto state = std::make_shared<ProbeState>(calls);
    // From Enter until Exit, the overlay's events reach this state.
    state->Enter();

    state->ShowDialog(TutorialState::IMG_TAMSEL_HAPPY, LocaleIds::kStrings::Tutorial_Tap_Mob_RoomTrouble1);
    state->ShowDialog(TutorialState::IMG_TAMSEL_HAPPY, LocaleIds::kStrings::Tutorial_Tap_Mob_RoomTrouble1);
    // The third request in a row, this time straight to the overlay. The dialog is already on its
    // way up, so one "DialogUp" is expected for all three.
    Overlay().ShowSystemDialog();
    game.Run(1);
    EXPECT_THAT(calls, testing::ElementsAre("DialogUp"));
    EXPECT_TRUE(Overlay().DialogVisible());
    EXPECT_EQ(Overlay().DialogAnimator()->StateName(), "DialogUp");

    state->ShowDialogText(LocaleIds::kStrings::Tutorial_Tap_Mob_RoomTrouble1);
    // The text is typed out over time, and its end is reported only when it stands in full.
    game.Run(3);
    EXPECT_EQ(calls.back(), "Typed");
    int continued = 0;
    state->EnableContinueButton([&continued] { ++continued; });
    game.Tap("Dialog/BtnOK");
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(game.IsShown("imgBackground/Caret"));

    state->HideDialog();
    // The dialog is already going down, and asking again must do no harm.
    Overlay().HideDialog();
    game.Run(1);
    EXPECT_EQ(calls.back(), "DialogDown");
    EXPECT_FALSE(TutorialPanelDialogMB::self->BtnOK()->Interactable());

    // Gone from the machine, the state hears nothing more.
    state->Exit();
    // Empties the list after Exit, so that a note made from here on would show. The state can
    // still set off a fade, but must not hear of its end.
    calls.clear();
    Overlay().ShowDialog();
    state->FadeOutToBlack();
    game.Run(1);
    EXPECT_THAT(calls, testing::IsEmpty());
    // Takes down the dialog and the black, which would otherwise stand in the next test.
    Overlay().HideDialog();
    Overlay().FadeInFromBlack();
    game.Run(1);
}

TEST_F(TutorialOverlay, TheBlockerAndTheFadesReportTheirEndsAndAStandingBlockerAnswersAtOnce)
{
    std::vector<std::string> calls;
    const auto state = std::make_shared<ProbeState>(calls);
    state->Enter();

    state->ActivateUIBlocker();
    // The blocker fades in over time, so nothing may be reported before a frame has run.
    EXPECT_THAT(calls, testing::IsEmpty());
    EXPECT_EQ(Overlay().UIBlockerAnimator()->Speed(), TutorialPanel::kBlockerSpeed);
    game.Run(0.5);
    ASSERT_THAT(calls, testing::ElementsAre("BlockerUp"));
    // With the blocker already up there is no animation to wait for, so the handler is called
    // within this call. The run after it shows that no third report follows.
    state->ActivateUIBlocker();
    EXPECT_THAT(calls, testing::ElementsAre("BlockerUp", "BlockerUp"));
    game.Run(0.5);
    EXPECT_EQ(calls.size(), 2U);

    state->FadeOutToBlack();
    Overlay().ActivateCinematicBars();
    game.Run(1);
    state->FadeInFromBlack();
    state->DeactivateUIBlocker();
    game.Run(1);
    // The black and the bars run side by side, as do the clearing and the blocker's fall, so the
    // order in which they end is left open.
    EXPECT_THAT(calls,
                testing::UnorderedElementsAre("BlockerUp", "BlockerUp", "Black", "BarsIn", "Clear", "BlockerDown"));
    state->Exit();
}

TEST_F(TutorialOverlay, ABlackThatLastsShowsTheLoadingScreensDoorAndBothLiftTogether)
{
    std::vector<std::string> calls;
    const auto state = std::make_shared<ProbeState>(calls);
    state->Enter();
    const Ref<Node> fade = Overlay().BlackFadeAnimator()->GetNode().Find("Fade");
    // An empty path means the fade itself; any other is looked up below it.
    const auto alphaOf = [&](std::string_view path) {
        const Ref<Node> node = path.empty() ? fade : fade->Find(path);
        return node->Get<CanvasGroup>()->alpha;
    };

    // A short black, as between two scenes, shows nothing; one that lasts, as a match is made ready, shows the door.
    state->FadeOutToBlack();
    game.Run(0.6);
    EXPECT_FLOAT_EQ(alphaOf(""), 1);
    // At 0.6 seconds the black is full and the door still unseen. By 1.8 seconds the door must be
    // full as well.
    EXPECT_LT(alphaOf("Door"), 0.01f);
    game.Run(1.2);
    EXPECT_FLOAT_EQ(alphaOf("Door"), 1);
    state->FadeInFromBlack();
    game.Run(0.25);
    // Together the two bounds ask for a lift in progress: a jump to clear fails the first, and a
    // black that has not moved fails the second.
    EXPECT_GT(alphaOf(""), 0.05f);
    EXPECT_LT(alphaOf(""), 0.95f) << "the door lifts with the black";
    game.Run(0.5);
    EXPECT_FALSE(fade->IsActiveSelf());
    EXPECT_THAT(calls, testing::ElementsAre("Black", "Clear"));
    state->Exit();
}

TEST_F(TutorialOverlay, TheAgeBoxTakesOneWholeAgeUpTo150)
{
    std::vector<int> ages;
    Root().EnterAgeOKButton_Clicked.Add([&ages](int age) { ages.push_back(age); });
    Overlay().ShowAgeCheck();
    game.Run(0.5);
    TextField& field = *Root().m_EnterAge;
    // A zero character means that the typed one is refused.
    EXPECT_EQ(field.onValidateInput("", 0, U'-'), U'\0');
    EXPECT_EQ(field.onValidateInput("", 0, U'7'), U'7');

    // Nothing at all, one above the limit, and a number too big for a 32-bit int, which must be
    // refused and not wrap round into a valid age.
    for (const char* refused : {"", "151", "99999999999"}) {
        field.SetText(refused);
        game.Tap("AgeCheck/imgBackground/btnOK");
        game.Wait("Error", 2);
        game.Run(0.4);
        // A tap on the screen sends the error away. It must be gone before the next round, or the
        // wait for "Error" would be met by the old one.
        game.Tap(Vec2(360, 640));
        game.WaitUntilGone("Error", 2);
    }
    for (const char* accepted : {"150", "0"}) {
        field.SetText(accepted);
        // Calls the button's handler directly. The flag is reset after it, since a confirmed age
        // would keep the next one from being reported.
        Root().AgeCheckButton_OnClicked();
        Root().mHasConfirmedAge = false;
    }
    field.SetText("12");
    game.Tap("AgeCheck/imgBackground/btnOK");
    // The flag is not reset between these two taps, so the second must be dropped and 12 appears
    // once in the list.
    game.Tap("AgeCheck/imgBackground/btnOK");
    EXPECT_THAT(ages, testing::ElementsAre(150, 0, 12));
    // The handler holds a reference to the local list, so it must go before the test returns.
    Root().EnterAgeOKButton_Clicked.Clear();
    Overlay().HideAgeCheck();
}

TEST_F(TutorialOverlay, ThePickersButtonsAndTheSpeakersSprite)
{
    int nouns = 0;
    Root().EnterUsernameCOPPA_NounButton_Clicked.Add([&nouns] { ++nouns; });
    Overlay().ShowEnterUsernameCOPPA();
    game.Run(0.5);
    EXPECT_EQ(game.TextOf("btnAdjective/Text"), "Tap to choose");
    Overlay().DisableCOPPANameButtons();
    // With false, the pickers come back but the OK button stays locked.
    Overlay().EnableCOPPANameButtons(false);
    const auto interactable = [this](std::string_view path) { return game.Find(path)->Get<Button>()->Interactable(); };
    EXPECT_TRUE(interactable("imgBackground/btnNoun"));
    EXPECT_FALSE(interactable("EnterUsername COPPA/imgBackground/btnOK"));
    game.Tap("imgBackground/btnNoun");
    // The scroller's button reports through the same event as the noun button, so the tap and this
    // call make 2.
    Root().EnterUsernameScrollerButton_OnClicked();
    EXPECT_EQ(nouns, 2);
    Root().EnterUsernameCOPPA_NounButton_Clicked.Clear();
    Overlay().HideEnterUsernameCOPPA();

    const auto speaker = [this] { return game.Find("Dialog/imgCharacter")->Get<Image>()->GetSprite(); };
    Overlay().SetSprite(TutorialState::IMG_TAMSEL_WORRY);
    const SpritePtr worried = speaker();
    // No sprite is found under this path. The old picture must stay, while SpritePath already
    // gives the new path.
    Overlay().SetSprite("UI/Tutorial/nothing_here");
    EXPECT_EQ(speaker(), worried);
    EXPECT_EQ(Overlay().SpritePath(), "UI/Tutorial/nothing_here");
}

TEST_F(TutorialOverlay, APickedDateIsWrittenIntoTheAgeBoxOnTheNextFrame)
{
    // The date button belongs to the template's designer; the label under it is what the overlay fills in.
    const Ref<Node> area = Node::Create("TextArea", Node::Create("DateBut", game.Find("AgeCheck/imgBackground")));
    const Ref<Text> placeholder = Node::Create("Placeholder", area)->Add<Text>();
    const Ref<Text> label = Node::Create("Text", area)->Add<Text>();
    placeholder->SetText("Pick a date");

    // The callback counts months from 0, so 2011, 0, 31 is 31 January 2011. It only notes the date
    // and raises mUpdateText; the label is written in the next frame.
    TutorialPanelMB::DateCallback().onDateSet(nullptr, 2011, 0, 31);
    EXPECT_TRUE(TutorialPanelMB::mUpdateText);
    EXPECT_EQ(TutorialPanelMB::SelectedDate(), DateTime::From(2011, 1, 31));
    game.Step();
    EXPECT_FALSE(TutorialPanelMB::mUpdateText);
    EXPECT_EQ(placeholder->GetText(), "");
    EXPECT_EQ(label->GetText(), DateTime::From(2011, 1, 31).ToShortDateString());
    // The parent is the date button made above, so the whole addition goes and the age box is as
    // before.
    area->Parent()->Destroy();
}

TEST_F(TutorialOverlay, TheDeathDelayBringsTheNextRoundOnceAfterASecondOfRealTime)
{
    std::vector<std::string> calls;
    const auto state = std::make_shared<ProbeState>(calls);
    state->Enter();
    const int round = Level::self->RoundIndex();
    // A frozen game shows that the delay does not depend on game time.
    Game::self->SetFrozen(true);
    state->StartDeathDelay();
    for (int frame = 0; frame < 29; ++frame) {
        game.Step();
        // No state machine drives this state, so the test updates it by hand after each frame.
        state->Update();
    }
    EXPECT_EQ(Level::self->RoundIndex(), round);
    // The first 29 frames must fall short of the delay and these 40 must take it past its end. The
    // index may rise by 1 only, so the delay must not fire again in the frames left over.
    for (int frame = 0; frame < 40; ++frame) {
        game.Step();
        state->Update();
    }
    EXPECT_EQ(Level::self->RoundIndex(), round + 1);
    Game::self->SetFrozen(false);
    state->Exit();

    // With true the name is cut to its first word; with false it is given in full.
    EXPECT_EQ(ProbeState::HeroName(1, true), "Pippa");
    EXPECT_EQ(ProbeState::HeroName(1, false), "Pippa Dewbell");
}
