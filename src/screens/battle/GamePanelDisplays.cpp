/*
 * Keeps the battle HUD's currencies, bars, round text and boss buttons in step with the player,
 * the level and the enemy. The refreshers read the current state when they are called, so a caller
 * changes the model first and asks for a redraw afterwards. SetTopUIActive chooses which of two
 * texts mRoundText stands for, and later round and difficulty writes go to that one. The boss
 * button leads straight to _StartBoss, or first to a powerup offer whose answer returns through
 * OnPowerupButton.
 */
#include "screens/battle/GamePanel.h"

#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/BattleOperations.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "battle/units/Numeric.h"
#include "engine/animation/Animator.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetMan.h"
#include "screens/ScreenCommon.h"
#include "screens/heroes/BarracksPanel.h"
#include "ui/widgets/Bars.h"

using namespace Screens;

namespace {

constexpr int kRoundsPerShownStage = 100;
constexpr float kCounterSeconds = 3;

} // namespace

void GamePanel::RefreshGold()
{
    const std::string text = Numeric::Format(LocalPlayer().Gold());
    for (const UIElement& currency : {mCurrencyT, mCurrencySmallT})
        currency["XP/BG/Text"].SetText(text);

    // Whether a hero can be afforded depends on gold, so the price buttons of the barracks, if it
    // is open, and of the battle team are checked again here.
    if (const auto barracks = BarracksPanel::Shown()) {
        barracks->TeamUpdateCostButs();
        barracks->RosterUpdateCostButs();
    }
    TeamUpdateCostButs();
}

void GamePanel::RefreshGems()
{
    for (const UIElement& currency : {mCurrencyT, mCurrencySmallT})
        currency["Gems/BG/Text"].SetText(std::to_string(Account().Gems()));
}

Ref<Animator> GamePanel::XPAnim() const
{
    return mCurrencyT["XP/Image"].Get<Animator>();
}

Ref<Animator> GamePanel::GemAnim() const
{
    return mCurrencyT["Gems/Image"].Get<Animator>();
}

void GamePanel::SetTopUIActive(bool active)
{
    for (const UIElement& part : {mEnemyUiT, mMenuButT, mClubButT, mCoinAreaT, mCurrencyT})
        part.Show(active);
    mSmallHealthBar.Show(!active);
    mRoundText = active ? mBigRoundText : mSmallHealthBarRoundText;
    // The text just chosen may still hold an older round, so it is filled at once. Without a level
    // there is no round to read.
    if (Level::self)
        UpdateRound();
}

void GamePanel::UpdateRound()
{
    const int round = Level::self->Round();
    // Rounds count from 0 and a stage holds 100 of them, so round 250 is shown as stage 3, round
    // 51.
    const std::string stage =
        TutorialManager::self->IsActive() ? "T" : std::to_string(round / kRoundsPerShownStage + 1);
    mRoundText.SetText(Tr(Str::Game_StageFormatted, stage, round % kRoundsPerShownStage + 1));
    RoundChangeEvent.Raise(round);
}

void GamePanel::RefreshChests()
{
    _ShowCoinUI(mChestUI, std::to_string(Level::CalcChests(Level::self->Round())));
}

void GamePanel::_ShowCoinUI(CoinUI& ui, const std::string& text)
{
    ui.mText.SetText(text);
    ui.mImage.Show();
    ui.mText.Show();
    ui.mTime = kCounterSeconds;
}

void GamePanel::_FadeCoinUI(CoinUI& ui)
{
    ui.mTime -= Time::Delta();
    for (const UIElement& part : {ui.mImage, ui.mText}) {
        // The seconds left double as the alpha: a counter started at 3 stays opaque for two
        // seconds, fades during the last one and is hidden at 0.
        part.SetAlpha(Clamp01(ui.mTime));
        part.Show(ui.mTime > 0);
    }
}

void GamePanel::SetEnemyHealthBarName(const std::string& name)
{
    for (const UIElement& bar : {mSmallHealthBarImage, mEnemyHealthBarMasked})
        bar["Name"].SetText(name);
}

