/*
 * Parses keyed curves and evaluates them with easing. The constructor sorts the keys by time, and
 * Evaluate and Length depend on that order.
 */
#include "engine/animation/Curve.h"

#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/core/Strings.h"

namespace engine {
namespace {

float Bounced(float t)
{
    // Four parabolas that each touch 1: where it ends, its middle and its lowest value.
    constexpr float kArcs[][3] = {{1, 0, 0}, {2, 1.5f, 0.75f}, {2.5f, 2.25f, 0.9375f}, {3, 2.625f, 0.984375f}};
    // For t = 0.5, x is 1.375 and falls in the second arc: (1.375 - 1.5)² + 0.75 = 0.765625. As t
    // is at most 1, x stays below the last bound of 3 and an arc is found.
    const float x = t * 2.75f;
    const auto* arc = std::ranges::find_if(kArcs, [x](const auto& a) { return x < a[0]; });
    return (x - (*arc)[1]) * (x - (*arc)[1]) + (*arc)[2];
}

} // namespace

float Eased(Ease ease, float t)
{
    t = Clamp01(t);
    // Step changes only here, and Elastic would otherwise end slightly above 1.
    if (t == 1)
        return 1;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::In: return t * t;
    case Ease::Out: return t * (2 - t);
    case Ease::InOut: return t * t * (3 - 2 * t);
    case Ease::Back: return 1 + (t - 1) * (t - 1) * (2.70158f * (t - 1) + 1.70158f);
    case Ease::Bounce: return Bounced(t);
    case Ease::Elastic: return 1 - std::exp2(-10 * t) * std::cos(t * 20 * kPi / 3);
    case Ease::Step: break;
    }
    return 0;
}

Curve::Curve(std::vector<Key> keys) : mKeys(std::move(keys))
{
    // Stable, so keys at the same time keep their written order, which makes a jump: "0:0 1:5 1:8"
    // heads for 5 and is 8 from time 1 on.
    std::ranges::stable_sort(mKeys, {}, &Key::time);
}

std::optional<Curve> Curve::Parse(std::string_view text)
{
    std::vector<Key> keys;
    for (const std::string& word : SplitWords(text)) {
        const auto [timeText, rest] = SplitOnce(word, ':');
        const auto [valueText, easeText] = SplitOnce(rest, ':');
        const auto time = ParseNumber<float>(timeText);
        const auto value = ParseNumber<float>(valueText);
        const auto ease = easeText.empty() ? Ease::Linear : ParseEnum<Ease>(easeText);
        // A time that is not a number would break the sorting, and an endless one the length.
        if (!time || !std::isfinite(*time) || !value || !ease)
            return std::nullopt;
        keys.push_back({*time, *value, *ease});
    }
    return Curve(std::move(keys));
}

float Curve::Evaluate(float time) const
{
    // The first key later than `time`. It is also strictly later than the key before it, so the
    // span between the two is never zero.
    const auto next = std::ranges::upper_bound(mKeys, time, {}, &Key::time);
    if (next == mKeys.begin())
        return mKeys.empty() ? 0 : next->value;
    const Key& last = *std::prev(next);
    if (next == mKeys.end())
        return last.value;
    // Unclamped, to let Back and Elastic overshoot. For "0:0 0.2:1.1:Out" at 0.1, half the way
    // eases to 0.75 and gives about 0.825.
    return LerpUnclamped(last.value, next->value, Eased(next->ease, InverseLerp(last.time, next->time, time)));
}

} // namespace engine
