#pragma once

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <array>
#include <climits>
#include <span>
#include <string>
#include <unordered_map>

namespace engine {

/// A component that decides where its node stands, as a widget's rectangle does.
class TransformDriver {
public:
    /// The node's local position, given the one that is stored in it.
    virtual Vec3 DrivenPosition(Vec3 stored) const = 0;
    /// Someone has set the node's local position.
    virtual void OnPositionSet(Vec3 position) = 0;

    /// Moves whenever what any driver works out from its own values and its neighbours' may have changed: a node got
    /// or lost its driver or its parent, or a driver said so. What drivers work out can be kept until it moves.
    static std::uint64_t Changes() { return sChanges; }

protected:
    ~TransformDriver() = default;
    static void Changed() { ++sChanges; }
    /// The driver has changed what it works out for this node's position, or for its children's.
    static void Moved(Node& node);

private:
    friend class Node;
    static inline std::uint64_t sChanges = 1;
};

/// What stays the same when a node gets another parent.
enum class Keep { World, Local };

/// An object of the scene: a name, a transform, children and components. The scene owns it; others hold a Ref.
/// A template is a node outside the scene, on which no hook runs, and of which Clone makes live copies.
class Node final : public Tracked {
public:
    static Ref<Node> Create(std::string name, Ref<Node> parent = {});

    /// The first active node of the scene that has this name, or whose path ends in this one. A miss is not recorded.
    static Ref<Node> FindInScene(std::string_view path);
    static Ref<Node> FindWithTag(std::string_view tag);
    /// The components of this class on the scene's active nodes.
    template <class T>
    static std::vector<Ref<T>> FindAllInScene();
    static std::span<const std::unique_ptr<Node>> Roots();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    /// A deep copy in the scene, named "<name>(Clone)", with the same local transform and active state.
    /// The creation and enable hooks run inside this call.
    Ref<Node> Clone(Ref<Node> parent = {}) const;
    Ref<Node> Clone(Vec3 position, Quat rotation, Ref<Node> parent = {}) const;

    /// Takes the node and its children out of the scene at once; their memory stays until the end of the frame.
    void Destroy();
    void DestroyChildren();
    /// Keeps a root node through scene loads.
    void MakePersistent() { mPersistent = true; }
    bool IsTemplate() const { return mIsTemplate; }

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    std::string Path() const;
    const std::string& Tag() const { return mTag; }
    void SetTag(std::string tag) { mTag = std::move(tag); }
    int Layer() const { return mLayer; }
    void SetLayer(int layer) { mLayer = layer; }

    bool IsActiveSelf() const { return mActiveSelf; }
    bool IsActiveInScene() const { return mActiveInScene; }
    void SetActive(bool active);

    Ref<Node> Parent() const { return mParent; }
    /// An empty parent makes the node a root.
    void SetParent(Ref<Node> parent, Keep keep = Keep::World);
    bool IsInside(const Node& ancestor) const;
    int ChildCount() const { return static_cast<int>(mChildren.size()); }
    /// Empty out of range.
    Ref<Node> Child(int index) const;
    /// A snapshot, good until the end of the frame: the children may be moved or destroyed while it is walked.
    std::vector<Node*> Children() const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

    /// The descendant at "A/B/C", active or not; ".." is the parent. A miss is recorded: use TryFind for optional ones.
    Ref<Node> Find(std::string_view path) const;
    Ref<Node> TryFind(std::string_view path) const;
    /// The component on the descendant at that path.
    template <class T>
    Ref<T> Find(std::string_view path) const;
    template <class T>
    Ref<T> TryFind(std::string_view path) const;

    /// The first component of this class; empty when there is none.
    template <class T>
    Ref<T> Get() const
    {
        return Peek<T>();
    }
    template <class T>
    std::vector<Ref<T>> GetAll() const;
    /// These look at the node itself first.
    template <class T>
    Ref<T> GetInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetAllInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetInParents() const;

