#include "engine/render/Backdrop.h"

#include <algorithm>

namespace engine {
namespace {

constexpr std::uint8_t kChangedEveryTime = (1U << Backdrop::kChangingDraws) - 1;

} // namespace

std::size_t Backdrop::Count(std::span<const std::uint64_t> looks)
{
    // A batch that was not there before counts as one that has been changing, until it stays for a draw.
    mChanges.resize(looks.size(), kChangedEveryTime);
    mLooks.resize(looks.size(), 0);
    std::size_t count = looks.size();
    for (std::size_t batch = 0; batch < looks.size(); ++batch) {
        const bool changed = looks[batch] != mLooks[batch];
        mLooks[batch] = looks[batch];
        mChanges[batch] = static_cast<std::uint8_t>((mChanges[batch] << 1U | (changed ? 1U : 0U)) & kChangedEveryTime);
        if (mChanges[batch] == kChangedEveryTime)
            count = std::min(count, batch);
    }
    return count;
}

} // namespace engine
