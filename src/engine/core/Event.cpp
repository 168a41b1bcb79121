/*
 * Clear, RemoveLast and RemoveOwner set `removed` on the slots they drop, since a Raise under way
 * walks a snapshot that still holds them.
 */
#include "engine/core/Event.h"

#include <algorithm>

namespace engine {

void EventBase::Clear()
{
    for (const auto& slot : std::exchange(mSlots, {}))
        slot->removed = true;
}

bool EventBase::IsEmpty() const
{
    return std::ranges::none_of(mSlots, &Slot::IsLive);
}

void EventBase::Append(std::shared_ptr<Slot> slot)
{
    std::erase_if(mSlots, [](const auto& old) { return !old->IsLive(); });
    mSlots.push_back(std::move(slot));
}

void EventBase::RemoveLast(const void* owner, const MethodBytes& method)
{
    const auto found = std::find_if(mSlots.rbegin(), mSlots.rend(),
                                    [&](const auto& slot) { return slot->owner == owner && slot->method == method; });
    if (found == mSlots.rend())
        return;
    (*found)->removed = true;
    // `base()` of a reverse iterator points one past its element, so stepping on first gives the
    // forward iterator to the found slot itself.
    mSlots.erase(std::next(found).base());
}

void EventBase::RemoveOwner(const void* owner)
{
    std::erase_if(mSlots, [owner](const auto& slot) { return slot->removed = slot->owner == owner; });
}

} // namespace engine
