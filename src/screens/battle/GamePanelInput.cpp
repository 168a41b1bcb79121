/*
 * Turns finger touches into game actions: taps on the enemy and on heroes, contact with shots, and
 * the collecting of fairies and coins. _UpdateInput updates a record for each finger, and
 * _ProcessInput passes it on to the units according to its phase. A tap on the enemy goes through
 * _TouchEnemy, which finds where it lands, to _TapEnemy, which limits the rate, deals the damage
 * and shows the effects. The records last between calls, since later phases rely on the start
 * values stored when the finger came down.
 */
#include "screens/battle/GamePanel.h"

#include "app/Game.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "battle/units/FairyUnit.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/Hero.h"
#include "battle/units/Numeric.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/TargetData.h"
#include "battle/units/UnitMan.h"
#include "engine/input/Input.h"
#include "engine/input/Pointers.h"
#include "engine/render/Camera.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "platform/Preferences.h"
#include "screens/ScreenCommon.h"
#include "ui/Gfx.h"
#include "ui/effects/ParticleEffect.h"
#include "ui/effects/TextEffect.h"

#include <limits>

using namespace Screens;

namespace {

constexpr int kTapAchievement = 6;
/// Pixels that a finger travels before it has a direction.
constexpr float kMinDirDist = 5;
// Marks a finger whose direction is still open. Zero would not do, as it could be a real
// direction.
constexpr float kNoDirection = std::numeric_limits<float>::max();

void Track(InputData& data, const Touch& touch)
{
    data.mPos = Vec3(touch.position, 1);
    // The start values are written only when the touch begins. Later phases keep them, so travel
    // is measured from the first contact.
    if (touch.phase == TouchPhase::Began) {
        data.mPhase = InputPhase::Down;
        data.mStartPos = data.mPos;
        data.mStartTime = static_cast<float>(Time::Now());
        data.mStartDir = kNoDirection;
        data.mID = touch.fingerId;
    } else {
        const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        data.mPhase = lifted ? InputPhase::Up : InputPhase::Active;
    }

    const Vec2 travel(data.mPos - data.mStartPos);
    // The direction is fixed once, when the travel reaches 5 pixels: a move of (3, 4) has a
    // squared length of 25 and just qualifies. Comparing squares avoids a square root.
    if (data.mStartDir == kNoDirection && glm::dot(travel, travel) >= kMinDirDist * kMinDirDist)
        data.mStartDir = GfxExt::ToDir(travel);
}

void ShowTapFigure(double damage, bool isCrit, Vec3 worldPos)
{
    constexpr Color kGold = Color::FromBytes(249, 178, 25);
    constexpr Color kOrange = Color::FromBytes(222, 100, 21);
    constexpr float kRise = 15;

    const std::string text = Numeric::FormatDamage(damage);
    const Vec3 pos = worldPos + Vec3(0, 8, 0);
    const auto figure =
        isCrit ? TextEffect::Spawn(text, pos, kRise, Color::White(), kGold, kGold, kOrange, kOrange, 3, true)
               : TextEffect::Spawn(text, pos, kRise, Color::White(), 2, true);
    if (figure) {
        // Only the life is shortened: the fade keeps its measure of the full life, so a figure fades in its last
        // 0.375 s.
        figure->SetDuration(0.75f);
        figure->SetFadePercent(0.25f);
    }
}

void TouchPickups(Vec3 screenPos)
{
    // Fairies and coins are both kept under Item, so the cast picks the right check, and other
    // items are passed over.
    for (const auto& unit : UnitMan::self->UnitsOf<Unit>(Unit::kType::Item)) {
        if (auto* fairy = dynamic_cast<FairyUnit*>(unit.get()))
            fairy->CheckTouch(screenPos);
        else if (auto* coin = dynamic_cast<GoldUnit*>(unit.get()))
            coin->CheckTouch(screenPos);
    }
}

} // namespace

void GamePanel::_UpdateInput()
{
    // When the tutorial holds input back, touches are not tracked and the tap timer does not
    // advance either.
    if (TutorialManager::self->IsActive() && !TutorialManager::self->UpdateGamePanelInput())
        return;

    // Filling stops once the cooldown is reached, so a long pause does not save up a burst of
    // taps.
    if (mNextTap < kTapCooldown)
        mNextTap += Time::Delta();

    for (const Touch& touch : Input::Touches()) {
        InputData& data = mInputs[touch.fingerId];
        // Tracking comes before the UI test, so a finger that lands on a button and slides off it
        // still has its true start position.
        Track(data, touch);
        if (!Pointers::IsOverUI(touch.fingerId))
            _ProcessInput(data);
    }
}

