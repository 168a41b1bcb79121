/*
 * Restarts the particle systems under a node, then decides at each fixed step whether the effect
 * still lives. Once the duration has run out, looping is turned off so that particles already in
 * the air can finish. The effect counts as dead when no listed system plays, which is also how
 * emptying the list ends it.
 */
#include "ui/effects/ParticleEffect.h"

#include "battle/flow/World.h"
#include "engine/render/ParticleSystem.h"

ParticleEffect::ParticleEffect(const std::string& name, Vec3 pos) : Effect(name, pos)
{
    StartSystems();
}

ParticleEffect::ParticleEffect(const Ref<Node>& obj) : Effect(obj)
{
    StartSystems();
}

std::shared_ptr<ParticleEffect> ParticleEffect::Spawn(const std::string& name, Vec3 pos)
{
    auto effect = std::make_shared<ParticleEffect>("Effects/" + name, pos);
    World::self->AddEffect(effect);
    return effect;
}

std::shared_ptr<ParticleEffect> ParticleEffect::Spawn(const Ref<Node>& obj, Vec3 pos)
{
    auto effect = std::make_shared<ParticleEffect>(obj);
    effect->SetPos(pos);
    World::self->AddEffect(effect);
    return effect;
}

void ParticleEffect::StartSystems()
{
    if (mT)
        mSystems = mT->GetAllInChildren<ParticleSystem>();
    for (const Ref<ParticleSystem>& system : mSystems) {
        system->Clear();
        system->Play();
    }
}

void ParticleEffect::SetFlipped(bool flipped)
{
    // The x scale is negated and not set, so a repeated call with the same value must stop here,
    // or it would mirror the node back.
    if (std::exchange(mFlipped, flipped) != flipped && mT)
        mT->SetLocalScale(mT->LocalScale() * Vec3(-1, 1, 1));
}

void ParticleEffect::SetSorting(int sortOrder)
{
    if (!mT)
        return;
    for (const Ref<ParticleSystem>& system : mT->GetAllInChildren<ParticleSystem>())
        system->SetSortingOrder(sortOrder);
}

void ParticleEffect::FixedUpdate()
{
    // References to destroyed systems compare equal to null and have to go before the loop below
    // calls them.
    std::erase(mSystems, nullptr);
    if (!mIsDurationDone) {
        mDuration -= Time::Delta();
        mIsDurationDone = mDuration <= 0;
    }

    mIsDead = true;
    for (const Ref<ParticleSystem>& system : mSystems) {
        if (mIsDurationDone)
            system->SetLoop(false);
        if (system->AnyPlaying())
            mIsDead = false;
    }
}

void ParticleEffect::Die()
{
    GiveBackOrDestroy();
    mSystems.clear();
}
