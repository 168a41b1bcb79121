#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Node;

/// Counts the changes to the shape of the scene: nodes that enter, leave, move among their siblings or to another
/// parent, or are switched on or off, and components that are added, removed, or start or stop running. Values such as
/// positions are not counted. What is worked out from the shape alone can be kept until the count moves, and what is
/// worked out from the tree below a watched node until a change is noted there.
class TreeChanges {
public:
    static std::uint64_t Count() { return sCount; }
    /// A change of the shape at or below this node.
    static void Note(const Node& where);

    /// From now on, notes which of these nodes have a change at or below them; the earlier watch ends.
    static void Watch(std::vector<const Node*> nodes);
    /// Whether a change was noted at or below the watched node of this index since its watch began.
    static bool HasChangedAt(std::size_t index) { return sChanged[index] != 0; }

private:
    static inline std::uint64_t sCount = 0;
    static inline std::vector<const Node*> sWatched;
    static inline std::vector<char> sChanged;
};

} // namespace engine