void GamePanel::_ProcessInput(const InputData& data)
{
    if (!Level::self || !UnitMan::self || Level::self->GameplaySuspended())
        return;

    if (data.mPhase == InputPhase::Down) {
        _TouchEnemy(data.mPos);
        for (const auto& hero : UnitMan::self->UnitsOf<Hero>(Unit::kType::Player)) {
            if (Hero::IsSpawned(hero))
                hero->CheckTap(data.mPos);
        }
    }
    // Shots are told of every phase, the lift included, whereas enemy and hero taps count only at
    // first contact.
    for (const auto type : {Unit::kType::Shot, Unit::kType::EnemyShot}) {
        for (const auto& shot : UnitMan::self->UnitsOf<ShotUnit>(type))
            shot->CheckTouch(data);
    }
    if (data.mPhase != InputPhase::Up)
        TouchPickups(data.mPos);
}

void GamePanel::_TouchEnemy(Vec3 inputPos)
{
    Enemy* enemy = Level::self->EnemyUnit();
    if (!enemy || !enemy->IsLoaded())
        return;

    // The exchange clears the flag as it reads it, so the music returns once per idle spell. It
    // comes before the frozen check and so works while the game is frozen.
    if (std::exchange(mIdleAudio, false))
        AudioManager::self->TransitionToSnapshot(enemy->IsBoss() ? "Boss" : "Grunt", 0.2f);
    if (Game::self->Frozen())
        return;

    const Ray ray = Camera::Main()->ScreenPointToRay(Vec2(inputPos));
    // Finds where the ray meets the plane at the enemy's depth. From z -10 with a z direction of
    // 0.5 to an enemy at z 0, the factor is 10 / 0.5 = 20.
    const Vec3 hitPoint = ray.At((enemy->Pos().z - ray.origin.z) / ray.direction.z);
    _TapEnemy(enemy->CheckWeaknessIndicators(hitPoint), inputPos);
}

void GamePanel::_TapEnemy(bool isCrit, Vec3 inputPos)
{
    if (mNextTap < kTapCooldown)
        return;

    AudioManager::self->PlayRandomFx(AudioManager::TapNormalFxSource(), "TapNormal");
    // The cooldown is subtracted rather than the timer zeroed, so time beyond it counts towards
    // the next tap and the rate does not drop with uneven frames.
    mNextTap -= kTapCooldown;
    ++mTapCount;
    ++SessionMetrics().mTapCount;
    Account().IncrementAchievement(kTapAchievement, 1);

    // The tap may be the enemy's end, so what is shown is read off it first.
    const Ref<Enemy> enemy = Level::self->EnemyUnit();
    const Ref<Camera> camera = Camera::Main();
    // One unit less than the distance to the enemy, which puts the figure and the burst slightly
    // in front of it.
    const float depth = glm::distance(enemy->Transform()->Position(), camera->GetNode().Position()) - 1;
    TargetData hit;
    hit.mDamage = LocalPlayer().CalcTapDamage(isCrit);
    hit.mDamageType = kDamageType::Physical;
    const double shownDamage = enemy->AdjustDamage(hit.mDamage, hit.mDamageType, &hit) * enemy->DamageScale();

    LocalPlayer().Tap(isCrit);
    CameraShake(isCrit ? 1.0f : 0.2f);
    if (enemy)
        enemy->PlayHit(isCrit);

    const Vec3 worldPos = camera->ScreenToWorldPoint({inputPos.x, inputPos.y, depth});
    // The figures are shown unless the stored setting is 0, because a missing setting reads as 1.
    if (platform::Preferences::GetInt("TapText", 1) != 0)
        ShowTapFigure(shownDamage, isCrit, worldPos);
    if (const auto burst = ParticleEffect::Spawn("TapDamage", worldPos); burst && isCrit)
        burst->SetScale(10.5f);
    mLastTap = Time::Real();
}

void GamePanel::CameraShake(float shake)
{
    if (GameCamera::self)
        GameCamera::self->Shake(shake);
}