void GamePanel::SetEnemyHealthBar(double health, double maxHealth)
{
    mEnemyHealthBarMasked["HP"].SetText(Numeric::Format(health));
    for (const UIElement& bar : {mSmallHealthBarImage, mEnemyHealthBarMasked}) {
        if (const auto masked = bar.Get<MaskedBar>())
            masked->SetFill(Clamp01(static_cast<float>(health / maxHealth)));
    }
}

void GamePanel::SetEnemyTimerBar(float percent, bool active)
{
    mEnemyTimerImage.Show(active);
    // This is the same text that UpdateRound fills, so whichever of the two ran last is what the
    // player reads.
    mRoundText.SetText(Labelled(Tr(Str::Game_Difficulty), Level::self->MPDifficulty()));
    mEnemyTimerImage["Bar"].SetFill(percent);
}

void GamePanel::RefreshFightBossBut()
{
    if (TutorialManager::self->DisableFightBossButton())
        return;

    if (mFightBossBut)
        mFightBossBut->SetAsLastSibling();
    // In multiplayer, or without a level, the enemy stays null, and both buttons end up hidden.
    const Enemy* enemy = Level::self && !InMultiplayer() ? Level::self->EnemyUnit() : nullptr;
    const bool ready = LocalPlayer().IsReady();
    // The two cases need opposite values of ready, so they cannot hold together. A ready player
    // whose boss is dead gets neither button.
    const bool canFight = enemy && !ready && !enemy->IsBoss();
    const bool canLeave = enemy && ready && enemy->IsBoss() && !enemy->IsDead();
    if (canFight || canLeave)
        mFightBossBut["Text"].SetText(Tr(canFight ? Str::Game_FightBoss : Str::Game_LeaveBoss));
    mFightBossBut.Parent().Show(canFight);
    mLeaveBossBut.Show(canLeave);
}

void GamePanel::_OnFightBossBut()
{
    if (LocalPlayer().IsReady()) {
        AudioManager::self->PlayRandomMusic("GruntMusic", 0.2f, 0.2f, false);
        LocalPlayer().SetIsReady(false);
        ++SessionMetrics().mLeaveBossButTaps;
    } else if (mHasFailedBoss) {
        OperationsManager::self->Enqueue<ChoosePowerupOperation>(
            std::vector{7, 17, 9, 11}, Guard(this, &GamePanel::OnPowerupButton), Player::kPowerupSource::BossAd);
    } else {
        _StartBoss();
    }
}

void GamePanel::OnPowerupButton(const std::string& name)
{
    if (name == "NoBut" || name == "YesBut")
        _StartBoss();
}

void GamePanel::_StartBoss()
{
    // The failure is forgotten as the new attempt begins, so the next tap skips the powerup offer
    // unless mHasFailedBoss is set again.
    mHasFailedBoss = false;
    LocalPlayer().SetIsReady(true);
    Level::self->GotoNextRound();
}

void GamePanel::OnEnemyLoaded(NetEnemy* sender)
{
    RefreshFightBossBut();
    if (!NetMan::self->IsClient())
        return;

    mFightingBoss = sender->IsBoss();
    mShowEvents = !mFightingBoss && !TutorialManager::self->IsActive() && !TeachingMomentsManager::self->IsExecuting();
    mShowSales = mShowEvents;
    SetEnemyHealthBarName(Tag(mFightingBoss ? "DisplayName_Bosses{0}" : "DisplayName_Grunts{0}", sender->DBId()));
}

void GamePanel::OnBossBattleComplete(const std::vector<RosterHero*>&, const SQL::Bosses&, int, bool, bool,
                                     const std::string&)
{
    // The handler stays subscribed while the tutorial is active or the rewards lesson can still
    // run, and removes itself after the first boss battle for which neither is true.
    if (!TutorialManager::self->IsActive() && !TeachingMomentsManager::self->CanRunRewardsLesson())
        Level::sOnBossBattleComplete.Remove(this, &GamePanel::OnBossBattleComplete);
}
