/*
 * Plays three tutorial modules around a scripted boss match: the call for friends with the match
 * itself, the boss's escape, and the return of the usual team. The intro module prepares the field
 * and hands over to a chain of four child states, each following the completion of the one before.
 * Within a state, a fade, dialog or blocker is requested in one method and the flow goes on in the
 * matching callback, so a callback that no longer makes the next request halts the module. The
 * states share the switches in TutorialManager: what one sets, a later one may have to clear.
 */
#include "guided/tutorial/MultiplayerModules.h"

#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "content/Locale.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/BattleSkillModules.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "multiplayer/NetMan.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIPopup.h"

namespace Quorvane::Tutorial {

REGISTER_TUTORIAL_STATE(TutorialStateMultiplayerIntro);
REGISTER_TUTORIAL_STATE(TutorialStateMultiplayerDefeat);
REGISTER_TUTORIAL_STATE(TutorialStateMultiplayerBossRunsAway);

namespace {

// Hero slots are numbered 0 to 4 throughout these modules.
constexpr int kSlots = 5;
// The shift is added to the boss's x, while the depth below replaces its z outright.
constexpr float kSilhouetteShift = 140;
constexpr float kSilhouetteDepth = 200;
constexpr Color kSilhouette{0.24f, 0.12f, 0.12f, 1};
constexpr float kVictorySeconds = 3;
constexpr float kCameraClear = 0.1f;

// Dereferences the manager unchecked, so these states may run only while a TutorialManager exists.
TutorialManager& Flags()
{
    return *TutorialManager::self;
}

} // namespace

// Module 22

TutorialStateMultiplayerIntro::TutorialStateMultiplayerIntro(IState* parent) : TutorialState(parent, true)
{
    // The last three children are built here once, with this module as their parent; the first is
    // made in Enter, which starts the chain.
    const auto facade = std::make_shared<TutorialStateMultiplayerIntroFacadeMatch>(this);
    const auto tamsel = std::make_shared<TutorialStateMultiplayerIntroTamsel>(this);
    const auto match = std::make_shared<TutorialStateMultiplayerIntroRealMatch>(this);
    // Each transition is keyed by the type of the state that ends and names the state that
    // follows: silhouette, facade match, Tamsel, real match.
    AddTransition(typeid(TutorialStateMultiplayerIntroSilhouette), facade);
    AddTransition(typeid(TutorialStateMultiplayerIntroFacadeMatch), tamsel);
    AddTransition(typeid(TutorialStateMultiplayerIntroTamsel), match);
}

void TutorialStateMultiplayerIntro::SetupPrerequisites()
{
    for (int slot = 0; slot < kSlots; ++slot)
        FillSlot(slot);
    PlayMusic("TutorialBossMusic");
}

// Holds the battle still before the first child starts: spawning is ignored, panel input is off
// and all five abilities are disabled. The real match turns input and abilities on again.
void TutorialStateMultiplayerIntro::Enter()
{
    TutorialState::Enter();
    Flags().SetIgnoreSpawnOperation(true);
    Flags().SetUpdateGamePanelInput(false);
    DisableAbilities({0, 1, 2, 3, 4});
    const auto first = std::make_shared<TutorialStateMultiplayerIntroSilhouette>(this);
    // Without a state machine the chain is not started.
    if (const auto machine = mStateMachine)
        machine->RequestTransition(first);
}

void TutorialStateMultiplayerIntroSilhouette::Enter()
{
    // It passes before it takes anything over.
    Complete();
}

void TutorialStateMultiplayerIntroFacadeMatch::Enter()
{
    TutorialState::Enter();
    Complete();
}

// The call for friends

void TutorialStateMultiplayerIntroTamsel::Enter()
{
    TutorialState::Enter();
    // The spawned boss comes back through Level_EnemySpawned, which turns it into the silhouette.
    if (NetMan::self)
        NetMan::self->ServerSpawnEnemy(true, BOSS_MULTIPLAYER_ID);
    // Hero attacks and enemy abilities stay off until the real match has faded to black.
    Flags().SetDisableHeroAttacks(true);
    Flags().SetDisableEnemyAbilities(true);
    // The last two heroes trade places: slot 3 gets hero 4 and slot 4 gets hero 3.
    constexpr int kOrder[kSlots] = {0, 1, 2, 4, 3};
    for (int slot = 0; slot < kSlots; ++slot)
        SetHero(slot, HeroID(kOrder[slot]));
    ActivateUIBlocker();
    SetDialogBubbleImage(BUBBLE_SPEECH);
    SetDialogImage(IMG_TAMSEL_WORRY);
    ShowDialog(nullptr, Str::Tutorial_Multiplayer_Intro_Rescue);
}

// Moves the new enemy aside and back, then darkens it. One standing at (10, 5, 0) ends at (150, 5,
// 200). The tint is applied only if it has a child "Body" with a sprite renderer.
void TutorialStateMultiplayerIntroTamsel::Level_EnemySpawned(Enemy* enemy)
{
    TutorialState::Level_EnemySpawned(enemy);
    if (!enemy || !enemy->Obj())
        return;
    const Vec3 standing = enemy->Obj()->Position();
    enemy->Obj()->SetPosition({standing.x + kSilhouetteShift, standing.y, kSilhouetteDepth});
    if (const Ref<Node> body = enemy->Obj()->TryFind("Body")) {
        if (const Ref<SpriteRenderer> sprite = body->Get<SpriteRenderer>())
            sprite->SetColor(kSilhouette);
    }
    // Stays set until the real match clears it on entering.
    Flags().SetTeamFullHealth(true);
}

void TutorialStateMultiplayerIntroTamsel::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_Multiplayer_Intro_Rescue);
}

