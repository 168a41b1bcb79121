/*
 * Keeps the tree of nodes: lookup, activation, parenting, sibling order, components and
 * transforms. A parent owns its children and the Stage owns roots and templates, so a move hands
 * the unique_ptr from Detach to Adopt or to the Stage's roots. Component hooks may change the tree
 * again, so loops that call them run over copies or by index. Destroyed nodes and removed
 * components go to the Stage's dead lists instead of being deleted on the spot. World transforms
 * are not stored but worked out through the parents on each call.
 */
#include "engine/scene/Node.h"

#include "engine/core/Strings.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TreeChanges.h"

#include <bit>

namespace engine {
namespace {

// Depth first, a parent before its children. An inactive node is skipped together with all below
// it.
template <class Test>
Node* FindActive(std::span<const std::unique_ptr<Node>> nodes, const Test& test)
{
    for (const auto& node : nodes) {
        if (!node->IsActiveSelf())
            continue;
        if (Node* found = test(*node) ? node.get() : FindActive(node->ChildNodes(), test))
            return found;
    }
    return nullptr;
}

// Compares whole names from the end. For "B/C" at node C the tail shrinks to "B/", then to "B",
// which the parent uses up. A leading "/" has to meet a node without a parent, so "/A" fits only a
// root.
bool PathEndsIn(const Node* node, std::string_view tail)
{
    for (; node && tail.ends_with(node->Name()); node = node->ParentNode()) {
        tail.remove_suffix(node->Name().size());
        if (tail.empty() || (tail == "/" && !node->ParentNode()))
            return true;
        if (!tail.ends_with('/'))
            return false;
        tail.remove_suffix(1);
    }
    return false;
}

/// Component by component, with 0 where the divisor is 0.
Vec3 Unscaled(Vec3 value, Vec3 scale)
{
    for (int axis = 0; axis < 3; ++axis)
        value[axis] = scale[axis] == 0 ? 0 : value[axis] / scale[axis];
    return value;
}

/// Equal to the bit, so that what is worked out from one is what the other would give, zeros' signs and all.
template <class T>
bool SameBits(const T& one, const T& other)
{
    for (int i = 0; i < T::length(); ++i) {
        if (std::bit_cast<std::uint32_t>(one[i]) != std::bit_cast<std::uint32_t>(other[i]))
            return false;
    }
    return true;
}

} // namespace

Node::~Node() = default;

Ref<Node> Node::Create(std::string name, Ref<Node> parent)
{
    return Stage::Get().Enter(std::unique_ptr<Node>(new Node(std::move(name))), parent);
}

Ref<Node> Node::FindInScene(std::string_view path)
{
    return FindActive(Roots(), [path](const Node& node) { return PathEndsIn(&node, path); });
}

Ref<Node> Node::FindWithTag(std::string_view tag)
{
    return FindActive(Roots(), [tag](const Node& node) { return node.mTag == tag; });
}

std::span<const std::unique_ptr<Node>> Node::Roots()
{
    return Stage::Get().roots;
}

void Node::Destroy()
{
    // The flag is set before any hook runs, so a hook that destroys this node again ends here.
    if (std::exchange(mDestroying, true) || !IsAlive())
        return;
    // With mDestroying set, this turns the whole subtree inactive before its components retire.
    RefreshActive();
    std::vector<Component*> components;
    CollectComponents(components);
    for (Component* component : components)
        component->Retire();

    // One of those hooks may have destroyed an ancestor, and this node with it.
    if (!IsAlive())
        return;
    Node* parent = mParent;
    // The dead list now owns this node, which keeps `this` valid for the lines below.
    Stage::Get().deadNodes.push_back(Detach());
    ExpireTree();
    if (parent)
        parent->Notify(&Component::OnChildrenChanged);
}

void Node::DestroyChildren()
{
    // Children() gives a copy, as Destroy takes the node out of mChildren.
    for (Node* child : Children())
        child->Destroy();
}

void Node::CollectComponents(std::vector<Component*>& list) const
{
    for (const auto& component : mComponents)
        list.push_back(component.get());
    for (const auto& child : mChildren)
        child->CollectComponents(list);
}

void Node::ExpireTree()
{
    Expire();
    for (const auto& component : mComponents)
        component->Expire();
    for (const auto& child : mChildren)
        child->ExpireTree();
}

std::string Node::Path() const
{
    return mParent ? mParent->Path() + "/" + mName : mName;
}

void Node::SetActive(bool active)
{
    if (std::exchange(mActiveSelf, active) == active)
        return;
    TreeChanges::Note(*this);
    if (mParent)
        mParent->Notify(&Component::OnChildrenChanged);
    RefreshActive();
}

void Node::RefreshActive()
{
    // Flags first, components second: the whole subtree has its new state before the first
    // Refresh, and the list does not depend on the tree staying as it is.
    std::vector<Component*> affected;
    SpreadActive(affected);
    for (Component* component : affected)
        component->Refresh();
}

void Node::SpreadActive(std::vector<Component*>& affected)
{
    const bool active = mActiveSelf && !mDestroying && !mIsTemplate && (!mParent || mParent->mActiveInScene);
    // Below a node whose state stays the same nothing changes, so the walk stops. The parent's
    // mActiveInScene must be right before this is called.
    if (std::exchange(mActiveInScene, active) == active)
        return;
    for (const auto& component : mComponents)
        affected.push_back(component.get());
    for (const auto& child : mChildren)
        child->SpreadActive(affected);
}

void Node::Notify(void (Component::*hook)())
{
    for (std::size_t i = 0; i < mComponents.size(); ++i) // NOLINT(modernize-loop-convert): a hook may add components
        Contained([&] { (*mComponents[i].*hook)(); });
}

std::vector<std::unique_ptr<Node>>& Node::Siblings() const
{
    // Detach and SiblingIndex look for the node in this list. A destroyed node is no longer in it,
    // so SetParent and SetSiblingIndex check IsAlive first.
    return mParent ? mParent->mChildren : mIsTemplate ? Stage::Get().templates : Stage::Get().roots;
}

// The child must already be detached, as nothing here takes it out of its old list. Only its own
// mMoves goes up, not those of its descendants.
Node& Node::Adopt(std::unique_ptr<Node> child)
{
    TreeChanges::Note(*this);
    if (child->mDriver)
        ++TransformDriver::sChanges;
    ++child->mMoves;
    child->mParent = this;
    return *mChildren.emplace_back(std::move(child));
}

// Hands sole ownership to the caller, and dropping the result deletes the node. The list is
// fetched before mParent is cleared, because Siblings depends on it.
std::unique_ptr<Node> Node::Detach()
{
    TreeChanges::Note(*this);
    auto& siblings = Siblings();
    const auto place = siblings.begin() + SiblingIndex();
    std::unique_ptr<Node> self = std::move(*place);
    siblings.erase(place);
    mParent = nullptr;
    ++mMoves;
    if (mDriver)
        ++TransformDriver::sChanges;
    return self;
}

void Node::SetParent(Ref<Node> parent, Keep keep)
{
    if (parent.Get() == mParent || !IsAlive())
        return;
    // Checked before anything changes, so a refused move leaves the tree as it was. IsInside
    // counts the node itself, which also rules out making it its own parent.
    if (mIsTemplate || (parent && (parent->mIsTemplate || parent->IsInside(*this))))
        throw std::logic_error("Cannot move " + Path() + " into itself, or into or out of a template");

    // Read while the old parent is still linked, since the same calls give other values after
    // Detach.
    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Vec3 scale = WorldScale();
    Node* oldParent = mParent;
    if (parent) {
        parent->Adopt(Detach());
    } else {
        mScene = Stage::Get().activeScene;
        Stage::Get().roots.push_back(Detach());
    }
    Notify(&Component::OnParentChanged);
    for (Node* changed : {oldParent, mParent}) {
        if (changed)
            changed->Notify(&Component::OnChildrenChanged);
    }
    if (keep == Keep::World) {
        SetPosition(position);
        SetRotation(rotation);
        // A world scale of 2 under a parent of scale 4 needs a local scale of 0.5.
        SetLocalScale(mParent ? Unscaled(scale, mParent->WorldScale()) : scale);
    }
    RefreshActive();
}

bool Node::IsInside(const Node& ancestor) const
{
    return this == &ancestor || (mParent && mParent->IsInside(ancestor));
}

Ref<Node> Node::Child(int index) const
{
    return index >= 0 && index < ChildCount() ? mChildren[index].get() : nullptr;
}

std::vector<Node*> Node::Children() const
{
    std::vector<Node*> children(mChildren.size());
    std::ranges::transform(mChildren, children.begin(), &std::unique_ptr<Node>::get);
    return children;
}

int Node::SiblingIndex() const
{
    const auto& siblings = Siblings();
    return static_cast<int>(std::ranges::find(siblings, this, &std::unique_ptr<Node>::get) - siblings.begin());
}

void Node::SetSiblingIndex(int index)
{
    if (!IsAlive())
        return;
    auto& siblings = Siblings();
    const auto from = siblings.begin() + SiblingIndex();
    // An index out of range goes to the nearest end. The list holds at least this node, so the
    // upper bound is not negative.
    const auto to = siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to)
        return;
    TreeChanges::Note(*this);
    // Rotating keeps the others in order: in A, B, C, D, moving A to 2 gives B, C, A, D, and
    // moving D to 1 gives A, D, B, C.
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    if (mParent)
        mParent->Notify(&Component::OnChildrenChanged);
}

