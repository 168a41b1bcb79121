#include "engine/scene/TreeChanges.h"

#include "engine/scene/Node.h"

namespace engine {

void TreeChanges::Note(const Node& where)
{
    ++sCount;
    for (const Node* node = &where; node; node = node->ParentNode()) {
        const auto watched = std::ranges::find(sWatched, node);
        if (watched != sWatched.end()) {
            sChanged[watched - sWatched.begin()] = 1;
            return;
        }
    }
}

void TreeChanges::Watch(std::vector<const Node*> nodes)
{
    sWatched = std::move(nodes);
    sChanged.assign(sWatched.size(), 0);
}

} // namespace engine
