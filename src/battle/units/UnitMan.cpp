#include "battle/units/UnitMan.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Field.h"
#include "battle/units/ShotUnit.h"
#include "engine/widgets/Gui.h"
#include "multiplayer/NetPlayer.h"

#include <glm/geometric.hpp>

namespace {

using kType = Unit::kType;

bool PassesFlags(const Unit& unit, kType type, kType mask)
{
    return (ToUnderlying(unit.Type()) & ToUnderlying(mask)) == Unit::FlagsOf(type);
}

float SquaredDistance(const Unit& unit, Vec2 pos)
{
    const Vec2 offset = unit.Pos2() - pos;
    return glm::dot(offset, offset);
}

// Of two units at the same distance the later one wins.
Unit* Closest(const UnitMan::List& units, Vec2 pos)
{
    const int index = UnitMan::FindClosest(units, pos);
    return index < 0 ? nullptr : units[index].get();
}

bool IsHumanWatcher(const Ref<NetPlayer>& watcher)
{
    return watcher && !watcher->IsAI();
}

template <class F>
void TellWatchers(Unit& unit, F send)
{
    for (const Ref<NetPlayer>& watcher : std::vector(unit.ClientNetPlayers())) {
        if (IsHumanWatcher(watcher))
            send(*watcher);
    }
}

// The way to the host, in a match.
NetPlayer* MatchNetPlayer()
{
    const Player* player = Field::IsMultiplayer() && PlayerMan::self ? PlayerMan::self->LocalPlayer() : nullptr;
    return player ? player->GetNetPlayer() : nullptr;
}

} // namespace

UnitMan::UnitMan(Ref<Node> rootT) : mRootT(std::move(rootT))
{
    self = this;
}

void UnitMan::Clear()
{
    for (List& list : mUnits)
        list.clear();
    mChangeTypeUnits.clear();
}

void UnitMan::Reset()
{
    for (int index = Unit::IndexOf(kType::Shot); index < Unit::TypeCount(); ++index)
        Kill(static_cast<kType>(index));
    ResetClientUnits();
}

void UnitMan::ResetClientUnits()
{
    for (const auto& [id, unit] : mClientUnits)
        unit->SetIsDead(true);
    mClientUnits.clear();
}

void UnitMan::Destruct()
{
    Clear();
    self = nullptr;
}

// Both walks go by index and hold each unit, because an update may add units to the list or take them out.
void UnitMan::FixedUpdate()
{
    for (const List& list : mUnits) {
        for (std::size_t i = 0; i < list.size();) {
            const std::shared_ptr<Unit> unit = list[i];
            if (!unit->IsDead())
                Contained([&] { unit->FixedUpdate(); });
            if (unit->IsDead()) {
                Contained([&] { unit->Die(); });
                Remove(*unit);
            }
            if (i < list.size() && list[i] == unit)
                ++i;
        }
    }
}

void UnitMan::FrameUpdate()
{
    const bool isServer = Field::IsServer();
    const bool isClient = Field::IsClient();
    for (const List& list : mUnits) {
        for (std::size_t i = 0; i < list.size(); ++i) { // NOLINT(modernize-loop-convert): the list may grow
            const std::shared_ptr<Unit> unit = list[i];
            if (unit->IsDead())
                continue;
            if (isServer)
                Contained([&] { unit->ServerFrameUpdate(); });
            if (isClient)
                Contained([&] { unit->ClientFrameUpdate(); });
        }
    }
    for (const auto& unit : std::exchange(mChangeTypeUnits, {})) {
        Remove(*unit);
        unit->ApplyChangeType();
        Add(unit);
    }
}

