/*
 * Cloning runs in three passes: build the new nodes and components while noting which original
 * each stands for, then copy the bound fields with that map complete, then call OnFieldsChanged.
 * Both Node::Clone overloads get a detached tree from Cloner::Copy and hand it to Stage::Enter.
 */
#include "engine/scene/Fields.h"
#include "engine/scene/Stage.h"

namespace engine {

/// Copies a tree of nodes, pointing the references inside it at the copies.
class Cloner {
public:
    static std::unique_ptr<Node> Copy(const Node& original)
    {
        Cloner cloner;
        cloner.mClones.reserve(CountOf(original));
        std::unique_ptr<Node> copy = cloner.CopyTree(original);
        copy->mName += "(Clone)";
        // Fields wait until the whole tree exists, since a component may refer to a node that is
        // copied later. A Ref whose target is not in the map keeps that target.
        for (const auto& [from, to] : cloner.mComponents)
            Fields::ForCopy(*to).CopyFrom(Fields::ForCopy(*from), cloner.mClones);
        // A loop of its own, so that a hook which looks at another component finds that one's
        // fields already copied.
        for (const auto& [from, to] : cloner.mComponents)
            to->OnFieldsChanged();
        return copy;
    }

private:
    /// The nodes and components of a tree, so that the map of copies is made large enough at once.
    static std::size_t CountOf(const Node& node)
    {
        // A node with two components and one bare child gives 3 + 1 = 4.
        std::size_t count = 1 + node.mComponents.size();
        for (const auto& child : node.mChildren)
            count += CountOf(*child);
        return count;
    }

    std::unique_ptr<Node> CopyTree(const Node& original)
    {
        std::unique_ptr<Node> copy(new Node(original.mName));
        copy->mTag = original.mTag;
        copy->mLayer = original.mLayer;
        copy->mActiveSelf = original.mActiveSelf;
        copy->mPosition = original.mPosition;
        copy->mRotation = original.mRotation;
        copy->mScale = original.mScale;
        mClones.emplace(&original, copy.get());
        copy->mComponents.reserve(original.mComponents.size());
        copy->mChildren.reserve(original.mChildren.size());

        for (const auto& component : original.mComponents)
            CopyComponent(*component, *copy);
        for (const auto& child : original.mChildren)
            copy->Adopt(CopyTree(*child));
        return copy;
    }

    void CopyComponent(Component& original, Node& node)
    {
        const ComponentType* type = ComponentType::Find(typeid(original));
        // An unregistered class is logged and left out of the copy. It gets no map entry, so Refs
        // to it still point at the original component.
        if (!type)
            return Log::Missing("registered component class", typeid(original).name());
        std::unique_ptr<Component> copy = type->create();
        // Not attached yet, so this only stores the flag and runs no hook.
        copy->SetEnabled(original.IsEnabled());
        mClones.emplace(&original, copy.get());
        mComponents.emplace_back(&original, &node.Attach(std::move(copy)));
    }

    CloneMap mClones;
    std::vector<std::pair<Component*, Component*>> mComponents;
};

Ref<Node> Node::Clone(Ref<Node> parent) const
{
    return Stage::Get().Enter(Cloner::Copy(*this), parent);
}

// OnFieldsChanged has already run inside Copy, before the new position and rotation are set.
Ref<Node> Node::Clone(Vec3 position, Quat rotation, Ref<Node> parent) const
{
    std::unique_ptr<Node> copy = Cloner::Copy(*this);
    // Lent its parent for a moment, so that its hooks find it in place.
    copy->mParent = parent.Get();
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    return Stage::Get().Enter(std::move(copy), parent);
}

} // namespace engine
