#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>

namespace engine {

/// Reads true for as long as the object that handed it out is alive.
using Lifeline = std::shared_ptr<const bool>;

/// Base of every object that a Ref, an Event or a Guard may watch. A copy has a life of its own.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it keeps its own lifeline, so there is nothing to guard
    Tracked& operator=(const Tracked&) { return *this; }

    bool IsAlive() const { return *mAlive; }
    Lifeline GetLifeline() const { return mAlive; }

protected:
    ~Tracked() { Expire(); }

    /// Empties every Ref to this object, ahead of the release of its memory.
    void Expire() { *mAlive = false; }

private:
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

class EmptyRefError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void ThrowEmptyRef(const char* where);

/// A checked weak handle: it tests false once its object is destroyed, and following it then throws.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : mObject(object), mAlive(object ? object->GetLifeline() : nullptr) {}

    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : mObject(other.Get()), mAlive(other.mAlive) {}

    /// The object, or null when there is none any more.
    T* Get() const { return mAlive && *mAlive ? mObject : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const
    {
        T* object = Get();
        if (!object)
            ThrowEmptyRef(__PRETTY_FUNCTION__);
        return object;
    }
    T& operator*() const { return *operator->(); }

    /// The same object as a derived type; empty when it is not one.
    template <class U>
    Ref<U> As() const
    {
        return dynamic_cast<U*>(Get());
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

private:
    template <class>
    friend class Ref;

    T* mObject = nullptr;
    Lifeline mAlive;
};

} // namespace engine