void UnitMan::OnGUI()
{
    constexpr float kWidth = 300;
    constexpr float kLineHeight = 20;
    if (!mShowDebugUI)
        return;
    Gui::Box({0, 0, kWidth, 600});
    float y = 0;
    for (const List& list : mUnits) {
        for (std::size_t i = 0; i < list.size(); ++i) { // NOLINT(modernize-loop-convert): the list may grow
            const std::shared_ptr<Unit> unit = list[i];
            Contained([&] { unit->OnGUI(); });
            const std::string name = unit->Transform() ? unit->Transform()->Name() : "?";
            Gui::Label({0, y, kWidth, kLineHeight},
                       Format("{0} {1} {2} id{3}", i, EnumName(unit->BaseType()), name, unit->ClientId()));
            y += kLineHeight;
        }
    }
}

void UnitMan::Add(std::shared_ptr<Unit> unit)
{
    unit->SetParent(mRootT);
    AddKeepParent(std::move(unit));
}

void UnitMan::AddKeepParent(std::shared_ptr<Unit> unit)
{
    List& list = mUnits.at(unit->TypeIndex());
    list.push_back(std::move(unit));
}

void UnitMan::Remove(const Unit& unit)
{
    std::erase_if(mUnits.at(unit.TypeIndex()), [address = &unit](const auto& held) { return held.get() == address; });
}

void UnitMan::ChangeType(Unit& unit)
{
    mChangeTypeUnits.push_back(unit.shared_from_this());
}

const UnitMan::List& UnitMan::GetList(kType type) const
{
    return mUnits.at(Unit::IndexOf(type));
}

int UnitMan::Count(kType type, kType mask) const
{
    return static_cast<int>(
        std::ranges::count_if(GetList(type), [&](const auto& unit) { return PassesFlags(*unit, type, mask); }));
}

int UnitMan::Count(kType type, std::string_view name) const
{
    return static_cast<int>(std::ranges::count(GetList(type), name, &Unit::Name));
}

Unit* UnitMan::Find(const Node* transform, kType type) const
{
    const List& list = GetList(type);
    const auto found =
        std::ranges::find_if(list, [&](const auto& unit) { return unit->Transform().Get() == transform; });
    return found == list.end() ? nullptr : found->get();
}

Unit* UnitMan::FindClosest(Vec2 pos, kType type, kType mask, float maxDistance) const
{
    return Closest(FindInRange(pos, type, mask, maxDistance), pos);
}

Unit* UnitMan::FindClosest(Vec2 pos, kType type, float maxDistance) const
{
    return FindClosest(pos, static_cast<kType>(Unit::IndexOf(type)), kAnyFlags, maxDistance);
}

Unit* UnitMan::FindClosest(Vec2 pos, kType type, int typeCount, kType ignored, kType mask, float maxDistance) const
{
    return Closest(FindInRange(pos, type, typeCount, ignored, mask, maxDistance), pos);
}

int UnitMan::FindClosest(const List& units, Vec2 pos)
{
    int best = -1;
    for (int i = 0; i < std::ssize(units); ++i) {
        if (best < 0 || SquaredDistance(*units[i], pos) <= SquaredDistance(*units[best], pos))
            best = i;
    }
    return best;
}

UnitMan::List UnitMan::FindInRange(Vec2 pos, kType type, kType mask, float maxDistance) const
{
    List found;
    for (const auto& unit : GetList(type)) {
        if (PassesFlags(*unit, type, mask) && SquaredDistance(*unit, pos) <= maxDistance * maxDistance)
            found.push_back(unit);
    }
    return found;
}

UnitMan::List UnitMan::FindInRange(Vec2 pos, kType type, int typeCount, kType ignored, kType mask,
                                   float maxDistance) const
{
    List found;
    for (int step = 0; step < typeCount; ++step) {
        const auto stepType = static_cast<kType>(ToUnderlying(type) + step);
        if (Unit::IndexOf(stepType) != ToUnderlying(ignored))
            std::ranges::move(FindInRange(pos, stepType, mask, maxDistance), std::back_inserter(found));
    }
    return found;
}

void UnitMan::Kill(kType type, kType mask)
{
    for (const auto& unit : GetList(type)) {
        if (PassesFlags(*unit, type, mask))
            unit->SetIsDead(true);
    }
}