// The continue button comes only once the rescue line has been written out, so the player can't
// skip ahead of it.
void TutorialStateMultiplayerIntroTamsel::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Multiplayer_Intro_Rescue)
        EnableContinueButton([this] { HandleDialog0(); });
}

// The toast has to be displayed before it can be fetched and listened to. Its closing, not the
// button press, moves this state on.
void TutorialStateMultiplayerIntroTamsel::HandleDialog0()
{
    if (GamePanel::self)
        GamePanel::self->_DisplayLobbyToast(0, Locale::self->GetString(Str::Tutorial_YourFriends));
    if (const auto& toast = Flags().LobbyToastPopup())
        toast->Destructed.Add(this, &TutorialStateMultiplayerIntroTamsel::Toast_Destructed);
    HideDialog();
}

void TutorialStateMultiplayerIntroTamsel::OnDialogDown()
{
    TutorialState::OnDialogDown();
    DisableContinueButton(true);
}

// The flag is set before the blocker is lowered, because OnUIBlockerDeactivated completes the
// state only if it finds the flag set.
void TutorialStateMultiplayerIntroTamsel::Toast_Destructed(UIPopup& toast)
{
    toast.Destructed.RemoveAll(this);
    mToastClosed = true;
    DeactivateUIBlocker();
    Flags().SetInMultiplayerSequence(false);
}

void TutorialStateMultiplayerIntroTamsel::OnUIBlockerDeactivated()
{
    TutorialState::OnUIBlockerDeactivated();
    // The module before may have lowered the blocker just as it ended; only this state's own lowering ends it.
    if (mToastClosed)
        Complete();
}

// The match

void TutorialStateMultiplayerIntroRealMatch::Enter()
{
    TutorialState::Enter();
    // Takes back what the states before had set and makes the team invincible, so the match can
    // only end in the player's favour.
    Flags().SetTeamFullHealth(false);
    Flags().SetTeamInvincible(true);
    Flags().SetBypassMultiplayerCountdown(false);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
    Flags().SetEnemyInvincible(false);
    for (int slot = 0; slot < kSlots; ++slot)
        ScaleHeroPower(slot, kMatchPower);
    // Health is filled after the scaling, so the maximum read here is the one that holds for the
    // scaled hero. Empty slots are passed over.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (Hero* hero = HeroUnit(slot))
            hero->SetHealth(hero->MaxHealth());
    }
    EnableAbilities({0, 1, 2, 3, 4});
    // Both handlers are attached before the fade, since the match is started at its end and
    // reports through these events.
    if (Level::self) {
        Level::self->StartMP.Add(this, &TutorialStateMultiplayerIntroRealMatch::Level_StartMP);
        Level::self->ReturnToSinglePlayerEvt.Add(this,
                                                 &TutorialStateMultiplayerIntroRealMatch::Level_ReturnToSinglePlayer);
    }
    FadeOutToBlack();
}

