#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Which of a list's first batches make its backdrop: those that have mostly looked the same from one draw to the
/// next, as the sky and the ground of a fight do. Kept drawn in a picture of their own, they need not be drawn again
/// under whatever changes above them.
class Backdrop {
public:
    /// A batch that changed in each of this many draws in a row is no longer backdrop.
    static constexpr int kChangingDraws = 8;

    /// Takes how each batch of this draw looks, and tells how many of the first ones make the backdrop.
    std::size_t Count(std::span<const std::uint64_t> looks);

private:
    std::vector<std::uint64_t> mLooks;
    /// For each batch, a bit for each of the last draws, the newest lowest, set where it changed.
    std::vector<std::uint8_t> mChanges;
};

} // namespace engine
