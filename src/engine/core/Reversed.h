#pragma once

#include <iterator>

namespace engine {

/// Walks a container from its last element to its first in a range-based for: `for (auto& x : Reversed(list))`.
template <class Container>
class Reversed {
public:
    explicit Reversed(Container& container) : mContainer(container) {}

    auto begin() const { return std::rbegin(mContainer); }
    auto end() const { return std::rend(mContainer); }

private:
    Container& mContainer;
};

} // namespace engine