// The match starts behind the black screen, where the change of scene can't be seen. Attacks and
// enemy abilities are released first.
void TutorialStateMultiplayerIntroRealMatch::OnFadeOutToBlack()
{
    TutorialState::OnFadeOutToBlack();
    Flags().SetDisableEnemyAbilities(false);
    Flags().SetDisableHeroAttacks(false);
    if (!Level::self)
        return;
    // The start sequence is set to its InitRound step before the match is started.
    Level::self->mStartMPStep = Level::kStartMPStep::InitRound;
    Level::self->StartAIGame(BOSS_MULTIPLAYER_ID, false);
}

// The picture returns only when the match has really begun. The handler removes itself, so a later
// start does not fade in again.
void TutorialStateMultiplayerIntroRealMatch::Level_StartMP()
{
    FadeInFromBlack();
    Level::self->StartMP.RemoveAll(this);
}

// Reached when the match ends. It clears the effects, stops the heroes and shows the victory
// popup, whose closing raises the blocker and so leads to Tamsel's closing words.
void TutorialStateMultiplayerIntroRealMatch::Level_ReturnToSinglePlayer()
{
    Level::self->ReturnToSinglePlayerEvt.RemoveAll(this);
    // The exchange returns the former value: the first call reads false and goes on, a second one
    // reads true and leaves.
    if (std::exchange(mWon, true))
        return;
    if (World::self)
        World::self->ClearEffects();
    Flags().SetApplyNonInputDamage(false);
    Flags().SetDisableHeroAttacks(true);
    const Ref<UIPopup> popup = UIPopup::Load("Fanfare/Victory", UIPopup::kPopupType::Menu);
    // Without the popup there is no closing to wait for, so the blocker is raised at once and the
    // dialog still follows.
    if (!popup)
        return ActivateUIBlocker();
    // Other languages get the title as written text on the popup.
    if (!Locale::self->IsEnglish())
        Screens::ShowWrittenTitle(popup->PopupObj(), Str::Multiplayer_Victory);
    popup->SetAutoCloseTime(kVictorySeconds);
    popup->Destructed.Add(this, &TutorialStateMultiplayerIntroRealMatch::Victory_Destructed);
}

void TutorialStateMultiplayerIntroRealMatch::Victory_Destructed(UIPopup& popup)
{
    popup.Destructed.RemoveAll(this);
    ActivateUIBlocker();
}

// Raising the blocker leads to the dialog only after the win; before that it has no further
// effect.
void TutorialStateMultiplayerIntroRealMatch::OnUIBlockerActivated()
{
    TutorialState::OnUIBlockerActivated();
    if (!mWon)
        return;
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog();
}

void TutorialStateMultiplayerIntroRealMatch::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_Multiplayer_Win);
}

void TutorialStateMultiplayerIntroRealMatch::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Multiplayer_Win)
        EnableContinueButton([this] { TeamComplete1Button_OnClicked(); });
}

void TutorialStateMultiplayerIntroRealMatch::TeamComplete1Button_OnClicked()
{
    HideDialog();
}

// Once the closing words are gone, the blocker is lowered, the level returns to single player and
// the observation time starts. Update completes the state when that time is over.
void TutorialStateMultiplayerIntroRealMatch::OnDialogDown()
{
    TutorialState::OnDialogDown();
    DeactivateUIBlocker();
    if (Level::self)
        Level::self->ReturnToSinglePlayer();
    mObservationStartTime = Time::Real();
}

// A start time of -1 means that no wait is running. With a start at 50.0 and a duration of 1, the
// state completes on the first update later than 51.0. The start is reset before Complete, so a
// further update can't complete it twice.
void TutorialStateMultiplayerIntroRealMatch::Update()
{
    TutorialState::Update();
    if (mObservationStartTime == -1 || Time::Real() - mObservationStartTime <= mObservationDuration)
        return;
    mObservationStartTime = -1;
    Complete();
}

