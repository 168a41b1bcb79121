#pragma once

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// All of these start as zero, or as the identity.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159274f;
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

/// Truncates towards zero, stops at the ends of the integer type, and takes NaN as 0.
template <std::integral Int>
constexpr Int SaturateTo(double value)
{
    using Limits = std::numeric_limits<Int>;
    if (value != value)
        return 0;
    if (value <= static_cast<double>(Limits::min()))
        return Limits::min();
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<Int>(value);
}

constexpr int ToInt(double value)
{
    return SaturateTo<int>(value);
}
constexpr std::int64_t ToLong(double value)
{
    return SaturateTo<std::int64_t>(value);
}
inline int FloorToInt(double value)
{
    return ToInt(std::floor(value));
}
inline int CeilToInt(double value)
{
    return ToInt(std::ceil(value));
}
/// Halves go to the even neighbour.
inline int RoundToInt(double value)
{
    return ToInt(std::nearbyint(value));
}

/// NaN gives 0.
constexpr float Clamp01(float value)
{
    return value > 0 ? std::min(value, 1.0f) : 0.0f;
}

template <class T>
T LerpUnclamped(const T& a, const T& b, float t)
{
    return a + (b - a) * t;
}

/// `t` is held to 0..1.
template <class T>
T Lerp(const T& a, const T& b, float t)
{
    return LerpUnclamped(a, b, Clamp01(t));
}

inline float InverseLerp(float a, float b, float value)
{
    return a == b ? 0 : Clamp01((value - a) / (b - a));
}

float MoveTowards(float from, float to, float maxStep);
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep);

/// The unit vector, or zero for a vector too short to have a direction.
template <class Vec>
Vec Normalized(const Vec& vector)
{
    const float length = glm::length(vector);
    return length > 1e-5f ? vector / length : Vec(0);
}

/// The rotation about z, then x, then y, by degrees. Positive z turns anticlockwise on screen.
Quat Euler(float x, float y, float z);
/// The angles, from 0 to 360, that Euler turns into this rotation.
Vec3 EulerAngles(const Quat& rotation);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    /// "#RGB", "#RRGGBB" or "#RRGGBBAA".
    static std::optional<Color> Parse(std::string_view text);

    /// "RRGGBBAA"
    std::string ToHex() const;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    bool operator==(const Color&) const = default;
};

/// An upright rectangle, from its lowest corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect FromCorners(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

/// A box along the world's axes.
struct Bounds {
    Vec3 center;
    Vec3 size;

    Vec3 Extents() const { return size * 0.5f; }
    Vec3 Min() const { return center - Extents(); }
    Vec3 Max() const { return center + Extents(); }
    bool Contains(Vec3 p) const { return glm::all(glm::lessThanEqual(glm::abs(p - center), Extents())); }
};

struct Ray {
    Vec3 origin;
    Vec3 direction;

    Vec3 At(float distance) const { return origin + direction * distance; }
    /// How far along the ray the plane lies; none when it is parallel or behind.
    std::optional<float> DistanceToPlane(Vec3 point, Vec3 normal) const;
};

} // namespace engine
