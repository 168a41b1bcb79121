/*
 * Steps values towards a target, converts between angles and rotations and between colours and hex
 * text, and finds where a ray meets a plane. The functions share no state.
 */
#include "engine/core/Math.h"

#include <fmt/core.h>

#include <charconv>

namespace engine {

float MoveTowards(float from, float to, float maxStep)
{
    return std::abs(to - from) <= maxStep ? to : from + std::copysign(1.0f, to - from) * maxStep;
}

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep)
{
    const float distance = glm::distance(from, to);
    // Zero distance is tested apart, since with a negative step it would lead to a division by
    // zero.
    return distance <= maxStep || distance == 0 ? to : from + (to - from) / distance * maxStep;
}

Quat Euler(float x, float y, float z)
{
    return glm::angleAxis(y * kDegToRad, Vec3(0, 1, 0)) * glm::angleAxis(x * kDegToRad, Vec3(1, 0, 0)) *
           glm::angleAxis(z * kDegToRad, Vec3(0, 0, 1));
}

Vec3 EulerAngles(const Quat& rotation)
{
    const glm::mat3 m = glm::mat3_cast(rotation);
    // Undoes the y, x, z product of Euler. The clamp keeps a rounding error just past 1 from
    // making asin give NaN.
    const Vec3 radians(std::asin(std::clamp(-m[2][1], -1.0f, 1.0f)), std::atan2(m[2][0], m[2][2]),
                       std::atan2(m[0][1], m[1][1]));
    return glm::mod(radians * kRadToDeg + 360.0f, 360.0f);
}

std::optional<Color> Color::Parse(std::string_view text)
{
    if (!text.starts_with('#'))
        return std::nullopt;
    std::string digits(text.substr(1));
    if (digits.size() == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    // "#F80" has become "FF8800" by now and gets full alpha here: "FF8800ff".
    if (digits.size() == 6)
        digits += "ff";

    std::uint32_t rgba = 0;
    const char* end = digits.data() + digits.size();
    // from_chars stops at the first character that is not a hex digit, so stopping short of the
    // end means bad text.
    if (digits.size() != 8 || std::from_chars(digits.data(), end, rgba, 16).ptr != end)
        return std::nullopt;
    return FromBytes(rgba >> 24, rgba >> 16 & 0xff, rgba >> 8 & 0xff, rgba & 0xff);
}

std::string Color::ToHex() const
{
    const auto byte = [](float channel) { return RoundToInt(Clamp01(channel) * 255); };
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", byte(r), byte(g), byte(b), byte(a));
}

std::optional<float> Ray::DistanceToPlane(Vec3 point, Vec3 normal) const
{
    const float approach = glm::dot(direction, normal);
    if (std::abs(approach) < 1e-6f)
        return std::nullopt;
    // From height 10 along (0, -2, 0) to a floor at height 0 this is -10 / -2 = 5, counted in
    // lengths of the direction.
    const float distance = glm::dot(point - origin, normal) / approach;
    return distance >= 0 ? std::optional(distance) : std::nullopt;
}

} // namespace engine
