#pragma once

#include "app/Prelude.h"

namespace engine {
class ParticleSystem;
class RectTransform;
} // namespace engine

/// Fits a particle system's emission area to a rectangle. Once locked, the particles grow and shrink with it too.
class UIParticleScaler : public Component {
public:
    bool scaleByHeight = false;
    bool scaleByWidth = false;
    /// Keeps the rectangle's and the particles' sizes as they were last seen unlocked, to measure against.
    bool mLockAspectRatio = false;

    void Bind(Fields& f) override;

protected:
    void OnUpdate() override;

private:
    Ref<RectTransform> mRT;
    Ref<ParticleSystem> mParticleSystem;
    Vec2 mOriginalSize{};
    float mParticleSize = 0;
};
