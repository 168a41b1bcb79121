/*
 * Plays flip-book animations by feeding elapsed time to a FrameStepper and applying each frame
 * that it enters. PlayAnim and ChangeAnim choose the animation and go through Begin, which resets
 * the rate and position; FrameUpdate then steps, and EnterFrame sets the sprite, flips, spawns
 * effects and fires the trigger. The flip state lives both in mIsFlip and in the sign of the
 * renderer's x scale, and the two must change together.
 */
#include "ui/GfxSpriteAnim.h"

#include "app/ObjectPoolMgr.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/Gfx.h"
#include "ui/effects/ParticleEffect.h"

namespace {

using Anim = GfxSpriteAnimGroup::Anim;
using Frame = GfxSpriteAnimGroup::Frame;

/// An effect that lies nearer the camera than its renderer is drawn above it.
constexpr float kSortingPerDepth = -100;

} // namespace

GfxSpriteAnim::GfxSpriteAnim(const Ref<SpriteRenderer>& spriteRenderer) : mSpriteRenderer(spriteRenderer) {}

void GfxSpriteAnim::LoadAnimGroup(const std::string& path)
{
    // Only the group changes: the current animation is held by mAnim and goes on until another is
    // chosen.
    mAnimGroup = Gfx::Load<GfxSpriteAnimGroup>(path);
    if (!mAnimGroup)
        Log::Error(path);
}

void GfxSpriteAnim::SetAnimGroup(const Ref<Node>& animObj)
{
    mAnimGroup = animObj->Get<GfxSpriteAnimGroup>();
    if (!mAnimGroup)
        Log::Error(animObj->Name());
}

bool GfxSpriteAnim::PlayAnim(std::string_view name, bool looped)
{
    if (!mAnimGroup) {
        Log::Error(Format("GfxSpriteAnim.PlayAnim: mAnimGroup is null, unable to play '{0}'", name));
        return false;
    }
    // A failed lookup leaves mAnim null, so updates enter no further frames. ChangeAnim instead
    // keeps the old animation when the name is unknown.
    mAnim = mAnimGroup->Find(name);
    if (!mAnim) {
        Log::Error(Format("GfxSpriteAnim.PlayAnim: Cannot find animation '{0}'", name));
        return false;
    }
    if (FrameCount() == 0) {
        Log::Error(Format("GfxSpriteAnim.PlayAnim {0}, {1}: no frames", mAnimGroup->GetNode().Name(), name));
        return false;
    }

    mStepper.mIsLoop = looped;
    mStepper.mIsPlay = true;
    Begin(0);
    return true;
}

void GfxSpriteAnim::ShowFirstFrame(std::string_view name) const
{
    const std::shared_ptr<const Anim> anim = mAnimGroup ? mAnimGroup->Find(name) : nullptr;
    if (anim && !anim->m_Frames.empty() && mSpriteRenderer)
        mSpriteRenderer->SetSprite(anim->GetFrame(0).m_Sprite);
}

void GfxSpriteAnim::ChangeAnim(std::string_view name)
{
    std::shared_ptr<const Anim> next = mAnimGroup ? mAnimGroup->Find(name) : nullptr;
    if (!next) {
        Log::Error(Format("GfxSpriteAnim.ChangeAnim: Cannot find animation '{0}'", name));
        return;
    }
    // Read before mAnim changes, since it depends on the old frame count. Halfway through 10
    // frames is 4.9995; in 4 frames that becomes 1.9995, which is frame 1.
    const float percent = Percent();
    mAnim = std::move(next);
    Begin(percent);
}

void GfxSpriteAnim::Begin(float percent)
{
    if (HasFlag(mAnim->m_Flags, Anim::kFlags::ClearEffects))
        ClearActiveEffects();
    mStepper.mFPS = static_cast<float>(mAnim->m_FPS);
    mStepper.mFrameIndex = -1;
    // A looping single frame would be entered again at each wrap, repeating its effects and
    // trigger. PlayAnim therefore sets the loop flag before calling Begin.
    if (FrameCount() == 1)
        mStepper.mIsLoop = false;
    SetPercent(percent);
}

