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
    /// A change of the shape at or below this node. It is noted for the innermost watched node at or above it, and,
    /// when that is the node itself, also for the next watched node above: whether a node is there, and what it is,
    /// belongs to the tree around it as much as to its own.
    static void Note(const Node& where);

    /// From now on, notes which of these nodes have a change at or below them; the earlier watch ends.
    static void Watch(const std::vector<const Node*>& nodes);
    /// Whether a change was noted at or below the watched node of this index since its watch began.
    static bool HasChangedAt(std::size_t index) { return sChanged[index] != 0; }

private:
    static inline std::uint64_t sCount = 0;
    /// Tells the current watch apart from those before it, whose nodes may be gone.
    static inline std::uint64_t sWatch = 1;
    static inline std::vector<char> sChanged;
};

} // namespace engine