    template <class T>
    Ref<T> Add()
    {
        auto component = std::make_unique<T>();
        component->mHooks = FrameHooksOf<T>();
        return static_cast<T*>(&Add(std::move(component)));
    }
    template <class T>
    Ref<T> GetOrAdd()
    {
        return Peek<T>() ? Get<T>() : Add<T>();
    }
    Component& Add(std::unique_ptr<Component> component);

    Vec3 LocalPosition() const { return mDriver ? mDriver->DrivenPosition(mPosition) : mPosition; }
    void SetLocalPosition(Vec3 position);
    Quat LocalRotation() const { return mRotation; }
    void SetLocalRotation(Quat rotation)
    {
        mRotation = rotation;
        ++mMoves;
    }
    Vec3 LocalScale() const { return mScale; }
    void SetLocalScale(Vec3 scale)
    {
        mScale = scale;
        ++mMoves;
    }
    /// Moves whenever the local matrix of this node, or of a child, may have changed: the transform was set, the node
    /// got another parent or driver, or its driver says that it places the node, or what its children's drivers
    /// place them from, elsewhere. What is worked out from the matrices of a node and of all the nodes above it can be
    /// kept while none of their counts moves.
    std::uint64_t Moves() const { return mMoves; }

    Vec3 Position() const;
    void SetPosition(Vec3 position);
    Quat Rotation() const;
    void SetRotation(Quat rotation);
    Vec3 WorldScale() const;

    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;
    Vec3 ToWorld(Vec3 localPoint) const;
    Vec3 ToLocal(Vec3 worldPoint) const;

    // For the engine's own walks, during which nothing is added or destroyed.
    Node* ParentNode() const { return mParent; }
    std::span<const std::unique_ptr<Node>> ChildNodes() const { return mChildren; }
    std::span<const std::unique_ptr<Component>> Components() const { return mComponents; }
    /// Like Get, as a plain pointer, and also for interfaces that are no components.
    template <class T>
    T* Peek() const;
    /// The node's component that is a TransformDriver, if it has one.
    TransformDriver* Driver() const { return mDriver; }

private:
    friend class Component;
    friend class Stage;
    friend class TemplateBuilder;
    friend class Cloner;
    friend class TreeChanges;
    friend class TransformDriver;

    explicit Node(std::string name) : mName(std::move(name)) {}

    std::vector<std::unique_ptr<Node>>& Siblings() const;
    Node& Adopt(std::unique_ptr<Node> child);
    std::unique_ptr<Node> Detach();
    Component& Attach(std::unique_ptr<Component> component);
    void Remove(Component& component);
    void RefreshActive();
    void SpreadActive(std::vector<Component*>& affected);
    void CollectComponents(std::vector<Component*>& list) const;
    void ExpireTree();
    void Notify(void (Component::*hook)());

    template <class T>
    void Collect(std::vector<Ref<T>>& found, bool includeInactive) const;

    /// The rotation and scale part of LocalMatrix, with the values that it was worked out from.
    struct KeptBasis {
        Quat rotation;
        Vec3 scale;
        Mat4 matrix;
        bool made = false;
    };

