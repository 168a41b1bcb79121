// How players break a shot by holding, tapping, touching or swiping it.

#include "app/audio/AudioManager.h"
#include "battle/units/Field.h"
#include "battle/units/GruntManager.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitMan.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/TutorialManager.h"
#include "ui/Gfx.h"
#include "ui/effects/ParticleEffect.h"
#include "ui/tweens/Tweens.h"

namespace {

constexpr float kLongestSwipeTime = 0.4f;
constexpr float kShortestSwipe = 3;
constexpr float kWidestSwipeTurn = 40;
constexpr float kNoDirection = 999;
// A new shot ignores taps for this long, since the player was tapping at the enemy.
constexpr float kTapGraceTime = 0.2f;
constexpr int kTapRings = 6;

/// Shows how far a hold has come: of its children, it lights as many as the two hold masks have turned.
class HoldProgressPips : public Component {
    void OnLateUpdate() override
    {
        float degrees = 0;
        // fmod turns the 360 of a mask at rest into 0; a mask turned by -30 gives 30, whether its
        // angle reads -30 or 330.
        for (const std::string_view mask : {"../HoldMaskRight", "../HoldMaskLeft"})
            degrees += std::fmod(360 - EulerAngles(GetNode().Find(mask)->LocalRotation()).z, 360.0f);
        const int lit = CeilToInt(degrees / 360 * static_cast<float>(GetNode().ChildCount()));
        for (Node* pip : GetNode().Children())
            pip->SetActive(pip->SiblingIndex() < lit);
    }
};

float DistanceToSegment(Vec3 point, Vec3 from, Vec3 to)
{
    const Vec3 direction = Normalized(to - from);
    // The clamp keeps the nearest point between the ends: on a segment from 0 to 10, a point at 12
    // lies 2 away, not 0.
    const float along = std::clamp(glm::dot(point - from, direction), 0.0f, glm::distance(from, to));
    return glm::distance(point, from + direction * along);
}

} // namespace

REGISTER_COMPONENT(HoldProgressPips);

void ShotUnit::CreateIndicator()
{
    const Vec3 size = mRenderer ? mRenderer->GetBounds().size : Vec3(1);
    const float side = std::max(size.x, size.y);
    mSpriteSizeMag = glm::length(Vec3(side, side, size.z));
    mSpriteSize = Vec3(side);

    mTapObjT = GruntManager::self->IndicatorTemplate(mData.m_Interact)->Clone(mT);
    switch (mData.m_Interact) {
    case ShotInteract::Swipe:
        // The stored size stays whole here, because CheckSwipe measures against it; the tap and
        // hold cases shrink it along with the indicator.
        mTapObjT->SetLocalScale(mSpriteSize / 3.0f);
        mTapObjT->Get<PulseSprite>()->StartPulse(1800, 0.5f, 0.3f);
        break;
    case ShotInteract::Tap:
        mSpriteSize /= 2.5f;
        mSpriteSizeMag /= 2.5f;
        mTapObjT->SetLocalScale(mSpriteSize);
        break;
    case ShotInteract::Hold:
        mSpriteSize /= 2.0f;
        mSpriteSizeMag *= 0.5f;
        mTapObjT->SetLocalScale(mSpriteSize);
        // The constructor looks for HoldProgressBar(Clone) after this event, so a bar that a
        // listener attaches now can still be found.
        HoldProgressBarSpawned.Raise(mTapObjT.Get());
        break;
    default:
        mTapObjT->Find<ParticleSystem>("Ring 1")->SetStartSize(mSpriteSizeMag * 0.55f);
        mTapObjT->Get<ParticleSystem>()->Play();
    }
}

