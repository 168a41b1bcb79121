#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"
#include "engine/render/Painter.h"
#include "engine/scene/Fields.h"

#include <cmath>
#include <random>

namespace engine {
namespace {

constexpr std::size_t kMostParticles = 500;

/// What std::generate_canonical<float, 24> makes of one throw, without the logarithms that it works out on every call:
/// a burst throws dozens. One throw holds more bits than a float, so the division is the whole of it.
float Canonical(std::minstd_rand& dice)
{
    static constexpr auto kFaces =
        static_cast<float>(static_cast<long double>(std::minstd_rand::max()) - std::minstd_rand::min() + 1);
    const float share = static_cast<float>(dice() - std::minstd_rand::min()) / kFaces;
    return share < 1 ? share : std::nextafter(1.0f, 0.0f);
}

/// Particles have dice of their own, so that a change of looks leaves a seeded game as it was.
float Between(float low, float high)
{
    // Seeded alike on every run, for the same pictures each time.
    static std::minstd_rand dice;
    return LerpUnclamped(low, high, Canonical(dice));
}

float Within(Vec2 range)
{
    return Between(range.x, range.y);
}

/// Rises from 0 to 1 over the first `share` of a particle's life.
float Ramp(float progress, float share)
{
    return share > 0 ? Clamp01(progress / share) : 1;
}

/// Offers `visit` the systems that GetAllInChildren would list, in its order, until it takes one; whether it did. The
/// visits change no tree, so they need no list: an effect looks at its systems on every fixed step.
template <class Visit>
bool AnyBelow(const Node& node, const Visit& visit)
{
    for (const auto& component : node.Components()) {
        if (auto* system = As<ParticleSystem>(*component); system && visit(*system))
            return true;
    }
    return std::ranges::any_of(node.ChildNodes(),
                               [&](const auto& child) { return child->IsActiveSelf() && AnyBelow(*child, visit); });
}

/// Does something to each of the systems that GetAllInChildren would list, in its order.
template <class Act>
void EachBelow(const Node& node, const Act& act)
{
    AnyBelow(node, [&](ParticleSystem& system) {
        act(system);
        return false;
    });
}

} // namespace

REGISTER_COMPONENT(ParticleSystem);
REGISTER_COMPONENT_AS("Particles", ParticleSystem);

void ParticleSystem::Play()
{
    EachBelow(GetNode(), [](ParticleSystem& system) {
        if (system.IsActiveAndEnabled())
            system.Restart();
    });
}

void ParticleSystem::Stop()
{
    EachBelow(GetNode(), [](ParticleSystem& system) { system.mEmitting = false; });
}

void ParticleSystem::Clear()
{
    EachBelow(GetNode(), [](ParticleSystem& system) { system.mParticles.clear(); });
}

bool ParticleSystem::AnyPlaying() const
{
    return AnyBelow(GetNode(), [](const ParticleSystem& system) { return system.IsPlaying(); });
}

void ParticleSystem::Restart()
{
    mEmitting = true;
    mBurstDue = true;
    mTime = -mDelay;
    mOwed = 0;
}

void ParticleSystem::OnEnable()
{
    Renderer::OnEnable();
    if (mAutoPlay)
        Restart();
}

void ParticleSystem::OnDisable()
{
    Renderer::OnDisable();
    mEmitting = false;
    mParticles.clear();
}

void ParticleSystem::OnAnimate()
{
    const float elapsed = Time::Delta();
    const float kept = std::exp(-mDrag * elapsed);
    for (Particle& particle : mParticles) {
        particle.age += elapsed;
        particle.velocity = particle.velocity * kept - Vec2(0, mGravity * elapsed);
        particle.position += particle.velocity * elapsed;
        particle.angle += particle.spin * elapsed;
    }
    std::erase_if(mParticles, [](const Particle& particle) { return particle.age >= particle.life; });
    if (mEmitting)
        Emit(elapsed);
}

void ParticleSystem::Emit(float elapsed)
{
    mTime += elapsed;
    if (mTime < 0)
        return;
    mOwed += mRate * elapsed + static_cast<float>(std::exchange(mBurstDue, false) ? mBurst : 0);
    for (int due = ToInt(mOwed); due > 0 && mParticles.size() < kMostParticles; --due)
        Spawn();
    mOwed -= std::floor(mOwed);

    // A single burst has nothing more to wait for.
    if (mTime >= mDuration || (mRate <= 0 && !mLoop)) {
        mEmitting = mLoop;
        mBurstDue = true;
        mTime = 0;
    }
}

void ParticleSystem::Spawn()
{
    const float heading = (mDirection + Between(-mSpread, mSpread) / 2) * kDegToRad;
    const Vec2 direction(std::sin(heading), std::cos(heading));
    mParticles.push_back(
        {BirthPlace(direction), direction * Within(mSpeed), Lerp(mColor, mOtherColor.value_or(mColor), Between(0, 1)),
         mSize * (1 + Between(-mSizeSpread, mSizeSpread)), Between(-mTilt, mTilt), Within(mSpin), Within(mLife)});
}

Vec2 ParticleSystem::BirthPlace(Vec2 direction) const
{
    switch (mShape) {
    case Shape::Disc: return direction * mArea / 2.0f * std::sqrt(Between(0, 1));
    case Shape::Ring: return direction * mArea / 2.0f;
    case Shape::Box: return Vec2{Between(-0.5f, 0.5f), Between(-0.5f, 0.5f)} * mArea;
    case Shape::Point: break;
    }
    return {};
}

void ParticleSystem::Draw(Painter& painter)
{
    if (!mSprite)
        return;
    const Brush brush{Brush::Kind::Page, mSprite, mAdditive};
    const Vec2 shape(1, mSprite->size.y / mSprite->size.x);
    for (const Particle& particle : mParticles) {
        const float progress = Clamp01(particle.age / particle.life);
        const float eased = 1 - (1 - progress) * (1 - progress);
        const float alpha = particle.color.a * Ramp(progress, mFadeIn) * Ramp(1 - progress, mFadeOut);
        const float angle =
            mPointing ? std::atan2(particle.velocity.x, particle.velocity.y) * kRadToDeg : particle.angle;
        painter.Turned(brush, particle.position, shape * particle.size * Lerp(1.0f, mGrow, eased), angle,
                       particle.color.WithAlpha(alpha));
    }
}

void ParticleSystem::Bind(Fields& f)
{
    Renderer::Bind(f);
    f("sprite", mSprite);
    f("autoPlay", mAutoPlay);
    f("loop", mLoop);
    f("additive", mAdditive);
    f("pointing", mPointing);
    f("duration", mDuration);
    f("delay", mDelay);
    f("rate", mRate);
    f("burst", mBurst);
    f("shape", mShape);
    f("area", mArea);
    f("direction", mDirection);
    f("spread", mSpread);
    f("life", mLife);
    f("speed", mSpeed);
    f("spin", mSpin);
    f("tilt", mTilt);
    f("startSize", mSize);
    f("sizeSpread", mSizeSpread);
    f("grow", mGrow);
    f("gravity", mGravity);
    f("drag", mDrag);
    f("fadeIn", mFadeIn);
    f("fadeOut", mFadeOut);
    f("color", mColor);
    f("color2", mOtherColor);
}

} // namespace engine
