#pragma once

#include "app/Prelude.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitStates.h"

#include <array>
#include <unordered_map>

class ShotUnit;

/// Owns the units of one battle scene: updates them list by list, removes the dead, answers queries, and keeps the ids
/// under which the host and its clients mirror them.
class UnitMan : public Tracked {
public:
    using kType = Unit::kType;
    using List = std::vector<std::shared_ptr<Unit>>;

    static constexpr std::uint32_t kFixedIds = 0xFFFFFF00;
    static constexpr std::uint32_t kFixedIdCount = 256;
    static constexpr std::uint32_t kFixedHeroBase = 0xFFFFFFFE;
    /// The mask that lets every unit of a list pass the flag test.
    static constexpr kType kAnyFlags{};

    static inline Ref<UnitMan> self;

    explicit UnitMan(Ref<Node> rootT);

    void Clear();
    /// Marks everything but the heroes to die.
    void Reset();
    void ResetClientUnits();
    void Destruct();
    const Ref<Node>& RootT() const { return mRootT; }

    void FixedUpdate();
    void FrameUpdate();
    /// The debug overlay, while it is shown: a label for each unit.
    void OnGUI();

    void Add(std::shared_ptr<Unit> unit);
    void AddKeepParent(std::shared_ptr<Unit> unit);
    void Remove(const Unit& unit);
    void ChangeType(Unit& unit);

    /// The live list, which calls into its units can change: walk UnitsOf for that.
    const List& GetList(kType type) const;
    /// A copy of the units of a list that are of class T.
    template <class T = Unit>
    std::vector<std::shared_ptr<T>> UnitsOf(kType type) const
    {
        std::vector<std::shared_ptr<T>> units;
        for (const auto& unit : GetList(type))
            if (auto match = std::dynamic_pointer_cast<T>(unit))
                units.push_back(std::move(match));
        return units;
    }

    int Count(kType type, kType mask = kAnyFlags) const;
    int Count(kType type, std::string_view name) const;
    Unit* Find(const Node* transform, kType type) const;
    Unit* FindClosest(Vec2 pos, kType type, kType mask, float maxDistance) const;
    Unit* FindClosest(Vec2 pos, kType type, float maxDistance) const;
    Unit* FindClosest(Vec2 pos, kType type, int typeCount, kType ignored, kType mask, float maxDistance) const;
    static int FindClosest(const List& units, Vec2 pos);
    List FindInRange(Vec2 pos, kType type, kType mask, float maxDistance) const;
    List FindInRange(Vec2 pos, kType type, int typeCount, kType ignored, kType mask, float maxDistance) const;
    void Kill(kType type, kType mask = kAnyFlags);
    void Kill(kType type, std::string_view name, int count);

    std::uint32_t AllocUnitId() { return ++mLastClientUnitId; }
    void AllocUnitId(Unit& unit, NetPlayer* watcher);
    void AllocUnitIdToPlayers(Unit& unit, const std::vector<Player*>& players);
    void SetUnitId(Unit& unit, std::uint32_t id);
    void SetClientUnitId(Unit& unit, std::uint32_t id);
    void ClearUnitId(const Unit& unit);
    Unit* FindClientUnit(std::uint32_t id) const;
    void DestroyClientUnit(std::uint32_t id);

    /// Messages about a mirrored shot; they are sent in a match only.
    void UpdateShotState(ShotUnit& shot, ShotState state);
    void ShotInteracted(const ShotUnit& shot, float interactLength);
    void ShotHitTarget(const ShotUnit& shot, bool hit);
    void ShotInteractDie(ShotUnit& shot);

private:
    /// Lets tests show the debug overlay, which nothing in the game switches on.
    friend class UnitManTestHook;

    Ref<Node> mRootT;
    std::array<List, Unit::TypeCount()> mUnits;
    List mChangeTypeUnits;
    std::unordered_map<std::uint32_t, std::shared_ptr<Unit>> mClientUnits;
    std::uint32_t mLastClientUnitId = 0;
    std::array<Ref<Unit>, kFixedIdCount> mFixedIds;
    bool mShowDebugUI = false;
};