    std::string mName;
    std::string mTag;
    Node* mParent = nullptr;
    std::vector<std::unique_ptr<Node>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
    TransformDriver* mDriver = nullptr;
    // Beside the driver: a gather reads the count of every node that it visits, and painting then reads the driver
    // of each widget, so both mostly come in one cache line.
    std::uint64_t mMoves = 0;
    Vec3 mPosition{0};
    Quat mRotation{1, 0, 0, 0};
    Vec3 mScale{1};
    int mLayer = 0;
    int mScene = 0;
    bool mActiveSelf = true;
    bool mActiveInScene = false;
    bool mIsTemplate = false;
    bool mPersistent = false;
    bool mDestroying = false;
    mutable KeptBasis mBasis;
    /// Where it is among the nodes that TreeChanges watches, while its watch of `mWatchedIn` lasts.
    mutable std::uint64_t mWatchedIn = 0;
    mutable std::size_t mWatchIndex = 0;
};

inline void TransformDriver::Moved(Node& node)
{
    ++node.mMoves;
}

/// The component as a T, or null, as Node's look-ups find their components. The answer depends only on the
/// component's class, and the scene asks it of the same few classes all the time, while a dynamic_cast walks the whole
/// tree of bases on every call; so the place of the T within each class is found once, and the places last asked for
/// are kept in a few slots by the class's address, which ask neither a hash's division nor a comparison of names.
template <class T>
T* As(Component& component)
{
    constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotOne;
    };
    const std::type_info& type = typeid(component);
    if constexpr (std::is_base_of_v<Component, T>) {
        // Equal classes whose type_info objects lie apart, as across libraries, are left to the lookup below.
        if (&type == &typeid(T))
            return static_cast<T*>(&component);
    }
    thread_local std::array<Slot, 32> recent;
    auto* const start = reinterpret_cast<char*>(&component);
    Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(&type) / alignof(std::type_info)) % recent.size()];
    if (slot.type != &type) {
        thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
        auto [known, isNew] = offsets.try_emplace(&type, kNotOne);
        if (isNew) {
            if (T* match = dynamic_cast<T*>(&component))
                known->second = reinterpret_cast<char*>(match) - start;
        }
        slot = {&type, known->second};
    }
    return slot.offset == kNotOne ? nullptr : reinterpret_cast<T*>(start + slot.offset);
}

template <class T>
T* Node::Peek() const
{
    for (const auto& component : mComponents) {
        if (auto* match = As<std::remove_const_t<T>>(*component))
            return match;
    }
    return nullptr;
}

template <class T>
Ref<T> Node::Find(std::string_view path) const
{
    const Ref<Node> node = Find(path);
    if (node && !node->Peek<T>()) {
        const ComponentType* type = ComponentType::Find(typeid(T));
        Log::Missing(std::string(type ? type->name : typeid(T).name()) + " on", node->Path());
    }
    return node ? node->Peek<T>() : nullptr;
}

template <class T>
Ref<T> Node::TryFind(std::string_view path) const
{
    const Ref<Node> node = TryFind(path);
    return node ? node->Peek<T>() : nullptr;
}

template <class T>
std::vector<Ref<T>> Node::GetAll() const
{
    std::vector<Ref<T>> found;
    for (const auto& component : mComponents) {
        if (auto* match = As<std::remove_const_t<T>>(*component))
            found.emplace_back(match);
    }
    return found;
}

template <class T>
void Node::Collect(std::vector<Ref<T>>& found, bool includeInactive) const
{
    for (const auto& component : mComponents) {
        if (auto* match = As<std::remove_const_t<T>>(*component))
            found.emplace_back(match);
    }
    for (const auto& child : mChildren) {
        if (includeInactive || child->mActiveSelf)
            child->Collect(found, includeInactive);
    }
}

template <class T>
std::vector<Ref<T>> Node::GetAllInChildren(bool includeInactive) const
{
    std::vector<Ref<T>> found;
    Collect(found, includeInactive);
    return found;
}

template <class T>
Ref<T> Node::GetInChildren(bool includeInactive) const
{
    Ref<T> found = Get<T>();
    for (auto child = mChildren.begin(); !found && child != mChildren.end(); ++child) {
        if (includeInactive || (*child)->mActiveSelf)
            found = (*child)->GetInChildren<T>(includeInactive);
    }
    return found;
}

template <class T>
Ref<T> Node::GetInParents() const
{
    for (const Node* node = this; node; node = node->mParent) {
        if (T* match = node->Peek<T>())
            return match;
    }
    return {};
}

template <class T>
std::vector<Ref<T>> Node::FindAllInScene()
{
    std::vector<Ref<T>> found;
    for (const auto& root : Roots()) {
        if (root->mActiveSelf)
            root->Collect(found, false);
    }
    return found;
}

} // namespace engine