Ref<Node> Node::Find(std::string_view path) const
{
    Ref<Node> found = TryFind(path);
    if (!found)
        Log::Missing("child", Path() + "/" + std::string(path));
    return found;
}

// An empty path gives this node, and ".." at a root gives null. Among children of the same name
// the first wins, active or not.
Ref<Node> Node::TryFind(std::string_view path) const
{
    auto* node = const_cast<Node*>(this);
    while (node && !path.empty()) {
        std::string_view step;
        std::tie(step, path) = SplitOnce(path, '/');
        if (step == "..") {
            node = node->mParent;
        } else if (step != ".") {
            const auto child = std::ranges::find(node->mChildren, step, &Node::mName);
            node = child == node->mChildren.end() ? nullptr : child->get();
        }
    }
    return node;
}

// Required components go in first, along with their own requirements, so they stand before this
// one in mComponents. Refreshing is left to Add, once all of them are in place.
Component& Node::Attach(std::unique_ptr<Component> component)
{
    const Component& added = *component;
    if (const ComponentType* type = ComponentType::Find(typeid(added))) {
        component->mHooks = type->hooks;
        for (const std::type_info* required : type->required) {
            // Compares exact types, so a component of a derived class does not meet the
            // requirement.
            const auto isRequired = [required](const Component* other) { return typeid(*other) == *required; };
            if (std::ranges::none_of(mComponents, isRequired, &std::unique_ptr<Component>::get))
                Attach(ComponentType::Find(*required)->create());
        }
    }
    TreeChanges::Note(*this);
    component->mNode = this;
    if (auto* driver = As<TransformDriver>(*component)) {
        mDriver = driver;
        ++TransformDriver::sChanges;
        ++mMoves;
    }
    return *mComponents.emplace_back(std::move(component));
}

