#pragma once

#include "app/Prelude.h"

#include <string>
#include <unordered_map>
#include <vector>

/// Hands out copies of templates, reusing those that their users have deactivated.
class ObjectPoolMgr : public Tracked {
public:
    static inline Lazy<ObjectPoolMgr> self;

    /// An active copy of the template; none when there is no such template.
    Ref<Node> GetObject(const std::string& path);
    Ref<Node> GetObject(const Ref<Node>& original);

    Ref<Node> LoadObject(const std::string& path);
    bool IsLoaded(const std::string& path) const;

    /// Forgets the templates and the copies, without destroying any.
    void Clear();

private:
    struct PooledObject {
        Ref<Node> mObj;
    };

    Ref<Node> TakeFree(const std::string& key);
    Ref<Node> AddCopy(const std::string& key, const Ref<Node>& original);

    std::unordered_map<std::string, Ref<Node>> mLoadedObject;
    std::unordered_map<std::string, std::vector<PooledObject>> mCreatedObjects;
};
