#pragma once

#include "app/Operation.h"
#include "app/Prelude.h"

#include <functional>

/// The templates that make an enemy, in the order in which they are loaded.
enum class UnitPart { Data, Obj, FSM, FSMMP, Anims, ShotAnims };

/// The folder of one unit's content, among the packaged resources or in a bundle.
class UnitContent {
public:
    /// From a name such as "Boss12", "Grunt3" or "Hero1".
    static UnitContent OfEnemy(const std::string& name) { return {"Bundles/Units/Enemies/" + name, name}; }
    static UnitContent OfHero(const std::string& name) { return {"Bundles/Units/Heroes/" + name, name}; }
    static UnitContent OfHeroAnimations(const std::string& name)
    {
        return {"Bundles/Units/Heroes/" + name + "_anim", name};
    }

    UnitContent() = default;

    const std::string& Path() const { return mPath; }
    bool IsPackaged() const { return mIsPackaged; }
    /// Packaged, or its bundle has arrived.
    bool IsAvailable() const { return mIsPackaged || mBundle; }
    void SetBundle(std::shared_ptr<AssetBundle> bundle) { mBundle = std::move(bundle); }

    /// Empty when it is not there.
    template <class T = Node>
    Loaded<T> Find(std::string_view part) const
    {
        const std::string path = mPath + std::string(part);
        if (mIsPackaged)
            return Resources::TryLoad<T>(path);
        return mBundle ? mBundle->TryLoad<T>(path) : nullptr;
    }

private:
    UnitContent(const std::string& folder, const std::string& name);

    std::string mPath;
    bool mIsPackaged = false;
    std::shared_ptr<AssetBundle> mBundle;
};

/// The parts of an enemy that were loaded ahead of its round.
class UnitPrefabs {
public:
    Ref<Node>& operator[](UnitPart part) { return mParts.at(static_cast<std::size_t>(part)); }
    const Ref<Node>& operator[](UnitPart part) const { return mParts.at(static_cast<std::size_t>(part)); }

private:
    std::array<Ref<Node>, 6> mParts;
};

/// Loads one part of an enemy and reports it, found or not, a frame later. Without content it reports nothing.
class LoadUnitPrefabOperation : public Operation {
public:
    using Callback = std::function<void(Ref<Node>)>;

    LoadUnitPrefabOperation(UnitContent content, UnitPart part, Callback onLoaded);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    UnitContent mContent;
    UnitPart mPart;
    Callback mOnLoaded;
    Ref<Node> mPrefab;
};

/// A catalogue's entry, or null.
template <class Map>
auto* FindEntry(Map& map, int id)
{
    const auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
}