Component& Node::Add(std::unique_ptr<Component> component)
{
    const std::size_t first = mComponents.size();
    Component& added = Attach(std::move(component));
    // A node that is already destroyed has expired before, so this is done again to reach the
    // newcomers.
    if (!IsAlive())
        ExpireTree();
    for (std::size_t i = first; i < mComponents.size(); ++i)
        mComponents[i]->Refresh();
    return added;
}

void Node::Remove(Component& component)
{
    TreeChanges::Note(*this);
    if (As<TransformDriver>(component) == mDriver) {
        mDriver = nullptr;
        ++TransformDriver::sChanges;
        ++mMoves;
    }
    component.Expire();
    const auto place = std::ranges::find(mComponents, &component, &std::unique_ptr<Component>::get);
    // Not deleted here, so that a component can be removed from within one of its own methods.
    Stage::Get().deadComponents.push_back(std::move(*place));
    mComponents.erase(place);
}

void Node::SetLocalPosition(Vec3 position)
{
    mPosition = position;
    ++mMoves;
    if (mDriver)
        mDriver->OnPositionSet(position);
}

Vec3 Node::Position() const
{
    return mParent ? mParent->ToWorld(LocalPosition()) : LocalPosition();
}

void Node::SetPosition(Vec3 position)
{
    SetLocalPosition(mParent ? mParent->ToLocal(position) : position);
}

Quat Node::Rotation() const
{
    return mParent ? mParent->Rotation() * mRotation : mRotation;
}

void Node::SetRotation(Quat rotation)
{
    // The conjugate undoes the parent's rotation only as long as rotations have unit length.
    SetLocalRotation(mParent ? glm::conjugate(mParent->Rotation()) * rotation : rotation);
}

Vec3 Node::WorldScale() const
{
    return mParent ? mParent->WorldScale() * mScale : mScale;
}

// Caches only the rotation and scale, compared by value, so that setters need not clear anything.
// Although const, it writes mBasis, so two threads must not call it on one node at once.
Mat4 Node::LocalMatrix() const
{
    // Most nodes keep their rotation and scale from one frame to the next.
    if (!mBasis.made || !SameBits(mBasis.rotation, mRotation) || !SameBits(mBasis.scale, mScale)) {
        Mat4 basis = glm::mat4_cast(mRotation);
        // Scaling the columns applies the scale before the rotation, the same order as in ToWorld.
        for (int axis = 0; axis < 3; ++axis)
            basis[axis] *= mScale[axis];
        mBasis = {mRotation, mScale, basis, true};
    }
    Mat4 matrix = mBasis.matrix;
    matrix[3] = Vec4(LocalPosition(), 1);
    return matrix;
}

Mat4 Node::WorldMatrix() const
{
    return mParent ? mParent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

// Scales, rotates, moves, then goes on through the parents. For an unrotated root at x = 5 with
// scale 2, local x = 1 becomes 7.
Vec3 Node::ToWorld(Vec3 localPoint) const
{
    const Vec3 inParent = LocalPosition() + mRotation * (localPoint * mScale);
    return mParent ? mParent->ToWorld(inParent) : inParent;
}

// Undoes ToWorld, starting at the root: 7 - 5 = 2, then 2 / 2 = 1. An axis with scale 0 gives 0,
// since its local value cannot be recovered.
Vec3 Node::ToLocal(Vec3 worldPoint) const
{
    const Vec3 inParent = mParent ? mParent->ToLocal(worldPoint) : worldPoint;
    return Unscaled(glm::conjugate(mRotation) * (inParent - LocalPosition()), mScale);
}

} // namespace engine