// Module 24

void TutorialStateMultiplayerBossRunsAway::SetupPrerequisites()
{
    // Fades early only if no dialog is on screen; Enter asks for the fade in either case.
    if (TutorialPanel::self && !TutorialPanel::self->DialogVisible())
        FadeOutToBlack();
}

void TutorialStateMultiplayerBossRunsAway::Enter()
{
    TutorialState::Enter();
    Flags().SetDisableHeroAttacks(true);
    FadeOutToBlack();
}

void TutorialStateMultiplayerBossRunsAway::OnFadeOutToBlack()
{
    TutorialState::OnFadeOutToBlack();
    // The heroes are taken off while the screen is black, so the player sees an empty field when
    // it clears.
    for (int slot = 0; slot < kSlots; ++slot)
        SetNullHero(slot);
    DisableAbilities({0, 1, 2, 3, 4});
    // The camera's own fade is cleared as well, before the black overlay is lifted.
    if (GameCamera::self)
        GameCamera::self->FadeIn(kCameraClear);
    FadeInFromBlack();
}

// The dialog waits for the picture to be back. The blocker keeps the player from using the screen
// behind it.
void TutorialStateMultiplayerBossRunsAway::OnFadeInFromBlack()
{
    TutorialState::OnFadeInFromBlack();
    Speaker(IMG_TAMSEL_WORRY);
    ActivateUIBlocker();
    ShowDialog(nullptr, Str::Tutorial_BossRuns_Away_GetStronger1);
}

void TutorialStateMultiplayerBossRunsAway::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_BossRuns_Away_GetStronger1);
}

// Two lines share one dialog. The id of the finished line decides what the continue button does:
// the first leads to the second, and the second ends the module.
void TutorialStateMultiplayerBossRunsAway::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_BossRuns_Away_GetStronger1)
        EnableContinueButton([this] { GetStronger1Button_OnClicked(); });
    else if (dialogID == Str::Tutorial_BossRuns_Away_GetStronger2)
        EnableContinueButton([this] { GetStronger2Button_OnClicked(); });
}

void TutorialStateMultiplayerBossRunsAway::GetStronger1Button_OnClicked()
{
    // The button is disabled until the second line is finished, when Dialog_TextComplete enables
    // it with its new action.
    DisableContinueButton(true);
    SetDialogImage(IMG_TAMSEL_HAPPY);
    ShowDialogText(Str::Tutorial_BossRuns_Away_GetStronger2);
}

void TutorialStateMultiplayerBossRunsAway::GetStronger2Button_OnClicked()
{
    DisableContinueButton(false);
    Complete();
}

// Module 23

void TutorialStateMultiplayerDefeat::Enter()
{
    TutorialState::Enter();
    if (!mTutorialDialogAnimator)
        return;
    // From here the game leaves the multiplayer part: its flag, the music and the dialog text are
    // put back, and attacks and damage are let through again.
    Flags().SetInMultiplayerSequence(false);
    PlayMusic("TutorialMusic");
    if (TutorialPanel::self)
        TutorialPanel::self->ClearDialogUIText();
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    // Powers go back before the heroes are refreshed or set below, so both run with the restored
    // scale.
    for (int slot = 0; slot < kSlots; ++slot)
        ResetHeroPower(slot);
    // The match's scale stays on heroes that no longer stood when it was reset.
    if (const Player* player = Profile::LocalPlayer()) {
        // Goes through the roster by hero id, not by field slot. The match used ids 0 to 4 in
        // another order, so these are the same five heroes.
        for (int slot = 0; slot < kSlots; ++slot) {
            if (RosterHero* hero = player->GetRoster()->GetHero(HeroID(slot)))
                hero->SetScaleFactor(1);
        }
    }
    // A hero still on the field is refreshed in place; an empty slot gets the hero of the same
    // number.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (Hero* hero = HeroUnit(slot))
            hero->Refresh(true, true, true);
        else
            SetHero(slot, HeroID(slot));
    }
    Complete();
}

} // namespace Quorvane::Tutorial
