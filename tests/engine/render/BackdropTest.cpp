#include "engine/render/Backdrop.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The sky stays, the clouds move now and then, the boss moves every draw: the backdrop is sky and clouds, and the
// boss only while he has not kept moving.
TEST(Backdrop, HoldsTheFirstBatchesUpToOneThatKeepsChanging)
{
    Backdrop backdrop;
    std::vector<std::uint64_t> looks{1, 2, 3, 4};
    // New batches count as changing until they stay for a draw.
    EXPECT_EQ(backdrop.Count(looks), 0u);
    EXPECT_EQ(backdrop.Count(looks), 4u);
    for (int draw = 1; draw <= Backdrop::kChangingDraws; ++draw) {
        looks[2] += 1;
        if (draw % 3 == 0)
            looks[1] += 1;
        EXPECT_EQ(backdrop.Count(looks), draw < Backdrop::kChangingDraws ? 4u : 2u) << draw;
    }
    looks[2] += 1;
    EXPECT_EQ(backdrop.Count(looks), 2u);
    // A batch more, as when a screen opens over the fight, is not backdrop before it stays.
    looks.push_back(5);
    EXPECT_EQ(backdrop.Count(looks), 4u);
    EXPECT_EQ(backdrop.Count(looks), 5u);
}

} // namespace
} // namespace engine
