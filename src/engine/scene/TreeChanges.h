#pragma once

#include <cstdint>

namespace engine {

/// Counts the changes to the shape of the scene: nodes that enter, leave, move among their siblings or to another
/// parent, or are switched on or off, and components that are added, removed, or start or stop running. Values such as
/// positions are not counted. What is worked out from the shape alone can be kept until the count moves.
class TreeChanges {
public:
    static std::uint64_t Count() { return sCount; }
    static void Note() { ++sCount; }

private:
    static inline std::uint64_t sCount = 0;
};

} // namespace engine
