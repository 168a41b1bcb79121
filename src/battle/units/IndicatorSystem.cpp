/*
 * Turns the marker children of a node into patterns and shows weak points from them at random, or
 * where AddActive places one. FrameUpdate drives it all: it spawns, then pulses each active
 * indicator until its duration is over, then fades it out and drops it. The tint of the current
 * enemy is shared by all active indicators, and each of them writes it.
 */
#include "battle/units/IndicatorSystem.h"

#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/tweens/Indicator.h"

namespace {

constexpr float kFirstPatternDelay = 1.5f;
constexpr float kShortestPattern = 1.5f;
constexpr float kPlacedScale = 0.625f;

// Wraps t into the range from 0 to length, also for negative values: with a length of 4, 5 gives 1
// and -1 gives 3.
float Repeat(float t, float length)
{
    return t - std::floor(t / length) * length;
}

float PingPong(float t, float length)
{
    return length - std::abs(Repeat(t, 2 * length) - length);
}

} // namespace

void IndicatorSystem::Init(const Ref<Node>& root, bool useSimpleIndicators)
{
    mTemplateObj = Resources::Load<Node>("Units/AE/WeaknessIndicator");
    mRoot = root;
    mIndicators.clear();
    mActiveIndicators.clear();
    for (const Node* child : root->Children()) {
        if (const Ref<Indicator> marker = child->Get<Indicator>(); marker && useSimpleIndicators) {
            // Copied out before the children are destroyed below. A life span of 0.8 is raised to
            // 1.5, and an oversized marker is cut to kMaxSize.
            mIndicators.push_back({child->LocalPosition(), std::min(kMaxSize, child->LocalScale().x),
                                   std::max(kShortestPattern, marker->m_LifeSpan), marker->m_SpawnRate});
        }
    }
    root->DestroyChildren();
    mSpawnTimer = kFirstPatternDelay;
}

void IndicatorSystem::ClearAll()
{
    // Subtracting a frame's time from the largest float leaves it unchanged, so the timer cannot
    // run out.
    mSpawnTimer = std::numeric_limits<float>::max();
    for (const Indi& indicator : std::exchange(mActiveIndicators, {})) {
        if (indicator.mObj)
            indicator.mObj->Destroy();
    }
}

void IndicatorSystem::AddActive(Vec2 pos, float duration)
{
    // The node is inactive, but its entry still counts as active and ages in FrameUpdate.
    if (mRoot)
        _AddToActive({pos, 0}, kPlacedScale, duration)->SetActive(false);
}

Ref<Node> IndicatorSystem::_AddToActive(Vec3 pos, float scale, float duration)
{
    const Ref<Node> obj = mTemplateObj->Clone(mRoot);
    obj->SetLocalPosition(pos);
    obj->SetLocalScale(Vec3(scale));
    mActiveIndicators.push_back({obj, obj->Get<SpriteRenderer>(), obj->Find("Ping"), duration});
    return obj;
}

void IndicatorSystem::FrameUpdate()
{
    if (!mIndicators.empty() && (mSpawnTimer -= Time::Delta()) <= 0) {
        const Pattern& pattern = mIndicators[Random::Range(0, static_cast<int>(mIndicators.size()))];
        mSpawnTimer = pattern.mSpawnRate;
        _AddToActive(pattern.mPos, pattern.mScale, pattern.mDuration);
    }
    for (Indi& indicator : mActiveIndicators) {
        if (indicator.mRenderer && indicator.mTime < indicator.mDuration)
            Pulse(indicator);
        else if (indicator.mRenderer)
            FadeOut(indicator);
    }
    // Entries leave once their renderer is gone, after the loop, so that it never runs over a
    // shrinking list.
    std::erase_if(mActiveIndicators, [](const Indi& indicator) { return !indicator.mRenderer; });
}

// With an opponent on the field it is the opponent that flashes, and the marker stays clear.
void IndicatorSystem::Pulse(Indi& indicator)
{
    if (Enemy* enemy = Field::CurrentEnemy()) {
        // Swings between 0.1 and 0.95, from nearly pure red to nearly white and back in about 0.43
        // seconds.
        const float green = PingPong(4 * indicator.mTime, 0.85f) + 0.1f;
        enemy->SetColor({1, green, green});
        indicator.mRenderer->SetAlpha(0);
        indicator.mPingT->Get<SpriteRenderer>()->SetColor(Color::Clear());
        indicator.mTime += Time::Delta();
    } else {
        indicator.mRenderer->SetAlpha(PingPong(2 * indicator.mTime, 0.45f) + 0.5f);
        // Ends the pulse at once, so the next update starts the fade.
        indicator.mTime = indicator.mDuration;
    }
    // The ping grows for 1.05 seconds, then stays hidden for 2.1 before it starts again.
    const float ping = Repeat(4 * indicator.mTime, 12.6f);
    indicator.mPingT->SetLocalScale(Vec3(ping > 4.2f ? 0 : ping));
}

void IndicatorSystem::FadeOut(Indi& indicator)
{
    // A full alpha takes half a second to fade. After pulsing with an enemy present it is already
    // 0, so the indicator goes on the first call.
    const float alpha = MoveTowards(indicator.mRenderer->GetColor().a, 0, 2 * Time::Delta());
    indicator.mRenderer->SetAlpha(alpha);
    indicator.mPingT->SetLocalScale(Vec3(0));
    if (Enemy* enemy = Field::CurrentEnemy())
        enemy->SetColor(Color::White());
    if (alpha <= 0)
        indicator.mObj->Destroy();
}