void ShotUnit::CheckTouch(const InputData& inputData)
{
    const ShotInteract kind = mData.m_Interact;
    // A counted tap or touch takes kTapPace off mNextTap and FixedUpdate refills it, so input in
    // between is dropped.
    if (!mT || mIsInvisible || kind == ShotInteract::None || mNextTap < kTapPace)
        return;
    const Ref<Node> indicator =
        mT->TryFind(TutorialManager::self->OverrideShotUnitRotation() ? "Drill/Indicator" : "Indicator");
    const auto touch = indicator ? Field::TouchPoint(inputData.mPos, indicator->Position().z) : std::nullopt;
    if (!touch)
        return;

    if (kind == ShotInteract::Swipe)
        return CheckSwipe(inputData, indicator->Position(), *touch);
    if (inputData.mPhase == InputPhase::Up ||
        glm::distance(*touch, indicator->Position()) >= 2 * indicator->WorldScale().x)
        return CheckEndInteraction(inputData);

    if (kind == ShotInteract::Hold) {
        mTouches.insert(inputData.mID);
        // A hold adds time and the other kinds add 1, so m_InteractionLength is a duration for
        // holds and a count for the rest.
        Interacted(Time::Delta(), true);
    } else if (kind == ShotInteract::Touch || inputData.mPhase == InputPhase::Down) {
        // Touch counts in every phase but Up, which has returned above, so a finger sliding in is
        // enough; a tap needs a fresh press.
        Interacted(1, true);
    }
}

void ShotUnit::CheckSwipe(const InputData& inputData, Vec3 center, Vec3 touch)
{
    const auto start = Field::TouchPoint(inputData.mStartPos, center.z);
    // An id stays in mTouches once its swipe has counted, as only the end of a hold clears the
    // set, so one id strikes a swipe shot once.
    if (!start || mTouches.contains(inputData.mID) || inputData.mStartDir >= kNoDirection ||
        static_cast<float>(Time::Now()) - inputData.mStartTime > kLongestSwipeTime)
        return;
    const Vec3 stroke = touch - *start;
    // remainder wraps the turn into -180 to 180: a stroke at 350 that started at 10 has turned
    // -20, not 340.
    const float turn = std::remainder(GfxExt::ToDir(stroke) - inputData.mStartDir, 360.0f);
    // Measuring from the whole stroke instead of its end catches a finger that has already passed
    // the shot between two frames.
    if (glm::length(stroke) <= kShortestSwipe || std::abs(turn) > kWidestSwipeTurn ||
        DistanceToSegment(center, *start, touch) > mSpriteSize.x * 0.90999997f)
        return;

    AudioManager::self->PlayRandomFx(AudioManager::TapNormalFxSource(), "Slash1Group");
    mTouches.insert(inputData.mID);
    Interacted(1, true);
}

void ShotUnit::CheckEndInteraction(const InputData& inputData)
{
    if (mData.m_Interact != ShotInteract::Hold || !mTapObjT || !mTouches.contains(inputData.mID))
        return;
    mTapObjT->Find<ParticleSystem>("InteractHold")->Stop();
    mTapObjT->SetLocalScale(mSpriteSize);
    // All fingers are dropped, and one still holding enters again at its next CheckTouch.
    // mInteraction is kept, so a new hold resumes where the last stopped.
    mTouches.clear();
}

void ShotUnit::Interacted(float interactLength, bool thisPlayer)
{
    // Lengths also come from clients, and one that is negative or no number would make the shot unbreakable.
    if (IsDead() || mState == kState::Dead || !std::isfinite(interactLength) || interactLength < 0)
        return;
    // Passed on before the grace check below, and only for this player's own input, so that a
    // length received from elsewhere is not sent round again.
    if (thisPlayer && Field::IsClient() && ClientId() != 0)
        UnitMan::self->ShotInteracted(*this, interactLength);

    const ShotInteract kind = mData.m_Interact;
    // mStateTime restarts with each state, so the grace time also applies when a pattern gives way
    // to Move.
    if (kind == ShotInteract::Tap && mStateTime < kTapGraceTime)
        return;
    mInteraction += interactLength;
    if (Field::IsClient()) {
        if (kind == ShotInteract::Hold)
            ShowHoldProgress();
        else if (kind != ShotInteract::Swipe)
            mNextTap -= kTapPace;
        // With a length of 10, the first tap gives 0.5 and ring 2, the ninth 4.5 and ring 6, the
        // tenth 5 and 7, which shows no ring.
        if (kind == ShotInteract::Tap)
            ShowTapRing(ToInt(std::min(mInteraction / (mData.m_InteractionLength / 5), 5.0f)) + 2);
    }
    if (kind == ShotInteract::Tap)
        ShotUnitTap.Raise(this);

    if (mInteraction < mData.m_InteractionLength)
        return;
    // Only the server breaks the shot for good; a mere client hides it in Dying, where
    // _ClientFixedUpdate leaves it alone.
    if (Field::IsServer()) {
        SetInteractDie();
        ShotUnitDied.Raise(this);
    } else {
        SetState(kState::Dying);
    }
}

