/*
 * Pools copies of templates in lists keyed by resource path or, for a template handed in directly,
 * by a number made from an address. GetObject first looks for an inactive copy through TakeFree
 * and clones the template through AddCopy only when there is none. Users give a copy back by
 * deactivating it, so one that stays active is not handed out again.
 */
#include "app/ObjectPoolMgr.h"

#include "ui/Gfx.h"

Ref<Node> ObjectPoolMgr::GetObject(const std::string& path)
{
    const Ref<Node> free = TakeFree(path);
    return free ? free : AddCopy(path, LoadObject(path));
}

Ref<Node> ObjectPoolMgr::GetObject(const Ref<Node>& original)
{
    if (!original)
        return nullptr;
    // The lifeline's address tells this template from every other for as long as the pool holds the lifeline.
    const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(original->GetLifeline().get()));
    mLoadedObject.try_emplace(key, original);
    const Ref<Node> free = TakeFree(key);
    return free ? free : AddCopy(key, original);
}

Ref<Node> ObjectPoolMgr::LoadObject(const std::string& path)
{
    // An entry left null by a failed load is tried again at the next request.
    Ref<Node>& original = mLoadedObject[path];
    if (!original)
        original = Resources::Load<Node>(path);
    return original;
}

bool ObjectPoolMgr::IsLoaded(const std::string& path) const
{
    // Looks the path up without adding an entry, and an entry whose template is null counts as not
    // loaded.
    const Ref<Node>* original = FindValue(mLoadedObject, path);
    return original && *original;
}

void ObjectPoolMgr::Clear()
{
    mLoadedObject.clear();
    mCreatedObjects.clear();
}

Ref<Node> ObjectPoolMgr::TakeFree(const std::string& key)
{
    std::vector<PooledObject>& copies = mCreatedObjects[key];
    // Copies destroyed elsewhere leave null references, which must go before the search below
    // calls into them.
    std::erase_if(copies, [](const PooledObject& copy) { return !copy.mObj; });
    // Searching from the back takes the free copy that was added last.
    const auto free = std::find_if(copies.rbegin(), copies.rend(),
                                   [](const PooledObject& copy) { return !copy.mObj->IsActiveInScene(); });
    if (free == copies.rend())
        return nullptr;
    const Ref<Node> object = free->mObj;
    object->SetActive(true);
    return object;
}

Ref<Node> ObjectPoolMgr::AddCopy(const std::string& key, const Ref<Node>& original)
{
    const Ref<Node> copy = Gfx::Clone(original);
    // A failed clone is returned as null and does not enter the list.
    if (copy) {
        mCreatedObjects[key].push_back({copy});
        copy->SetActive(true);
    }
    return copy;
}
