#pragma once

#include "app/Prelude.h"

namespace engine {
class SpriteRenderer;
}

/// An enemy's weak points. While one is active the enemy flashes red and every tap is critical.
class IndicatorSystem {
public:
    static constexpr float kMaxSize = 0.46875003f;

    /// Destroys the body's children; with simple indicators, its markers become patterns that appear at random.
    void Init(const Ref<Node>& root, bool useSimpleIndicators);
    /// Also stops the patterns, until the next Init.
    void ClearAll();
    void AddActive(Vec2 pos, float duration);
    void FrameUpdate();
    bool CheckIndicators() const { return !mActiveIndicators.empty(); }

private:
    struct Pattern {
        Vec3 mPos;
        float mScale;
        float mDuration;
        float mSpawnRate;
    };

    struct Indi {
        Ref<Node> mObj;
        Ref<SpriteRenderer> mRenderer;
        Ref<Node> mPingT;
        float mDuration;
        float mTime = 0;
    };

    Ref<Node> _AddToActive(Vec3 pos, float scale, float duration);
    static void Pulse(Indi& indicator);
    static void FadeOut(Indi& indicator);

    Ref<Node> mTemplateObj;
    Ref<Node> mRoot;
    std::vector<Pattern> mIndicators;
    std::vector<Indi> mActiveIndicators;
    float mSpawnTimer = 0;
};
