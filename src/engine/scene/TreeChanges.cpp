/*
 * Counts each change, and walks up the parents to flag the watched nodes it belongs to.
 */
#include "engine/scene/TreeChanges.h"

#include "engine/scene/Node.h"

namespace engine {

void TreeChanges::Note(const Node& where)
{
    ++sCount;
    for (const Node* node = &where; node; node = node->ParentNode()) {
        // A node marked by an earlier watch fails this test, so its old index never reaches the
        // resized list.
        if (node->mWatchedIn != sWatch)
            continue;
        sChanged[node->mWatchIndex] = 1;
        if (node != &where)
            return;
    }
}

void TreeChanges::Watch(const std::vector<const Node*>& nodes)
{
    ++sWatch;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        nodes[index]->mWatchedIn = sWatch;
        nodes[index]->mWatchIndex = index;
    }
    sChanged.assign(nodes.size(), 0);
}

} // namespace engine
