#pragma once

#include "engine/core/HeldCopy.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// Wraps a method of `owner`, or a lambda that uses it, so that the call does nothing once `owner` is gone.
/// The owner is Tracked, or is owned by a shared_ptr and derives from enable_shared_from_this; it is then held
/// for the length of the call.
template <class T, class F>
auto Guard(T* owner, F callable)
{
    auto call = [owner, callable = std::move(callable)](auto&&... args) {
        if constexpr (std::is_member_function_pointer_v<F>)
            (owner->*callable)(std::forward<decltype(args)>(args)...);
        else
            static_cast<void>(owner), callable(std::forward<decltype(args)>(args)...);
    };
    if constexpr (std::derived_from<T, Tracked>) {
        return [call = std::move(call), alive = owner->GetLifeline(), owner](auto&&... args) {
            if (!*alive)
                return;
            [[maybe_unused]] std::shared_ptr<const void> held;
            if constexpr (requires { owner->weak_from_this(); })
                held = owner->weak_from_this().lock();
            else
                (void)owner;
            call(std::forward<decltype(args)>(args)...);
        };
    } else {
        if (owner->weak_from_this().expired())
            throw std::logic_error("Guard needs an owner that a shared_ptr already holds");
        return [call = std::move(call), weak = owner->weak_from_this()](auto&&... args) {
            if (const auto held = weak.lock())
                call(std::forward<decltype(args)>(args)...);
        };
    }
}

/// The part of Event that does not depend on its arguments.
class EventBase {
public:
    EventBase() = default;
    // Listeners belong to the object they were added to: a copy starts without any.
    EventBase(const EventBase&) {}
    EventBase& operator=(const EventBase&) { return *this; }

    /// Removes everything that was added with this owner.
    template <class T>
    void RemoveAll(const T* owner)
    {
        RemoveOwner(Identity(owner));
    }
    void Clear();
    bool IsEmpty() const;

protected:
    using MethodBytes = std::array<char, 2 * sizeof(void*)>;
    /// Most events have no more listeners than this, whom a dispatch's snapshot holds without taking memory.
    static constexpr std::size_t kFewListeners = 8;

    struct Slot {
        const void* owner = nullptr;
        MethodBytes method{};
        std::function<bool()> ownerIsGone;
        bool removed = false;

        bool IsLive() const { return !removed && !(ownerIsGone && ownerIsGone()); }
    };

    template <class M>
    static MethodBytes BytesOf([[maybe_unused]] const M& method)
    {
        MethodBytes bytes{};
        if constexpr (std::is_member_function_pointer_v<M> || std::is_pointer_v<M>)
            std::memcpy(bytes.data(), &method, sizeof method);
        return bytes;
    }

    template <class T>
    static const void* Identity(const T* owner)
    {
        if constexpr (std::derived_from<T, Tracked>)
            return static_cast<const Tracked*>(owner);
        else
            return owner;
    }

    void Append(std::shared_ptr<Slot> slot);
    void RemoveLast(const void* owner, const MethodBytes& method);
    void RemoveOwner(const void* owner);

    std::vector<std::shared_ptr<Slot>> mSlots;
};

/// Calls its listeners in subscription order over a snapshot, skipping those that were removed or have died meanwhile.
/// An exception in one listener is logged and the others still run. Main thread only.
template <class... Args>
class Event : public EventBase {
public:
    /// Adds a method of `owner`, or a lambda that uses it (see Guard). Adding twice calls twice.
    template <class T, class F>
    void Add(T* owner, F callable)
    {
        auto slot = std::make_shared<Listener>();
        slot->owner = Identity(owner);
        slot->method = BytesOf(callable);
        slot->call = Guard(owner, std::move(callable));
        if constexpr (std::derived_from<T, Tracked>)
            slot->ownerIsGone = [alive = owner->GetLifeline()] { return !*alive; };
        else
            slot->ownerIsGone = [weak = owner->weak_from_this()] { return weak.expired(); };
        Append(std::move(slot));
    }

    /// Adds a static function, or a lambda that captures nothing that can die.
    template <class F>
    void Add(F callable)
    {
        auto slot = std::make_shared<Listener>();
        slot->method = BytesOf(callable);
        slot->call = std::move(callable);
        Append(std::move(slot));
    }

    template <class T, class M>
    void Remove(const T* owner, M method)
    {
        RemoveLast(Identity(owner), BytesOf(method));
    }

    template <class... Params>
    void Remove(void (*function)(Params...))
    {
        RemoveLast(nullptr, BytesOf(function));
    }

    void Raise(Args... args) const
    {
        for (const auto& slot : HeldCopy<Slot, kFewListeners>(mSlots)) {
            if (!slot->removed)
                Contained([&] { static_cast<Listener&>(*slot).call(args...); });
        }
    }

private:
    struct Listener : Slot {
        std::function<void(Args...)> call;
    };
};

} // namespace engine
