#pragma once

#include <memory>
#include <mutex>

/// The `self` of a manager that is an authored asset: T::LoadSelf() is called on first use, and again after it threw.
template <class T>
class LazyAsset {
public:
    T* operator->() { return &**this; }

    T& operator*()
    {
        const std::scoped_lock lock(syncRoot);
        if (!mSelf)
            mSelf = T::LoadSelf();
        return *mSelf;
    }

    /// The instance if it has been loaded; this never loads it.
    T* Loaded() const { return mSelf.get(); }

    /// Uses this instance from now on.
    void Set(std::shared_ptr<T> instance) { mSelf = std::move(instance); }

private:
    std::mutex syncRoot;
    std::shared_ptr<T> mSelf;
};