void UnitMan::Kill(kType type, std::string_view name, int count)
{
    for (const auto& unit : GetList(type)) {
        if (count <= 0)
            return;
        Log::Warning(Format("{0} {1} {2} {3}", unit->Name(), name, unit->Type(), type));
        if (unit->Name() == name && unit->Type() == type) {
            unit->SetIsDead(true);
            --count;
        }
    }
}

void UnitMan::AllocUnitId(Unit& unit, NetPlayer* watcher)
{
    SetUnitId(unit, AllocUnitId());
    unit.ClientNetPlayers().emplace_back(watcher);
}

void UnitMan::AllocUnitIdToPlayers(Unit& unit, const std::vector<Player*>& players)
{
    SetUnitId(unit, AllocUnitId());
    for (const Player* player : players)
        unit.ClientNetPlayers().emplace_back(player->GetNetPlayer());
}

void UnitMan::SetUnitId(Unit& unit, std::uint32_t id)
{
    if (id >= kFixedIds) {
        ClearUnitId(unit);
        mFixedIds[id - kFixedIds] = &unit;
    } else if (!mClientUnits.emplace(id, unit.shared_from_this()).second) {
        LOG_ERROR(Weapons, "Unit id {0} is already taken", id);
        return;
    }
    unit.SetClientId(id);
}

void UnitMan::SetClientUnitId(Unit& unit, std::uint32_t id)
{
    if (Field::IsServer())
        return;
    unit.SetClientId(id);
    if (!mClientUnits.insert_or_assign(id, unit.shared_from_this()).second)
        LOG_ERROR(Weapons, "{0} replaces the unit with id {1}", unit.Type(), id);
}

void UnitMan::ClearUnitId(const Unit& unit)
{
    if (unit.ClientId() < kFixedIds)
        return;
    Ref<Unit>& slot = mFixedIds[unit.ClientId() - kFixedIds];
    if (slot.Get() == &unit)
        slot = nullptr;
}

Unit* UnitMan::FindClientUnit(std::uint32_t id) const
{
    if (id >= kFixedIds)
        return mFixedIds[id - kFixedIds].Get();
    const auto found = mClientUnits.find(id);
    return found == mClientUnits.end() ? nullptr : found->second.get();
}

void UnitMan::DestroyClientUnit(std::uint32_t id)
{
    const auto entry = mClientUnits.extract(id);
    if (!entry)
        return;
    Unit& unit = *entry.mapped();
    std::erase_if(unit.ClientNetPlayers(), std::not_fn(IsHumanWatcher));
    TellWatchers(unit, [id](NetPlayer& watcher) { watcher.CallTargetDestroyClientUnit(id); });
    // A client's copy has no watchers, so this is how the host's message ends it.
    if (unit.ClientNetPlayers().empty())
        unit.SetIsDead(true);
}

void UnitMan::UpdateShotState(ShotUnit& shot, ShotState state)
{
    if (Field::IsMultiplayer())
        TellWatchers(shot, [&](NetPlayer& watcher) { watcher.CallTargetUpdateShotState(shot.ClientId(), state); });
}

void UnitMan::ShotInteractDie(ShotUnit& shot)
{
    if (Field::IsMultiplayer())
        TellWatchers(shot, [&](NetPlayer& watcher) { watcher.CallTargetShotInteractDie(shot.ClientId()); });
}

void UnitMan::ShotInteracted(const ShotUnit& shot, float interactLength)
{
    if (NetPlayer* netPlayer = MatchNetPlayer())
        netPlayer->CallCmdShotInteracted(shot.ClientId(), interactLength);
}

void UnitMan::ShotHitTarget(const ShotUnit& shot, bool hit)
{
    if (NetPlayer* netPlayer = MatchNetPlayer())
        netPlayer->CallCmdShotHitClient(shot.ClientId(), hit);
}