float GfxSpriteAnim::Percent() const
{
    // Measured against the resting place of a finished animation: with 4 frames that is 3.999,
    // which gives exactly 1 and still lies in the last frame.
    return mAnim ? mStepper.mFrameNum / (static_cast<float>(FrameCount()) - FrameStepper::kClampOffset) : 0;
}

void GfxSpriteAnim::SetPercent(float percent)
{
    if (mAnim)
        mStepper.mFrameNum = (static_cast<float>(FrameCount()) - FrameStepper::kClampOffset) * percent;
}

void GfxSpriteAnim::ScaleFPS(float scale)
{
    // Scales the animation's own rate, not the current one, so repeated calls do not multiply up.
    if (mAnim)
        mStepper.mFPS = static_cast<float>(mAnim->m_FPS) * scale;
    else
        Log::Error("GfxSpriteAnim.ScaleFPS: no current animation");
}

void GfxSpriteAnim::SetFlip(bool flip)
{
    // The scale is negated rather than set, so a repeated call with the same value must stop here
    // or it would undo the flip.
    if (std::exchange(mIsFlip, flip) == flip || !mSpriteRenderer)
        return;
    Node& node = mSpriteRenderer->GetNode();
    node.SetLocalScale(node.LocalScale() * Vec3(-1, 1, 1));
}

void GfxSpriteAnim::FrameUpdate()
{
    std::erase_if(mActiveEffects, [](const auto& effect) { return effect->IsDead(); });
    if (!mSpriteRenderer)
        return;
    if (const std::optional<int> index = mStepper.Step(Time::Delta(), FrameCount()))
        EnterFrame(*index);
}

void GfxSpriteAnim::EnterFrame(int index)
{
    const Frame frame = mAnim->GetFrame(index);
    mSpriteRenderer->SetSprite(frame.m_Sprite);
    // Flips before the effects are spawned, because SpawnEffect passes mIsFlip on to them.
    if (HasFlag(frame.m_Flags, Frame::kFlags::FlipXToggle))
        SetFlip(!mIsFlip);
    for (const GfxSpriteAnimGroup::FrameEffect& effect : mAnim->m_Effects) {
        if (effect.m_FrameIndex == index && effect.m_Obj)
            SpawnEffect(effect);
    }

    // Last, and on a copy: the callback may play something else, or do away with this player.
    if (HasFlag(frame.m_Flags, Frame::kFlags::Trigger) && mTriggerFunc)
        TriggerFunc{mTriggerFunc}();
}

void GfxSpriteAnim::SpawnEffect(const GfxSpriteAnimGroup::FrameEffect& frameEffect)
{
    const Node& node = mSpriteRenderer->GetNode();
    const Vec3 offset = frameEffect.m_PosOffset * Vec3(mMirrorX ? -1 : 1, 1, 1);
    std::shared_ptr<ParticleEffect> effect = ParticleEffect::Spawn(ObjectPoolMgr::self->GetObject(frameEffect.m_Obj),
                                                                   node.Position() + offset * node.WorldScale());
    // An offset of -0.5 in z adds 50 to the renderer's sorting order.
    effect->SetSorting(mSpriteRenderer->SortingOrder() + ToInt(offset.z * kSortingPerDepth));
    effect->SetFlipped(mIsFlip);
    mActiveEffects.push_back(std::move(effect));
}

void GfxSpriteAnim::ClearActiveEffects()
{
    // The list is emptied first, so anything that Kill sets off finds no effects left to clear.
    for (const std::shared_ptr<ParticleEffect>& effect : std::exchange(mActiveEffects, {})) {
        if (!effect->IsDead())
            effect->Kill();
    }
}

void GfxSpriteAnim::CopySpriteTo(SpriteRenderer& toRenderer) const
{
    toRenderer.SetSprite(mSpriteRenderer->GetSprite());
    // The local scale carries the flip along with the size.
    toRenderer.GetNode().SetLocalScale(mSpriteRenderer->GetNode().LocalScale());
}
