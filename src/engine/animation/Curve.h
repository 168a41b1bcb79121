#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

struct FieldValue;

enum class Ease { Linear, In, Out, InOut, Back, Bounce, Elastic, Step };

/// Maps 0..1 to 0..1; Back and Elastic overshoot on the way.
float Eased(Ease ease, float t);

/// A number over time. Authored as keys "time:value[:Ease]", such as "0:0 0.2:1.1:Out 0.3:1"; the easing of a key
/// shapes the way to it. Before the first and after the last key it holds their values.
class Curve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        Ease ease = Ease::Linear;
    };

    Curve() = default;
    explicit Curve(std::vector<Key> keys);
    static std::optional<Curve> Parse(std::string_view text);

    /// 0 without keys.
    float Evaluate(float time) const;
    std::span<const Key> Keys() const { return mKeys; }
    float Length() const { return mKeys.empty() ? 0 : mKeys.back().time; }

private:
    std::vector<Key> mKeys;
};

void ReadField(const FieldValue& value, Curve& field);

} // namespace engine