// The two masks each turn through half a circle; the first 30 degrees go quickly, to answer the touch.
void ShotUnit::ShowHoldProgress()
{
    if (!mTapObjT)
        return;
    const auto turn = [this](std::string_view mask, float degrees) {
        mTapObjT->Find(mask)->SetLocalRotation(Euler(0, 0, degrees));
    };
    // With a length of 1.05, left is 1 at 0.05, where the right mask stands at -30. At 0.55 it is
    // 0.5 and the right mask reaches -180; at 1.05 it is 0 and the left mask does.
    const float left = (mData.m_InteractionLength - mInteraction) / (mData.m_InteractionLength - 0.05f);
    if (mInteraction < 0.05f) {
        turn("HoldMaskRight", -30 * mInteraction / 0.05f);
    } else if (left > 0.5f) {
        turn("HoldMaskRight", -30 - 300 * (1 - left));
    } else {
        turn("HoldMaskRight", -180);
        turn("HoldMaskLeft", -360 * (0.5f - left));
    }

    if (const Ref<AudioSource> source = AudioManager::TapCriticalFxSource(); source && !source->IsPlaying())
        AudioManager::self->PlayRandomFx(source, "TapCrit");
    mTapObjT->SetLocalScale(mSpriteSize * 1.5f);
    if (const auto sparks = mTapObjT->Find<ParticleSystem>("InteractHold"); !sparks->IsPlaying())
        sparks->Play();
}

// Ring 1 is whole and ring 6 all but broken; any other number shows none.
void ShotUnit::ShowTapRing(int number)
{
    for (int n = 1; mTapObjT && n <= kTapRings; ++n) {
        const Ref<Node> ring = mTapObjT->Find(Format("MTCircleBreak{0}", n));
        ring->Get<SpriteRenderer>()->SetEnabled(n == number);
        if (n == number)
            ring->Get<ShakeObject>()->StartShake(0.1f, 0.2f, {1, 1, 0});
    }
}

void ShotUnit::SetInteractDie()
{
    if (IsDead() || mState == kState::Dead)
        return;
    if (Field::IsClient())
        ShowBurst();
    if (Field::IsServer()) {
        _RunScript(mData.m_InteractAbility);
        if (ClientId() != 0)
            UnitMan::self->ShotInteractDie(*this);
    }
    // Must come before SetState, which on Dead would otherwise hit the target with a shot that was
    // broken in time.
    mDamageTargetOnDeath = false;
    SetState(kState::Dead);
}

void ShotUnit::ShowBurst()
{
    const auto burst = [this](std::string_view path, std::string_view child, float sizeScale) {
        if (const auto effect = Field::StartParticle(Resources::Load<Node>(path), Pos())) {
            const Ref<Node> obj = effect->Transform();
            (child.empty() ? obj : obj->Find(child))->Get<ParticleSystem>()->SetStartSize(mSpriteSizeMag * sizeScale);
        }
    };
    // mSpriteSizeMag is already reduced for holds and taps, so 3.5 means 1.75 of the sprite's
    // whole size and 2 means 0.8.
    if (mData.m_Interact == ShotInteract::Hold) {
        burst("Units/AE/HoldIndicatorDeath", "", 3.5f);
    } else if (mData.m_Interact == ShotInteract::Tap) {
        for (int n = 1; mTapObjT && n < kTapRings; ++n)
            mTapObjT->Find(Format("MTCircleBreak{0}", n))->Get<SpriteRenderer>()->SetEnabled(false);
        burst("Units/AE/MTCircleDeath", "", 2);
    } else {
        burst("Units/AE/TappedTapIndicator", "Ring 2", 1.1f);
    }
}

void ShotUnit::ActivateUIBlocker()
{
    if (mUIBlocker && !mUIBlocker->IsActiveSelf())
        mUIBlocker->SetActive(true);
}

void ShotUnit::DeactivateUIBlocker()
{
    if (mUIBlocker && mUIBlocker->IsActiveSelf())
        mUIBlocker->SetActive(false);
}
