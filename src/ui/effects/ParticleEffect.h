#pragma once

#include "battle/flow/Effect.h"

namespace engine {
class ParticleSystem;
}

/// Plays the particle systems of an object and dies with their last particle. They loop only while the duration lasts.
class ParticleEffect : public Effect {
public:
    /// From the template "Effects/" + name.
    static std::shared_ptr<ParticleEffect> Spawn(const std::string& name, Vec3 pos);
    /// Around an existing object, which the effect destroys at its end.
    static std::shared_ptr<ParticleEffect> Spawn(const Ref<Node>& obj, Vec3 pos);

    ParticleEffect(const std::string& name, Vec3 pos);
    explicit ParticleEffect(const Ref<Node>& obj);

    bool Flipped() const { return mFlipped; }
    void SetFlipped(bool flipped);

    void SetSorting(int sortOrder) override;
    void Die() override;
    void Kill() override { mSystems.clear(); }
    void FixedUpdate() override;

private:
    void StartSystems();

    std::vector<Ref<ParticleSystem>> mSystems;
    bool mIsDurationDone = false;
    bool mFlipped = false;
};
