/*
 * Implements the common part of battlefield effects and the sprite-animated kind. Spawn turns a
 * type into a template path, builds the matching effect and hands it to the world, while the base
 * constructor gets the object from EffectSpares and GiveBackOrDestroy returns it there. An effect
 * may have no object, so the methods here check mT before they use it. AnimEffect reports itself
 * dead from FixedUpdate once its animation has stopped or is missing.
 */
#include "battle/flow/Effect.h"

#include "app/LogManager.h"
#include "battle/flow/AnimEffect.h"
#include "battle/flow/EffectSpares.h"
#include "battle/flow/World.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/Gfx.h"
#include "ui/GfxSpriteAnim.h"
#include "ui/effects/ParticleEffect.h"

namespace {

/// By Effect::kType, from Build on.
constexpr std::array kTemplates{
    "Effects/Build",
    "Effects/EmemyHit",
    "Effects/ExplodeSmall",
    "Effects/HitBuilding",
    "Effects/HitDirt",
    "Effects/DigDirt",
    "Effects/DigUnbreakable",
    "Effects/DeathPlayer",
    "Effects/DoubleJump",
    "Effects/LandDust",
    "Effects/Respawn",
    "Effects/WallGrind",
    "Effects/PowerShortage",
    "Effects/ItemSpawn",
    "Effects/ResourceCollect",
    "Units/Buildings/Effects/BuildingExplode",
    "Units/Buildings/Effects/BuildingPlaced",
};

} // namespace

std::shared_ptr<Effect> Effect::Spawn(kType type, Vec3 pos)
{
    if (type < kType::Build || type > kType::BuildingPlaced)
        return nullptr;
    // None has no entry in the table, hence the minus one: Build is 1 and takes index 0,
    // BuildingPlaced is 17 and takes index 16. A new type needs its template at the same place in
    // the order.
    const std::string path = kTemplates[ToUnderlying(type) - 1];
    std::shared_ptr<Effect> effect;
    if (type == kType::BuildingPlaced)
        effect = std::make_shared<AnimEffect>(path, pos);
    else
        effect = std::make_shared<ParticleEffect>(path, pos);
    World::self->AddEffect(effect);
    return effect;
}

Effect::Effect(const std::string& name, Vec3 pos) : mT(EffectSpares::Take(name)), mTemplate(name)
{
    if (!mT) {
        LOG_ERROR(AnimationEffects, "No template at {0}", name);
        return;
    }
    mT->SetLocalPosition(pos);
    mRotBase = mT->LocalRotation();
}

// Leaves mTemplate empty, which tells GiveBackOrDestroy to destroy the object instead of storing
// it as a spare.
Effect::Effect(Ref<Node> obj) : mT(std::move(obj))
{
    if (!mT)
        return;
    mRotBase = mT->LocalRotation();
    if (!mT->Parent())
        mT->MakePersistent();
}

void Effect::Die()
{
    if (mT)
        mT->SetActive(false);
}

void Effect::GiveBackOrDestroy()
{
    if (!mT)
        return;
    if (mTemplate.empty())
        mT->Destroy();
    else
        EffectSpares::Give(mTemplate, mT);
    // Another effect may take the object next; to this one it is gone, as a destroyed one would be.
    mT = nullptr;
}

Vec3 Effect::Pos() const
{
    return mT ? mT->LocalPosition() : Vec3(0);
}

void Effect::SetPos(Vec3 pos)
{
    if (mT)
        mT->SetLocalPosition(pos);
}

void Effect::SetRot(float degrees)
{
    mRotZ = degrees;
    // The angle replaces the previous one, as it is applied to mRotBase and not to the current
    // rotation: SetRot(30) and then SetRot(45) ends at 45. The minus sign makes positive degrees
    // clockwise.
    if (mT)
        mT->SetLocalRotation(Euler(0, 0, -degrees) * mRotBase);
}

float Effect::Scale() const
{
    return mT ? mT->LocalScale().x : 0;
}

void Effect::SetScale(float scale)
{
    if (mT)
        mT->SetLocalScale(Vec3(scale));
}

AnimEffect::AnimEffect(const std::string& name, Vec3 pos) : Effect(name, pos)
{
    Play(name + "Anims", "Effect");
}

AnimEffect::AnimEffect(Ref<Node> obj, const std::string& animName) : Effect(std::move(obj))
{
    Play("Effects/" + animName, animName);
}

AnimEffect::~AnimEffect() = default;

void AnimEffect::Play(const std::string& groupPath, const std::string& animName)
{
    mRenderer = mT ? mT->Get<SpriteRenderer>() : nullptr;
    // Without a renderer mAnim stays null, and the first FixedUpdate marks the effect dead.
    if (!mRenderer)
        return;
    mAnim = std::make_shared<GfxSpriteAnim>(mRenderer);
    mAnim->LoadAnimGroup(groupPath);
    mAnim->PlayAnim(animName, false);
}

// Needs a shared_ptr that already owns the effect, because shared_from_this throws without one; a
// constructor therefore cannot call it.
void AnimEffect::Spawn()
{
    if (World::self)
        World::self->AddEffect(shared_from_this());
    else
        LOG_ERROR(AnimationEffects, "World.self is NULL");
}

void AnimEffect::SetSorting(int sortOrder)
{
    if (const auto renderer = mT ? mT->GetInChildren<SpriteRenderer>() : nullptr)
        renderer->SetSortingOrder(sortOrder);
}

// Dropping the animation is enough: the next FixedUpdate finds none and sets mIsDead.
void AnimEffect::Kill()
{
    Log::Warning("kill anim");
    mAnim.reset();
}

void AnimEffect::FixedUpdate()
{
    // The local pointer keeps the animation alive through this step, even if Kill resets mAnim
    // meanwhile.
    const std::shared_ptr<GfxSpriteAnim> anim = mRenderer ? mAnim : nullptr;
    if (anim)
        anim->FrameUpdate();
    mIsDead = !anim || !anim->IsPlay();
}
