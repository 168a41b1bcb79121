#pragma once

#include "app/LogManager.h"
#include "engine/assets/Resources.h"

#include <memory>
#include <mutex>
#include <stdexcept>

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

/// The asset at a resource path. The game cannot do without it, so its absence is logged and thrown.
template <class T>
std::shared_ptr<T> LoadVitalAsset(std::string_view path, LogTypes logType, const std::string& error)
{
    if (auto asset = Resources::TryLoad<T>(path))
        return asset;
    LogManager::Error(logType, error);
    throw std::runtime_error(error);
}
