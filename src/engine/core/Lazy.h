#pragma once

#include <atomic>
#include <mutex>

namespace engine {

/// A process-wide object made on first use, from any thread. It is never destroyed at exit, so the order in which
/// statics die cannot matter. A private constructor needs `friend class Lazy<T>;`.
template <class T>
class Lazy {
public:
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

    T* Get()
    {
        if (T* object = mObject.load(std::memory_order_acquire))
            return object;
        const std::scoped_lock lock(mMutex);
        if (!mObject.load())
            mObject.store(new T(), std::memory_order_release);
        return mObject.load();
    }

    bool Exists() const { return mObject.load() != nullptr; }

    /// Destroys the object; the next use makes a new one.
    void Reset() { delete mObject.exchange(nullptr); }

private:
    std::atomic<T*> mObject = nullptr;
    std::mutex mMutex;
};

} // namespace engine
