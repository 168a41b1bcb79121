#pragma once

#include "engine/assets/Asset.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Emits short-lived sprites in its node's xy plane, in the world or among widgets. Lengths are in the node's units,
/// angles in degrees clockwise from up.
class ParticleSystem : public Renderer {
public:
    enum class Shape { Point, Disc, Ring, Box };

    // These reach the systems on descendant nodes too.
    void Play();
    /// Stops emitting; the particles in flight live on.
    void Stop();
    void Clear();
    /// Whether anything is still emitting or in flight.
    bool AnyPlaying() const;

    bool IsPlaying() const { return mEmitting || !mParticles.empty(); }
    int ParticleCount() const { return static_cast<int>(mParticles.size()); }

    bool Loop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    float StartSize() const { return mSize; }
    void SetStartSize(float size) { mSize = size; }
    /// False when each particle picks its size from a range.
    bool HasConstantStartSize() const { return mSizeSpread == 0; }
    /// The width and height of the area in which particles are born.
    void SetShapeScale(Vec3 scale) { mArea = Vec2(scale); }

    void Draw(Painter& painter) override;
    void Bind(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnAnimate() override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        Color color;
        float size;
        float angle;
        float spin;
        float life;
        float age = 0;
    };

    void Restart();
    void Emit(float elapsed);
    void Spawn();
    Vec2 BirthPlace(Vec2 direction) const;

    SpritePtr mSprite;
    bool mAutoPlay = true;
    bool mLoop = false;
    bool mAdditive = false;
    bool mPointing = false;
    float mDuration = 1;
    float mDelay = 0;
    float mRate = 0;
    int mBurst = 0;
    Shape mShape = Shape::Point;
    Vec2 mArea{1, 1};
    float mDirection = 0;
    float mSpread = 360;
    Vec2 mLife{1, 1};
    Vec2 mSpeed{0, 0};
    Vec2 mSpin{0, 0};
    float mTilt = 0;
    float mSize = 1;
    float mSizeSpread = 0;
    float mGrow = 1;
    float mGravity = 0;
    float mDrag = 0;
    float mFadeIn = 0;
    float mFadeOut = 0.5f;
    Color mColor{1, 1, 1, 1};
    std::optional<Color> mOtherColor;

    std::vector<Particle> mParticles;
    bool mEmitting = false;
    bool mBurstDue = false;
    float mTime = 0;
    float mOwed = 0;
};

} // namespace engine
