#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

/// A copy of a list of shared objects, held for the length of a walk that may change the list or even end its owner:
/// `for (const auto& item : HeldCopy<Item, 4>(items))`. Up to kFew of them are held without taking memory, which a
/// walk made on every frame would otherwise take each time.
template <class T, std::size_t kFew>
class HeldCopy {
public:
    explicit HeldCopy(const std::vector<std::shared_ptr<T>>& list) : mCount(list.size())
    {
        if (mCount > kFew)
            mMany = list;
        else
            std::ranges::copy(list, mFew.begin());
    }
    HeldCopy(const HeldCopy&) = delete;
    HeldCopy& operator=(const HeldCopy&) = delete;

    const std::shared_ptr<T>* begin() const { return mCount > kFew ? mMany.data() : mFew.data(); }
    const std::shared_ptr<T>* end() const { return begin() + mCount; }

private:
    std::size_t mCount;
    std::array<std::shared_ptr<T>, kFew> mFew;
    std::vector<std::shared_ptr<T>> mMany;
};

} // namespace engine
