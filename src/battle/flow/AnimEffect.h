#pragma once

#include "battle/flow/Effect.h"

class GfxSpriteAnim;

namespace engine {
class SpriteRenderer;
}

/// An effect that plays one sprite animation and dies. Make it with `make_shared`, then `Spawn` it.
class AnimEffect : public Effect {
public:
    /// Plays "Effect" from the group at `name` + "Anims" on a copy of the template at `name`.
    AnimEffect(const std::string& name, Vec3 pos);
    /// Plays `animName` from the group at "Effects/" + `animName` on an existing object.
    AnimEffect(Ref<Node> obj, const std::string& animName);
    ~AnimEffect() override;

    void Spawn();

    void SetSorting(int sortOrder) override;
    void Kill() override;
    void FixedUpdate() override;

private:
    void Play(const std::string& groupPath, const std::string& animName);

    std::shared_ptr<GfxSpriteAnim> mAnim;
    Ref<engine::SpriteRenderer> mRenderer;
};
