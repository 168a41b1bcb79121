#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace Quorvane::DataStructures::Graphs {

/// Directed links between nodes, which are told apart by identity.
template <class T>
class Graph {
public:
    using NodePtr = std::shared_ptr<T>;

    void AddNode(const NodePtr& node) { m_AdjacenyList.try_emplace(node); }
    /// The links of other nodes to it stay.
    void RemoveNode(const NodePtr& node) { m_AdjacenyList.erase(node); }

    /// Adds the base node if need be, but not the linked one.
    void AddLink(const NodePtr& base, const NodePtr& linked)
    {
        if (auto& links = m_AdjacenyList[base]; std::ranges::count(links, linked) == 0)
            links.push_back(linked);
    }

    void RemoveLink(const NodePtr& base, const NodePtr& linked)
    {
        if (auto* links = GetLinkedNodes(base))
            std::erase(*links, linked);
    }

    /// The node's own list; null for a node that has not been added.
    std::vector<NodePtr>* GetLinkedNodes(const NodePtr& base)
    {
        const auto found = m_AdjacenyList.find(base);
        return found == m_AdjacenyList.end() ? nullptr : &found->second;
    }

private:
    std::map<NodePtr, std::vector<NodePtr>> m_AdjacenyList;
};

namespace Nodes {

/// A node that stands for an object.
template <class T>
class IGraphNode {
public:
    virtual ~IGraphNode() = default;

    virtual void Set(std::shared_ptr<T> object) = 0;
    virtual std::shared_ptr<T> Get() const = 0;
};

/// A node that holds its object.
template <class T>
class GraphNode : public IGraphNode<T> {
public:
    void Set(std::shared_ptr<T> object) override { m_Object = std::move(object); }
    std::shared_ptr<T> Get() const override { return m_Object; }

private:
    std::shared_ptr<T> m_Object;
};

} // namespace Nodes
} // namespace Quorvane::DataStructures::Graphs
