/*
 * Draws every number from one shared generator, which is seeded from the system until Seed is
 * called.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

void Random::Seed(std::uint32_t seed)
{
    Generator().seed(seed);
}

int Random::Range(int min, int max)
{
    return max <= min ? min : std::uniform_int_distribution(min, max - 1)(Generator());
}

float Random::Range(float min, float max)
{
    return LerpUnclamped(min, max, Value());
}

float Random::Value()
{
    // The top 24 of 32 bits fit a float exactly, so the largest result is 1 - 2^-24.
    return static_cast<float>(Generator()() >> 8) * 0x1p-24f;
}

} // namespace engine
